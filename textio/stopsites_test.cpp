/*
 * These tests pin down the numbers and texts a stopped program can show, so that a stop line on an
 * old screen still leads to the same step. Hand-written copies of the step, module and error
 * tables are compared with the real ones entry by entry, and the lookups are tried with numbers
 * inside and outside those tables. The stop line itself goes through a round trip: it is formatted
 * from an error and a site, set into a few screens, and parsed back. The tests share only constant
 * tables, so they can run in any order.
 */
#include "stopsites.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "errors.h"
#include "runstop.h"

namespace textio::stops {
namespace {

// Every stop site of the programs with the number its stop line shows.
// Archived screens hold these numbers: a renumbered, removed or added step
// must change this table by hand.
struct Row {
  // Module and step together identify a row. Step numbers start again in each module, so 0x0001
  // alone says nothing. The stop line shows both as four upper-case hex digits, as in 0041:001B.
  uint16_t module;
  uint16_t step;
  // Compared character by character with the registered text, so even a change of wording there
  // has to be repeated here.
  std::string_view meaning;
};
// Rows stand in the same order as kSteps, by module and then by step, because the comparison goes
// by position. A further step of module 0x0034 would be 0x0003 and its row would go right after
// 0x0034, 0x0002. Rows 0x0102 to 0x0109 of module 0x0042 are the screen copies of steps 2 to 9;
// step 5 has none, since it only adds to the total and writes nothing.
constexpr Row kRegister[] = {
    {0x0021, 0x0001, "reading the number of entries of the contest file"},
    {0x0021, 0x0002, "reading a task's name line in the contest file"},
    {0x0021, 0x0003, "reading a task's time limit in the contest file"},
    {0x0021, 0x0004, "reading a task's test-case count in the contest file"},
    {0x0021, 0x0005, "reading a task's criterion count in the contest file"},
    {0x0021, 0x0006, "reading a points value in the contest file"},
    {0x0021, 0x0007, "skipping the rest of a points row in the contest file"},
    {0x0021, 0x0008, "looking for the end of the contest file"},
    {0x0021, 0x0009,
     "clearing the run tables for the task (more than 5 criteria or 20 test cases)"},
    {0x0022, 0x0001, "showing that the contest file is missing"},
    {0x0022, 0x0002, "closing the contest file"},
    {0x0022, 0x0003, "closing the contestant's program file"},
    {0x0023, 0x0001, "naming a test case's files (more than 20 test cases)"},
    {0x0023, 0x0002, "reading a test case's time file"},
    {0x0023, 0x0003, "showing a test-data error on the screen"},
    {0x0023, 0x0004, "storing a test case's time (more than 20 test cases)"},
    {0x0023, 0x0005, "storing a test case's preparation message (more than 20 test cases)"},
    {0x0023, 0x0006, "turning a test case's time into seconds"},
    {0x0024, 0x0001, "recording a result (criterion outside 1..5)"},
    {0x0024, 0x0002, "recording a message (criterion outside 1..5)"},
    {0x0024, 0x0003, "creating the grade file"},
    {0x0024, 0x0004, "writing a result to the grade file"},
    {0x0024, 0x0005, "ending a results line of the grade file"},
    {0x0024, 0x0006, "writing a message line to the grade file"},
    {0x0024, 0x0007, "writing a time to the grade file"},
    {0x0024, 0x0008, "ending the times line of the grade file"},
    {0x0024, 0x0009, "closing the grade file"},
    {0x0024, 0x000A, "writing the grade file (more than 5 criteria or 20 test cases)"},
    {0x0031, 0x0001, "reading the first line of a test input"},
    {0x0031, 0x0002, "reading an item line of a test input"},
    {0x0031, 0x0003, "reading a reference output"},
    {0x0031, 0x0004, "storing an item beyond the item table"},
    {0x0031, 0x0005, "looking for the end of a test input"},
    {0x0032, 0x0001, "reading a reference output"},
    {0x0032, 0x0002, "showing a test-data error on the screen"},
    {0x0032, 0x0003, "showing that the task settings cannot be read"},
    {0x0034, 0x0001, "showing that the task settings cannot be used"},
    {0x0034, 0x0002, "showing a fault of the jury's checker program"},
    {0x0041, 0x0001, "opening the contest file"},
    {0x0041, 0x0002, "reading the number of tasks in the contest file"},
    {0x0041, 0x0003, "testing the number of tasks (0..65535)"},
    {0x0041, 0x0004, "skipping the rest of the task-count line"},
    {0x0041, 0x0005, "starting a task's entry (more than 5 tasks)"},
    {0x0041, 0x0006, "reading a task's name line in the contest file"},
    {0x0041, 0x0007, "skipping the rest of a task's name line"},
    {0x0041, 0x0008, "reading a task's time limit in the contest file"},
    {0x0041, 0x0009, "storing a task's time limit (too large for a 6-byte real)"},
    {0x0041, 0x000A, "skipping the rest of a task's time-limit line"},
    {0x0041, 0x000B, "reading a task's test-case count in the contest file"},
    {0x0041, 0x000C, "testing a task's test-case count (0..255)"},
    {0x0041, 0x000D, "skipping the rest of a task's test-case count line"},
    {0x0041, 0x000E, "reading a task's criterion count in the contest file"},
    {0x0041, 0x000F, "testing a task's criterion count (0..255)"},
    {0x0041, 0x0010, "skipping the rest of a task's criterion count line"},
    {0x0041, 0x0011, "reading a points value in the contest file"},
    {0x0041, 0x0012, "testing a points value (-32768..32767)"},
    {0x0041, 0x0013, "storing a points value (more than 15 test cases or 6 criteria)"},
    {0x0041, 0x0014, "adding a points value to the task's maximum (-32768..32767)"},
    {0x0041, 0x0015, "skipping the rest of a points row"},
    {0x0041, 0x0016, "adding a task's maximum to the contest's (0..65535)"},
    {0x0041, 0x0017, "closing the contest file"},
    {0x0041, 0x0018, "showing that a grade file is missing"},
    {0x0041, 0x0019, "reading a result in a grade file"},
    {0x0041, 0x001A, "testing a result (0..65535)"},
    {0x0041, 0x001B, "weighing a result with its points (-32768..32767)"},
    {0x0041, 0x001C, "storing a weighed result (more than 15 test cases or 6 criteria)"},
    {0x0041, 0x001D, "adding a weighed result to the task's score (-32768..32767)"},
    {0x0041, 0x001E, "skipping the rest of a results line in a grade file"},
    {0x0041, 0x001F, "reading a message line in a grade file"},
    {0x0041, 0x0020, "storing a message line (more than 15 test cases or 6 criteria)"},
    {0x0041, 0x0021, "skipping the rest of a message line in a grade file"},
    {0x0041, 0x0022, "reading a time in a grade file"},
    {0x0041, 0x0023, "storing a time (more than 15 test cases)"},
    {0x0041, 0x0024, "skipping the rest of the times line in a grade file"},
    {0x0041, 0x0025, "closing a grade file"},
    {0x0042, 0x0001, "creating EREDMENY.TXT"},
    {0x0042, 0x0002, "writing the score table's title to EREDMENY.TXT"},
    {0x0042, 0x0003, "writing the score table's header to EREDMENY.TXT"},
    {0x0042, 0x0004, "writing the rule above the task rows to EREDMENY.TXT"},
    {0x0042, 0x0005, "adding a task's score to the total score (0..65535)"},
    {0x0042, 0x0006, "writing a task row to EREDMENY.TXT"},
    {0x0042, 0x0007, "writing the rule below the task rows to EREDMENY.TXT"},
    {0x0042, 0x0008, "writing the totals line to EREDMENY.TXT"},
    {0x0042, 0x0009, "writing the empty line after the score table to EREDMENY.TXT"},
    {0x0042, 0x000A, "writing the messages heading to EREDMENY.TXT"},
    {0x0042, 0x000B, "writing the stars under the messages heading"},
    {0x0042, 0x000C, "writing a task's name line to EREDMENY.TXT"},
    {0x0042, 0x000D, "writing a message line to EREDMENY.TXT"},
    {0x0042, 0x000E, "writing a task's times heading to EREDMENY.TXT"},
    {0x0042, 0x000F, "writing a task's times line to EREDMENY.TXT"},
    {0x0042, 0x0010, "closing EREDMENY.TXT"},
    {0x0042, 0x0102, "showing the score table's title"},
    {0x0042, 0x0103, "showing the score table's header"},
    {0x0042, 0x0104, "showing the rule above the task rows"},
    {0x0042, 0x0106, "showing a task row"},
    {0x0042, 0x0107, "showing the rule below the task rows"},
    {0x0042, 0x0108, "showing the totals line"},
    {0x0042, 0x0109, "showing the empty line after the score table"},
};

// Guards against changes in number, text or order: two entries that merely swap places in kSteps
// fail as well.
TEST(StopSiteRegister, EveryStepKeepsItsNumberAndMeaning) {
  // This must stop the test, not just report: with a shorter kSteps the loop below would read past
  // its end.
  ASSERT_EQ(std::size(kSteps), std::size(kRegister));
  for (std::size_t i = 0; i < std::size(kRegister); ++i) {
    const Row& r = kRegister[i];
    const StepEntry& s = kSteps[i];
    // The meaning is printed on failure because the bare numbers would not tell which row differs.
    EXPECT_EQ(s.site.module, r.module) << r.meaning;
    EXPECT_EQ(s.site.step, r.step) << r.meaning;
    EXPECT_EQ(s.meaning, r.meaning);
  }
}

// Checks the numbering rule itself, independently of the table above, by sorting the steps of each
// module into plain steps and screen copies.
TEST(StopSiteRegister, ModulesNumberTheirStepsFromOneWithoutGaps) {
  // Listed in the order of kModules, as the two are compared index by index. A new module needs
  // its number here and a larger array size.
  const std::array<uint16_t, 9> modules = {0x0021, 0x0022, 0x0023, 0x0024, 0x0031,
                                           0x0032, 0x0034, 0x0041, 0x0042};
  ASSERT_EQ(std::size(kModules), modules.size());
  for (std::size_t m = 0; m < modules.size(); ++m) {
    EXPECT_EQ(kModules[m].module, modules[m]);
    // Both sets start empty for each module, since different modules may use the same step number.
    std::set<uint16_t> steps;
    std::set<uint16_t> screenCopies;
    for (const StepEntry& s : kSteps) {
      if (s.site.module != modules[m]) continue;
      // The kScreenCopy bit decides which set receives the step, so a step and its screen copy do
      // not count as duplicates of each other.
      std::set<uint16_t>& into = (s.site.step & kScreenCopy) != 0 ? screenCopies : steps;
      // The mark is removed before storing, so 0x0106 is kept as 6. The insert reports false when
      // the number is already in the set, which reveals a duplicate. The cast is needed because
      // the bitwise operation promotes the 16-bit step to a wider type.
      EXPECT_TRUE(into.insert(static_cast<uint16_t>(s.site.step & ~kScreenCopy)).second)
          << "a step registered twice: " << s.meaning;
    }
    // Reading the first or last element of an empty set is undefined, so a module without plain
    // steps ends the test here.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(*steps.begin(), 1);
    // Distinct numbers that start at 1 have no gap exactly when the largest equals their count: 1,
    // 2, 4 gives 4 against 3. The check for 1 is needed too, as 0 and 2 would pass this one alone.
    // The message prints the module in decimal, so 0x0021 appears as 33.
    EXPECT_EQ(*steps.rbegin(), steps.size()) << "a gap in module " << modules[m];
    // A screen copy repeats a step of the report to the file.
    for (uint16_t s : screenCopies) {
      // Only the report module may have screen copies; for the others this loop has nothing to go
      // through.
      EXPECT_EQ(modules[m], kReportModule);
      // A copy needs its plain step: 0x0106, showing a task row, relies on step 6, writing that
      // row to the file. The plain set is complete by now because the loop over kSteps has
      // finished.
      EXPECT_TRUE(steps.count(s)) << s;
    }
  }
}

TEST(StopSiteRegister, FindsEachStepAndNothingElse) {
  for (const Row& r : kRegister) {
    // A successful lookup yields both the step entry and its module entry, and both are checked,
    // so a right step paired with a wrong module is noticed.
    std::optional<StopStep> found = FindStopStep({r.module, r.step});
    ASSERT_TRUE(found.has_value()) << r.meaning;
    EXPECT_EQ(found->step->meaning, r.meaning);
    EXPECT_EQ(found->module->module, r.module);
  }
  // The pair has to match as a whole: 0x000A exists in modules such as 0x0024 and 0x0041, but that
  // does not make it a step of this one.
  EXPECT_EQ(FindStopStep({kContestFileModule, 0x000A}), std::nullopt);
  // Step 1 of the report creates the file and has no screen copy. The lookup must not drop the
  // mark and answer with the plain step.
  EXPECT_EQ(FindStopStep({kReportModule, kScreenCopy | 0x0001}), std::nullopt);
  EXPECT_EQ(FindStopStep({0x0043, 0x0001}), std::nullopt);
  EXPECT_EQ(FindStopStep({0x0000, 0x0000}), std::nullopt);
  // The results are used without a check for a value, which relies on step 0x0001 being registered
  // in each of these modules.
  EXPECT_EQ(FindStopStep({kLoadingModule, 0x0001})->module->program, "summary");
  EXPECT_EQ(FindStopStep({kPlacementModule, 0x0001})->module->program, "checker");
  EXPECT_EQ(FindStopStep({kDefaultModule, 0x0001})->module->program, "checker");
}

// Runs 36 cases: four errors, three sites and three screens. Error 2 needs padding to 002, and
// site 0xABCD, 0xEF09 is in no table, so parsing must not depend on registration.
TEST(StopLine, ReadsBackWhatTheProgramsWrite) {
  const StopSite sites[] = {{0x0041, 0x0001}, {0x0042, 0x0106}, {0xABCD, 0xEF09}};
  for (const uint16_t error : std::array<uint16_t, 4>{2, 106, 201, 215}) {
    for (const StopSite& site : sites) {
      char line[40];
      const int n = FormatStopLine(error, site, line);
      // The returned length sets the end of the text, so nothing here relies on a terminating null
      // in the buffer.
      const std::string text(line, static_cast<std::size_t>(n));
      // The stop line must be found alone, after other text on the same line, and without its line
      // end. The 31 characters kept in the last case run from the first letter up to and including
      // the full stop.
      for (const std::string& screen : {text, "Feladat: " + text, text.substr(0, 31)}) {
        std::optional<StopLine> parsed = ParseStopLine(screen);
        ASSERT_TRUE(parsed.has_value()) << screen;
        EXPECT_EQ(parsed->error, error);
        EXPECT_EQ(parsed->site.module, site.module);
        EXPECT_EQ(parsed->site.step, site.step);
      }
    }
  }
}

// Each screen departs from the accepted form in one way, such as two error digits, a missing full
// stop or text after the stop line.
TEST(StopLine, OtherEndingsAreNoStopLine) {
  // When adding a screen, note that a \x escape swallows all hex digits that follow it; a letter
  // from a to f right after one needs a split literal.
  const char* const screens[] = {
      "",
      "PELDA.GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n",
      "Runtime error 02 at 0041:0001.\r\n",
      "Runtime error 002 at 0041:001b.\r\n",  // the line writes upper case
      "Runtime error 002 at 0041-0001.\r\n",
      "Runtime error 002 at 0041:0001\r\n",
      "Runtime error 002 at 0041:0001.\r\nmore\r\n",
      "runtime error 002 at 0041:0001.\r\n",
  };
  for (const char* s : screens) EXPECT_EQ(ParseStopLine(s), std::nullopt) << s;
}

// Fixes the numbers, names and order of the error table. The meanings are only required to be
// present, so their wording can change freely.
TEST(ErrorRegister, OneNameForEachNumberTheProgramsStopWith) {
  struct ErrorRow {
    uint16_t number;
    std::string_view name;
  };
  constexpr ErrorRow kNames[] = {
      {2, "file not found"},
      {3, "directory not found"},
      {4, "too many open files"},
      {5, "access denied"},
      {100, "read past end"},
      {101, "disk full"},
      {103, "file not open"},
      {104, "file not open for input"},
      {105, "file not open for output"},
      {106, "invalid number"},
      {200, "division by zero"},
      {201, "range check error"},
      {205, "floating point overflow"},
      {215, "arithmetic overflow"},
  };
  ASSERT_EQ(std::size(kErrors), std::size(kNames));
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(kErrors[i].number, kNames[i].number);
    EXPECT_EQ(kErrors[i].name, kNames[i].name);
    EXPECT_FALSE(kErrors[i].meaning.empty());
    // Compares addresses: the lookup has to return the table's own entry, not an equal one from
    // elsewhere.
    EXPECT_EQ(FindError(kNames[i].number), &kErrors[i]);
  }
  // Any other number is the operating system's own, passed on.
  EXPECT_EQ(FindError(0), nullptr);
  // The three unknown numbers lie below, between and above the listed ones, so a lookup that
  // settled for the nearest entry would fail.
  EXPECT_EQ(FindError(28), nullptr);  // ENOSPC when a file is opened
  EXPECT_EQ(FindError(255), nullptr);
}

}  // namespace
}  // namespace textio::stops
