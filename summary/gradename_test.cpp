#include "gradename.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "blackbox.h"
#include "textio/read.h"

namespace summary {
namespace {

namespace fs = std::filesystem;

// Opens `name` and returns what the first line of the opened file says, or
// "error N" when nothing was opened.
std::string OpenAndRead(const std::string& name) {
  static textio::TextFile f;
  uint16_t error = OpenGradeFile(f, textio::String255(name));
  if (error != 0) return "error " + std::to_string(error);
  std::string line(textio::ReadString<80>(f).sv());
  textio::CloseText(f);
  return line;
}

TEST(OpenGradeFile, FoldsCaseOfTheFileNameOnly) {
  blackbox::TempDir dir;
  fs::create_directory(dir / "sub");
  blackbox::WriteFile(dir / "sub" / "abc.grd", "lower");
  blackbox::WriteFile(dir / "EXACT.GRD", "exact");
  blackbox::WriteFile(dir / "exact.grd", "other spelling");
  blackbox::WriteFile(dir / "\xE1rv.grd", "accented");
  const std::string d = dir.path().string() + "/";

  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"EXACT.GRD", "exact"},                                  // the exact name comes first
      {"sub/ABC.GRD", "lower"},                                // extension and stem folded
      {"sub/aBc.gRd", "lower"},   {"SUB/ABC.GRD", "error 3"},  // directories are not folded
      {"\xC1RV.GRD", "error 2"},                               // accented letters are not folded
      {"\xE1RV.GRD", "accented"}, {"sub/ABC.GR", "error 2"},   // the whole name must match
  };
  for (const Case& c : cases) EXPECT_EQ(OpenAndRead(d + c.name), c.expected) << c.name;
}

TEST(OpenGradeFile, TakesTheSmallestSpellingInByteOrder) {
  blackbox::TempDir dir;
  blackbox::WriteFile(dir / "abc.GRD", "abc.GRD");
  blackbox::WriteFile(dir / "Abc.grd", "Abc.grd");
  blackbox::WriteFile(dir / "aBC.grd", "aBC.grd");
  EXPECT_EQ(OpenAndRead(dir.path().string() + "/ABC.GRD"), "Abc.grd");
}

TEST(OpenGradeFile, ExactEntryThatCannotBeOpenedIsNotReplaced) {
  blackbox::TempDir dir;
  fs::create_directory(dir / "ABC.GRD");
  blackbox::WriteFile(dir / "abc.grd", "lower");
  EXPECT_EQ(OpenAndRead(dir.path().string() + "/ABC.GRD"), "error 5");
}

TEST(OpenGradeFile, BareNameSearchesTheCurrentDirectory) {
  blackbox::TempDir dir;
  blackbox::WriteFile(dir / "pelda.grd", "here");
  fs::path before = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(OpenAndRead("PELDA.GRD"), "here");
  EXPECT_EQ(OpenAndRead("MISSING.GRD"), "error 2");
  fs::current_path(before);
}

// The name the rule finds, for a tool that must see the file summary reads,
// in a directory whose path is longer than a grade file name may be.
TEST(FindGradeName, NamesWhatOpenGradeFileOpens) {
  blackbox::TempDir root;
  fs::path dir = root.path();
  while (dir.string().size() < 300) dir /= std::string(40, 'd');
  fs::create_directories(dir);
  blackbox::WriteFile(dir / "abc.GRD", "");
  blackbox::WriteFile(dir / "Abc.grd", "");
  blackbox::WriteFile(dir / "EXACT.GRD", "");
  blackbox::WriteFile(dir / "exact.grd", "");
  EXPECT_EQ(FindGradeName(dir.string(), "ABC.GRD"), "Abc.grd");
  EXPECT_EQ(FindGradeName(dir.string(), "exact.grd"), "exact.grd");
  EXPECT_EQ(FindGradeName(dir.string(), "Exact.grd"), "EXACT.GRD");
  EXPECT_EQ(FindGradeName(dir.string(), "none.grd"), std::nullopt);
  EXPECT_EQ(FindGradeName((dir / "missing").string(), "ABC.GRD"), std::nullopt);
}

// One reading of a directory finds every file as the search of each would:
// the exact name first, else the smallest spelling with a-z and A-Z folded.
TEST(DirectoryNames, FindsWhatFindGradeNameFinds) {
  struct Case {
    std::vector<std::string> files;
    std::string wanted;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {{"PELDA.grd"}, "PELDA.GRD", "PELDA.grd"},
      {{"pelda.GRD", "other.GRD"}, "PELDA.GRD", "pelda.GRD"},
      {{"pELDA.grd", "Pelda.grd"}, "PELDA.GRD", "Pelda.grd"},
      {{"PELDA.GRD", "pelda.grd"}, "pelda.grd", "pelda.grd"},  // exact, though not smallest
      {{"PELDA.grd.bak", "PELDA.gr", "\xC9LDA.GRD"}, "PELDA.GRD", std::nullopt},
      {{"\xC9lda.grd"}, "\xE9LDA.GRD", std::nullopt},  // only a-z is folded
      {{}, "PELDA.GRD", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted + " among " + std::to_string(c.files.size()));
    blackbox::TempDir dir;
    for (const std::string& f : c.files) blackbox::WriteFile(dir / f, "");
    DirectoryNames names;
    ASSERT_TRUE(names.Read(dir.path().string()));
    EXPECT_EQ(names.Find(c.wanted), c.found);
    EXPECT_EQ(FindGradeName(dir.path().string(), c.wanted), c.found);
  }
  DirectoryNames none;
  EXPECT_FALSE(none.Read((blackbox::TempDir().path() / "missing").string()));
}

}  // namespace
}  // namespace summary
