/*
 * Checks the table reader against the real languages.yaml and against small broken tables written
 * to temporary files, and the two command functions by their exact output. The broken tables pin
 * both the reported line and part of the message, so a change to the order of the checks in
 * ReadEntry can show up here.
 */
#include "compiler/languages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tools {
namespace {

// The process id and the counter give each call a file of its own, even when several test
// processes run at once.
std::filesystem::path Table(const std::string& text) {
  static int n = 0;
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("languages_test." + std::to_string(getpid()) + "." + std::to_string(++n) + ".yaml");
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and
  // closed before the path is handed to the reader.
  std::ofstream(p) << text;
  return p;
}

TEST(LanguageTable, TheInstalledTableReadsAndEveryCommandNamesItsFiles) {
  auto read = ReadLanguageTable(std::filesystem::path(SOURCE_DIR) / "languages.yaml");
  ASSERT_TRUE(std::holds_alternative<LanguageTable>(read)) << std::get<LanguageError>(read).Text();
  const LanguageTable& t = std::get<LanguageTable>(read);
  ASSERT_NE(t.ForExtension("c"), nullptr);
  ASSERT_NE(t.ForExtension("cpp"), nullptr);
  ASSERT_NE(t.ForExtension("py"), nullptr);
  // The reader refuses "exe" as an extension, so no table it returns can hold it.
  EXPECT_EQ(t.ForExtension("exe"), nullptr);
  EXPECT_EQ(t.ForExtension("C"), nullptr);
  EXPECT_EQ(t.ForExtension("py")->run, RunKind::kScript);
  EXPECT_EQ(t.ForExtension("py")->interpreter, "/usr/bin/python3");
  // The placeholders are filled in where they stand and the other words keep their order; "-lm"
  // has to follow the source for the linker to resolve from it.
  EXPECT_EQ(CommandLine(*t.ForExtension("c"), "/src/A.c", "/box/A.exe"),
            (std::vector<std::string>{"/usr/bin/gcc", "-std=c17", "-O2", "-o", "/box/A.exe",
                                      "/src/A.c", "-lm"}));
}

TEST(LanguageTable, FaultsNameTheLine) {
  // Faults found after an entry is read carry the line where the entry begins: 2 for the first, 5
  // for the entry D. A wrong key or run value carries its own line instead. The "tar.gz" entry has
  // no compile either, but extensions are checked first.
  const struct {
    const char* text;
    int line;
    const char* what;
  } cases[] = {
      {"languages:\n  - name: C\n    extensions: [c]\n    compile: [gcc, \"{source}\", "
       "\"{program}\"]\n",
       2, "absolute path"},
      {"languages:\n  - name: C\n    extensions: [c]\n    compile: [/usr/bin/gcc, \"{program}\"]\n",
       2, "never names {source}"},
      {"languages:\n  - name: C\n    extensions: [c]\n    compile: [/usr/bin/gcc, \"{source}\"]\n",
       2, "never names {program}"},
      {"languages:\n  - name: C\n    extensions: [c]\n    compile: [/a, \"{source}\", "
       "\"{program}\"]\n  - name: D\n    extensions: [c]\n    compile: [/a, \"{source}\", "
       "\"{program}\"]\n",
       5, "listed twice"},
      {"languages:\n  - name: C\n    extension: [c]\n", 3, "no such key extension"},
      {"languages:\n  - name: C\n    extensions: [tar.gz]\n", 2, "holds \".\""},
      {"languages:\n  - name: P\n    extensions: [p]\n    compile: [/a, \"{source}\"]\n    run: "
       "script python3\n",
       5, "neither program nor script"},
      {"languages: [\n", 2, ""},
      {"compilers: []\n", 1, "no such key compilers"},
  };
  for (const auto& c : cases) {
    auto read = ReadLanguageTable(Table(c.text));
    ASSERT_TRUE(std::holds_alternative<LanguageError>(read)) << c.text;
    const LanguageError& e = std::get<LanguageError>(read);
    // A mismatch here does not stop the loop, so one run reports all the cases that differ.
    EXPECT_EQ(e.line, c.line) << c.text << e.Text();
    EXPECT_NE(e.what.find(c.what), std::string::npos) << e.Text();
  }
}

TEST(LanguageTable, CommandTextQuotesWhatAShellWouldSplit) {
  EXPECT_EQ(CommandText({"/usr/bin/gcc", "-O2", "-o", "/box/A.exe"}),
            "/usr/bin/gcc -O2 -o /box/A.exe");
  EXPECT_EQ(CommandText({"/p", "-c", "import x; y('a')", ""}),
            "/p -c 'import x; y('\\''a'\\'')' ''");
}

}  // namespace
}  // namespace tools
