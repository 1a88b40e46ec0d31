// Arbitrary bytes through the integer, string and line readers, the old
// ones and a jury check's. The first byte picks the order of operations, so
// the fuzzer explores interleavings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/ioerror.h"
#include "textio/lines.h"
#include "textio/numtoken.h"
#include "textio/read.h"
#include "textio/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Every token conversion on its own, with no file around it.
  (void)textio::ParseIntegerToken({data, size < 40 ? size : 40});

  if (size == 0) return 0;
  uint8_t program = data[0];
  // Bit 0 of byte 1, when there is one, hands the file out in chunks of 7
  // bytes, as a pipe would, so that refills fall inside tokens and line ends.
  const std::size_t chunk = size > 1 && (data[1] & 1) ? 7 : SIZE_MAX;
  textio::MemorySource source(std::span<const uint8_t>(data + 1, size - 1), chunk);
  textio::TextFile f;
  textio::TakeIoError();
  textio::OpenRead(f, source);
  if (textio::TakeIoError() != 0) __builtin_trap();
  // Bounded: each round takes at least one byte or meets the end.
  for (std::size_t round = 0; round < 2 * size + 4 && !textio::TextEnded(f); ++round) {
    switch ((program >> (2 * (round % 4))) & 3) {
      case 0:
        (void)textio::ReadInteger(f);
        break;
      case 1: {
        textio::String80 s = textio::ReadString<80>(f);
        if (s.len > 80) __builtin_trap();
        textio::SkipLine(f);
        break;
      }
      case 2:
        textio::SkipLine(f);
        break;
      default: {
        // A small keep, so that long lines are cut often.
        std::string line;
        const textio::LineRead got = textio::ReadLine(f, line, 16);
        if (line.size() > 16 || (got == textio::LineRead::kEnd && !line.empty())) __builtin_trap();
        for (std::string_view word : textio::Words(line)) (void)textio::ParseInteger(word);
        break;
      }
    }
    textio::TakeIoError();
  }
  textio::CloseText(f);
  textio::TakeIoError();
  return 0;
}
