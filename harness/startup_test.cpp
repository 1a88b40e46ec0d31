#include "harness/startup.h"

#include <gtest/gtest.h>

#include <string>

namespace harness {
namespace {

TEST(SplitOwnPath, DirectoryEndsAtLastSlashAndExtensionIsDropped) {
  struct Case {
    std::string path, dir, name;
  };
  const Case cases[] = {
      {"/contest/PELDA", "/contest/", "PELDA"},
      {"/contest/PELDA.EXE", "/contest/", "PELDA"},
      {"/contest/pelda.exe", "/contest/", "PELDA"},
      {"/a/b.c/pelda", "/a/b.c/", "PELDA"},          // a dot in a directory is no extension
      {"/contest/pelda.x", "/contest/", "PELDA.X"},  // only a four-character one
      {"/contest/ab", "/contest/", "AB"},            // shorter than an extension
      {"/contest/.exe", "/contest/", ""},
      {"/contest/\xE1rv\xE9z", "/contest/", "\xE1RV\xE9Z"},  // accented bytes stay
      {"PELDA.EXE", "", "PELDA"},
      {"", "", ""},
      {"/contest/", "/contest/", ""},
  };
  for (const Case& c : cases) {
    OwnPath own = SplitOwnPath(textio::String255(c.path));
    EXPECT_EQ(own.programDir.sv(), c.dir) << c.path;
    EXPECT_EQ(own.ownName.sv(), c.name) << c.path;
  }
}

// Installed under CheckerFileName, a checker takes its own name for the task
// (capitalised, as it compares names).
TEST(CheckerFileName, TheInstalledCheckerFindsItsTask) {
  for (const std::string task : {"POLC", "polc", "AB.xyz", "verseny.dat", ".abc", "a.b", "x.exe"}) {
    const std::string file = CheckerFileName(task);
    EXPECT_EQ(SplitOwnPath(textio::String255("/contest/" + file)).ownName.sv(),
              textio::UpCase(textio::String255(task)).sv())
        << task << " installed as " << file;
  }
  EXPECT_EQ(CheckerFileName("POLC"), "POLC");
  EXPECT_EQ(CheckerFileName("AB.xyz"), "AB.xyz.exe");
}

}  // namespace
}  // namespace harness
