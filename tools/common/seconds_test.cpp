#include "common/seconds.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(TimeLimitMicros, ReadsWhatTheCheckerReads) {
  struct Case {
    const char* token;
    std::optional<int64_t> want;
  };
  const Case cases[] = {
      {"2", 2'000'000},
      {"1.5", 1'500'000},
      {"+.5", 500'000},
      {"5.", 5'000'000},
      {".", 0},
      {"-.", 0},
      {"-3", 0},
      {"0.0000001", 1},  // below a microsecond: rounded up
      {"1.0000001", 1'000'001},
      {"1E$A", kMaxLimitMicros},  // 10^10 s, held at the cap
      {"25e-1", 2'500'000},
      {"1E-50", 1},
      {"1E39", std::nullopt},  // decimal scale past 38
      {"1.7E38", kMaxLimitMicros},
      {"99E37", std::nullopt},  // scale 37, but beyond the 6-byte real
      {"-99E37", std::nullopt},
      {"1E64", std::nullopt},  // written exponent past 63
      {"1E", std::nullopt},
      {"1,5", std::nullopt},
      {"-", std::nullopt},
      {"1.5s", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeLimitMicros(c.token), c.want) << c.token;
}

TEST(TicksFromNanos, RoundsToNearestHalfUp) {
  struct Case {
    int64_t nanos;
    int32_t want;
  };
  const Case cases[] = {
      {-5, 0},
      {0, 0},
      {5'000'000'000, 91},  // 5 s
      {27'472'527, 0},      // just under half a tick (5/182 s)
      {27'472'528, 1},      // just over it
      {54'945'054, 1},      // just under one tick
      {1'000'000'000, 18},  // 18.2
      {1'500'000'000, 27},  // 27.3
      {2'500'000'000, 46},  // 45.5 exactly: a half rounds up
      {9'000'000'000'000'000'000, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(TicksFromNanos(c.nanos), c.want) << c.nanos;
}

}  // namespace
}  // namespace tools
