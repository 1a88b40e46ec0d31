#include "harness/test_preparation.h"

#include <gtest/gtest.h>

namespace harness {
namespace {

TEST(TestSuffix, DigitsThenSmallLetters) {
  const char expected[] = "123456789abcdefghijk";
  for (int t = 1; t <= 20; ++t) EXPECT_EQ(TestSuffix(t), expected[t - 1]) << t;
}

TEST(TestSuffixDeathTest, OutsideOneToTwentyStopsWith201) {
  EXPECT_EXIT(TestSuffix(21), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(TestSuffix(0), ::testing::ExitedWithCode(201), "");
}

}  // namespace
}  // namespace harness
