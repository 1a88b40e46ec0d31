// Preparing one test case: its file names, its time, the time limit and
// the opening of its three text files.
#pragma once

#include <cstdint>
#include <string_view>

#include "harness/harness_state.h"
#include "textio/lenstring.h"

namespace harness {

// The characters that name test cases 1..20 in file names.
inline constexpr std::string_view kTestSuffixes = "123456789abcdefghijk";

// The character that names test case `test` in file names: "1".."9" for
// 1..9, "a".."k" for 10..20. Outside 1..20 the program stops with 201.
uint8_t TestSuffix(int32_t test);

// Whether `ticks` of 5/91 s are within `limit` seconds, in the checker's
// own 6-byte arithmetic (ticks x 5 / 91, compared with the limit): the one
// rule the checker judges a recorded time by, and the runner its record.
// `error` is the error of the step that failed (the checker stops there),
// else 0.
struct TimeJudgement {
  bool within = false;
  uint16_t error = 0;
};
TimeJudgement JudgeTicks(int32_t ticks, textio::Real6 limit);

// The names of CurrentTest's files as PrepareTest opens them: the time file
// and the contestant's output in the current directory, the test input and
// the reference output beside the checker.
struct TestFileNames {
  textio::String255 time;
  textio::String255 output;
  textio::String255 input;
  textio::String255 reference;
};
TestFileNames TestFiles(const HarnessState& h);

// For CurrentTest: true when the three text files are open and the task's
// check may run. On false a message for criterion 1 says why; what was opened before
// the failing step stays open until CloseTestFiles.
bool PrepareTest(HarnessState& h);

}  // namespace harness
