// The time file a run leaves for the checker: ElapsedTicks, then RunFlag,
// each signed 32-bit, least significant byte first.
#pragma once

#include <array>
#include <cstdint>

namespace tools {

inline constexpr int32_t kRunFailed = -1;

std::array<unsigned char, 8> TimeFileBytes(int32_t elapsedTicks, int32_t runFlag);

}  // namespace tools
