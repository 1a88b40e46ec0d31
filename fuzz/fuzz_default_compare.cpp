// The default check's comparison on an arbitrary reference and output: the
// fast paths and the careful one must agree. Byte 0 sets the flags and the
// criteria, byte 1 the chunk the second reading gets its bytes in; the rest
// is the reference and the output, split at FF FF FF. Both readings must give
// the same verdicts, and leave no error pending.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "checks/default/compare.h"
#include "checks/default/messages.h"
#include "program.h"
#include "textio/ioerror.h"

namespace {

using Verdicts = std::array<defaultcheck::Verdict, 5>;

Verdicts Judge(std::span<const uint8_t> ref, std::span<const uint8_t> out,
               const settings::CompareFlags& flags, std::size_t criteria, std::size_t chunk) {
  textio::MemorySource r(ref, chunk);
  textio::MemorySource o(out, chunk);
  auto refFile = std::make_unique<textio::TextFile>();
  auto outFile = std::make_unique<textio::TextFile>();
  textio::OpenRead(*refFile, r);
  textio::OpenRead(*outFile, o);
  Verdicts v{};
  defaultcheck::CompareOutputs(*refFile, *outFile, flags, std::span(v.data(), criteria));
  if (textio::PendingIoError() != 0) fuzz::Fail("the comparison left an error pending");
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const std::size_t chunk = 1 + data[1] % 16;
  settings::CompareFlags flags;
  flags.caseSensitive = (mode & 1) != 0;
  flags.spaceChangeSensitive = (mode & 2) != 0;
  if ((mode & 4) != 0) flags.absoluteTolerance = 0.5;
  if ((mode & 8) != 0) flags.relativeTolerance = 1e-6;
  const std::size_t criteria = 1 + (mode >> 4) % 5;
  const auto parts = fuzz::SplitInput(data + 2, size - 2, 2);
  const std::span<const uint8_t> ref = parts[0];
  const std::span<const uint8_t> out = parts.size() > 1 ? parts[1] : std::span<const uint8_t>();

  const Verdicts whole = Judge(ref, out, flags, criteria, SIZE_MAX);
  const Verdicts pieces = Judge(ref, out, flags, criteria, chunk);
  for (std::size_t c = 0; c < criteria; ++c) {
    const defaultcheck::Verdict& a = whole[c];
    const defaultcheck::Verdict& b = pieces[c];
    if (a.met != b.met || a.juryFault != b.juryFault || a.message.sv() != b.message.sv())
      fuzz::Fail("read whole and in pieces, a criterion differs",
                 std::string(a.message.sv()) + " / " + std::string(b.message.sv()));
    if (a.met != (a.message.sv() == defaultcheck::kCorrect))
      fuzz::Fail("a verdict and its message disagree", std::string(a.message.sv()));
  }
  return 0;
}
