/*
 * Builds a run's eight-byte record by shifting rather than copying memory, so the host's byte
 * order never matters.
 */
#include "runner/timefile.h"

namespace tools {

namespace {

void PutLittleEndian(unsigned char* at, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);  // two's complement
  // Lowest byte first: 258 gives 02 01 00 00, and -1 gives FF four times.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
}

}  // namespace

std::array<unsigned char, 8> TimeFileBytes(int32_t elapsedTicks, int32_t runFlag) {
  std::array<unsigned char, 8> bytes{};
  PutLittleEndian(bytes.data(), elapsedTicks);
  PutLittleEndian(bytes.data() + 4, runFlag);
  return bytes;
}

}  // namespace tools
