// One evaluation from the jury's files to the report: the checker, installed
// under two task names beside verseny.dat and the test data, grades one
// contestant's directory, then summary weighs both grade files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Blanks;
using fixture::Dashes;
using fixture::Lines;
using fixture::TimeFile;

TEST(EndToEnd, TwoTasksFromTestDataToReport) {
  blackbox::TempDir dir;
  const fs::path jury = dir / "jury";
  const fs::path contestant = dir / "contestant";

  // ELSO: two test cases, two criteria; masodik (named in small letters, so
  // its grade file is masodik.grd) has no program of the contestant.
  blackbox::WriteFile(jury / "verseny.dat", Lines({"2", "ELSO", "1.5", "2", "2", "1 2", "3 4",
                                                   "masodik", "1", "1", "2", "5", "5"}));
  blackbox::Install(CHECKER_PROGRAM, jury / "ELSO");
  blackbox::Install(CHECKER_PROGRAM, jury / "masodik");
  const std::string input = Lines({"10 2", "3 5 7", "2 10 4"});  // best: both items, 11
  blackbox::WriteFile(jury / "ELSO.be1", input);
  blackbox::WriteFile(jury / "ELSO.ki1", Lines({"11"}));
  blackbox::WriteFile(jury / "ELSO.be2", input);
  blackbox::WriteFile(jury / "ELSO.ki2", Lines({"11"}));

  blackbox::WriteFile(contestant / "ELSO.exe", "program");
  blackbox::WriteFile(contestant / "ELSO.st1", TimeFile(18));
  blackbox::WriteFile(contestant / "ELSO.ki1", Lines({"11", "2", "1 1", "2 5"}));  // optimal
  blackbox::WriteFile(contestant / "ELSO.st2", TimeFile(5));
  blackbox::WriteFile(contestant / "ELSO.ki2", Lines({"10", "0"}));  // wrong profit

  for (const char* task : {"ELSO", "masodik"}) {
    blackbox::RunOptions o;
    o.cwd = contestant;
    blackbox::RunResult r = blackbox::Run(jury / task, o);
    EXPECT_EQ(blackbox::Escape(r.out), "") << task;
    EXPECT_EQ(r.exitCode, 0) << task;
  }

  blackbox::RunOptions o;
  o.cwd = contestant;
  o.args = {jury.string()};
  o.env = {{"87", std::nullopt}};
  blackbox::RunResult r = blackbox::Run(SUMMARY_PROGRAM, o);

  auto table = [](const std::string& totalText) {
    return Lines({Blanks(14) + "Pont/teszteset",
                  "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.", Dashes(62),
                  "    ELSO(10)  1  0", Blanks(12) + "  3  0" + Blanks(40) + "=  4",
                  " masodik(10)  0", Blanks(12) + "  0" + Blanks(43) + "=  0", Dashes(62),
                  "   Max.( 20)" + Blanks(33) + totalText + "4", ""});
  };
  const std::string report =
      table("\xD6sszpontsz\xE1m = ") +
      Lines({"\xC9rt\xE9kel\xE9si \xFCzenetek:", "********************", "ELSO" + Dashes(56),
             " 1.1 HELYES", " 1.2 HELYES", " 2.1 HIBA: Az haszon hibas", " 2.2 ",
             "Fut\xE1si id\xF5(mp)/teszteset:", "  0.99  0.27", "masodik" + Dashes(53),
             " 1.1 HIBA: nincs EXE \xE1llom\xE1ny!", " 1.2 ",
             "Fut\xE1si id\xF5(mp)/teszteset:", "     -"});
  EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(table("\x99sszpontsz\xA0m = ")));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(blackbox::Escape(blackbox::ReadFile(contestant / "EREDMENY.TXT").value_or("")),
            blackbox::Escape(report));
}

}  // namespace
