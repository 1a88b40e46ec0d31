// What a task's check sees of the harness, and what it implements. A check
// for another task builds on the same harness through this header: the
// placement check in this tree, and a jury's own check built against the
// installed package (find_package(grading), grading::harness; its main
// program is harness/checker_main.h, the whole of it in grading-checks(5)).
#pragma once

#include <cstdint>

#include "harness/harness_state.h"
#include "harness/test_preparation.h"
#include "textio/lenstring.h"
#include "textio/textfile.h"

namespace harness {

// The test case at hand as a task's check sees it: its number, its three
// text files open for reading, and the two ways to record a finding. Every
// criterion starts the test case unmet (0) with an empty message; a check
// sets what it finds, "HELYES" for a criterion met, else a message that
// begins "HIBA: " for the contestant or "TEST ERROR: " for a fault of the
// jury's files. Messages are bytes, shown in code page 1250.
class TestCase {
 public:
  explicit TestCase(HarnessState& h) : h_(h) {}

  // CurrentTest, 1..20.
  int16_t Number() const { return h_.currentTest; }
  // TASK.be<s> and TASK.ki<s> of the contest directory, and the contestant's
  // TASK.ki<s>: read them with textio/lines.h, or by the old rules of
  // read.h, whose failed read leaves its error pending (and every later read
  // of any file doing nothing) until textio::TakeIoError takes it.
  textio::TextFile& TestInput() const { return h_.testInput; }
  textio::TextFile& ReferenceOutput() const { return h_.referenceOutput; }
  textio::TextFile& ContestantOutput() const { return h_.contestantOutput; }
  // The names the three files were opened by, for a check that hands them on.
  TestFileNames FileNames() const { return TestFiles(h_); }
  // SetResult and SetMessage of results.h, for this test case: criterion
  // 1..C of verseny.dat (one outside 1..5 stops the program with run-time
  // error 201), value 1 met or 0; a message keeps its first 80 bytes.
  void SetResult(int16_t criterion, int16_t value) const;
  void SetMessage(int16_t criterion, const textio::String255& text) const;

 private:
  HarnessState& h_;
};

// A task's check; `checker` is built with exactly one, which the task's main
// program holds and hands to the run loop. check.Check(test) runs once for
// each test case whose preparation succeeded, with the three text files open
// at their beginning; it records only through the test case's SetResult and
// SetMessage. A plain class, not a virtual one: in the sanitizer build the
// test of a virtual call's target needs a free file descriptor, and the
// checker is tested with none to spare.
template <typename C>
concept TaskCheck = requires(C& check, const TestCase& test) {
  check.Check(test);
};

}  // namespace harness
