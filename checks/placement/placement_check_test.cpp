#include "checks/placement/placement_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace placement {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(EndPosition, LengthIsSignExtendedAndTheSumWraps) {
  struct Case {
    int8_t length;
    int32_t start;
    int32_t end;
  };
  const Case cases[] = {
      {3, 1, 3},       {1, 5, 5},     {0, 1, 0},  // covers nothing
      {-128, 1, -128},                            // a negative length moves the end left
      {-1, 100, 98},   {127, 1, 127}, {127, kMax, kMin + 125},  // wraps past the top
      {2, kMax, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EndPosition(c.length, c.start), c.end)
        << "length " << int{c.length} << " start " << c.start;
  }
}

}  // namespace
}  // namespace placement
