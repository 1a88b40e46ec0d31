// The placement check on an arbitrary contestant's output, against fixed
// test data. A contestant's output never stops the checker: every run
// returns, leaves no error pending and records one path of the check.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checker_run.h"
#include "program.h"
#include "textio/ioerror.h"

namespace {

// Positions 1..10. Items: 3 long up to 5 for 4; 2 long up to 10 for 3;
// none long for 7; 253 (-3) long, up to 300 (44), for 260 (4); 10 long up to
// 127 for 5. The optimum of the first three is 14.
constexpr std::string_view kTestInput =
    "10 5\r\n3 5 4\r\n2 10 3\r\n0 10 7\r\n253 300 260\r\n10 127 5\r\n";
constexpr std::string_view kReference = "14\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::SetUpPrograms();
  textio::MemorySource input(kTestInput);
  textio::MemorySource reference(kReference);
  textio::MemorySource output(std::span<const uint8_t>(data, size));

  fuzz::BeginRun();
  fuzz::ResetChecker();
  harness::HarnessState& h = fuzz::CheckerState();
  h.currentTest = 1;
  textio::OpenRead(h.testInput, input);
  textio::OpenRead(h.referenceOutput, reference);
  textio::OpenRead(h.contestantOutput, output);
  if (textio::TakeIoError() != 0) fuzz::Fail("cannot open the in-memory files");
  try {
    fuzz::Check().Check(harness::TestCase(h));
  } catch (const fuzz::ProgramEnded& e) {
    fuzz::Fail("a contestant's output stopped the checker", fuzz::Screen());
  }
  if (textio::PendingIoError() != 0) fuzz::Fail("the check left an error pending");
  fuzz::CheckPlacementRecords(1);
  fuzz::ResetChecker();
  return 0;
}
