// The placement check on arbitrary test data and output: the input is the
// test input, the reference output and the contestant's output, split at
// "\xFF\xFF\xFF". A run either returns with one path of the check recorded
// and no error pending, or stops on the jury's data with 106 (a token that
// is no number) or 201 (an item line beyond the item table).
#include <cstddef>
#include <cstdint>

#include "checker_run.h"
#include "program.h"
#include "textio/ioerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::SetUpPrograms();
  auto parts = fuzz::SplitInput(data, size, 3);
  parts.resize(3);  // a missing part is an empty file
  textio::MemorySource input(parts[0]);
  textio::MemorySource reference(parts[1]);
  textio::MemorySource output(parts[2]);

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
    if (textio::PendingIoError() != 0) fuzz::Fail("the check left an error pending");
    fuzz::CheckPlacementRecords(1);
  } catch (const fuzz::ProgramEnded& e) {
    fuzz::CheckEnd(e.exitCode, {106, 201});
  }
  fuzz::ResetChecker();
  return 0;
}
