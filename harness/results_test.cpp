#include "harness/results.h"

#include <gtest/gtest.h>

#include "harness/harness_state.h"

namespace harness {
namespace {

TEST(RecordingDeathTest, IndexOutsideItsTableStopsWith201) {
  Harness().currentTest = 20;
  EXPECT_EXIT(SetResult(6, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetResult(-1, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetMessage(0, textio::String255("x")), ::testing::ExitedWithCode(201), "");
  Harness().currentTest = 0;  // before the first test case
  EXPECT_EXIT(SetResult(1, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetMessage(1, textio::String255("x")), ::testing::ExitedWithCode(201), "");
}

TEST(Recording, PlacesOfTheCurrentTestCaseLaterRecordStands) {
  HarnessState& h = Harness();
  h.currentTest = 20;
  SetResult(5, 7);
  SetResult(5, 1);
  SetMessage(1, textio::String255("first"));
  SetMessage(1, textio::String255(std::string(100, 'm')));  // cut at 80
  EXPECT_EQ(h.results[4][19], 1);
  EXPECT_EQ(h.messages[0][19].sv(), std::string(80, 'm'));
  EXPECT_EQ(h.results[4][18], 0);
  h.currentTest = 0;
}

}  // namespace
}  // namespace harness
