// The language table: which sources a contestant may hand in and how each is
// built into the program the runner runs. Data, not code: a YAML file
// installed with the package (languages.yaml), which a contest may replace
// (grading.yaml's `languages:`, or the compiler's --languages). The one
// reader of that file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tools {

// The placeholders of a compile command, replaced wherever they stand in a
// word: the source and the program, as the box sees them.
inline constexpr std::string_view kSourcePlaceholder = "{source}";
inline constexpr std::string_view kProgramPlaceholder = "{program}";

// How the program of a language is run.
enum class RunKind {
  kProgram,  // the file the compile command wrote at {program}
  kScript,   // the source itself, its first line "#!" + the interpreter
};

struct Language {
  std::string name;                     // "C++"
  std::vector<std::string> extensions;  // without the dot: "cpp", "cc"
  std::vector<std::string> compile;     // the command, placeholders unreplaced
  RunKind run = RunKind::kProgram;
  std::string interpreter;  // kScript: an absolute path
  int line = 0;             // where its entry begins
};

struct LanguageTable {
  std::filesystem::path file;
  std::vector<Language> languages;
  // The language whose extensions hold `extension`, or nullptr.
  const Language* ForExtension(std::string_view extension) const;
};

struct LanguageError {
  std::filesystem::path file;
  int line = 0;  // 0 when not known
  std::string what;
  std::string Text() const;  // "FILE:LINE: WHAT"
};

// Reads a table. Every fault (YAML, an unknown key, an entry without a
// name, extensions or command, an extension listed twice or holding a dot
// or a "/", a command that does not begin with an absolute path or never
// names {source}, a program language whose command never names {program})
// is an error.
std::variant<LanguageTable, LanguageError> ReadLanguageTable(const std::filesystem::path& file);

// The command as run: each placeholder replaced.
std::vector<std::string> CommandLine(const Language& language, std::string_view source,
                                     std::string_view program);

// The command as one line for a person: words joined by blanks, each word
// that is empty or holds anything but [A-Za-z0-9_+=:,./-] in single
// quotes, as a POSIX shell would take it.
std::string CommandText(const std::vector<std::string>& words);

// The table installed with the tools: beside the program `self` (a build
// tree) or in PREFIX/share/grading (installed, `self` in PREFIX/lib/grading/tools).
std::filesystem::path InstalledLanguageTable(const std::filesystem::path& self);

inline constexpr std::string_view kLanguageTableName = "languages.yaml";

}  // namespace tools
