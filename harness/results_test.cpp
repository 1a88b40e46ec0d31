/*
 * Checks that a result or message lands in the place of the current test case, that recording
 * twice keeps the later value, and that an index outside its table ends the program with 201.
 */
#include "harness/results.h"

#include <gtest/gtest.h>

#include <memory>

#include "harness/harness_state.h"

namespace harness {
namespace {

// On the heap: the state's text-file buffers are too large for the stack.
std::unique_ptr<HarnessState> NewState() { return std::make_unique<HarnessState>(); }

TEST(RecordingDeathTest, IndexOutsideItsTableStopsWith201) {
  auto h = NewState();
  h->currentTest = 20;
  // Each EXPECT_EXIT runs its statement in a child process, so the stop leaves this test and its
  // state running.
  EXPECT_EXIT(SetResult(*h, 6, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetResult(*h, -1, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetMessage(*h, 0, textio::String255("x")), ::testing::ExitedWithCode(201), "");
  h->currentTest = 0;  // before the first test case
  EXPECT_EXIT(SetResult(*h, 1, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetMessage(*h, 1, textio::String255("x")), ::testing::ExitedWithCode(201), "");
}

TEST(Recording, PlacesOfTheCurrentTestCaseLaterRecordStands) {
  auto h = NewState();
  h->currentTest = 20;
  SetResult(*h, 5, 7);
  SetResult(*h, 5, 1);
  SetMessage(*h, 1, textio::String255("first"));
  SetMessage(*h, 1, textio::String255(std::string(100, 'm')));  // cut at 80
  EXPECT_EQ(h->results[4][19], 1);
  EXPECT_EQ(h->messages[0][19].sv(), std::string(80, 'm'));
  // Criterion 5 of test case 19, the neighbouring place, has to stay untouched.
  EXPECT_EQ(h->results[4][18], 0);
}

}  // namespace
}  // namespace harness
