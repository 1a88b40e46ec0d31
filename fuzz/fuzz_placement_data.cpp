// The placement check on arbitrary test data and output: the input is the
// test input, the reference output and the contestant's output, split at
// "\xFF\xFF\xFF". A run either returns with one path of the check recorded
// and no error pending, or stops on the jury's data with 106 (a token that
// is no number) or 201 (an item line beyond the item table).
#include <cstddef>
#include <cstdint>

#include "checker_run.h"
#include "memfile.h"
#include "program.h"
#include "textio/ioerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::MemFile files[3] = {fuzz::MemFile("be"), fuzz::MemFile("ki-reference"),
                                   fuzz::MemFile("ki")};
  static bool ready = false;
  if (!ready) {
    fuzz::SetUpPrograms();
    ready = true;
  }
  auto parts = fuzz::SplitInput(data, size, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < parts.size()) {
      files[i].Set(parts[i].data(), parts[i].size());
    } else {
      files[i].Set(nullptr, 0);
    }
  }

  fuzz::BeginRun();
  fuzz::ResetChecker();
  harness::HarnessState& h = fuzz::CheckerState();
  h.currentTest = 1;
  textio::OpenRead(h.testInput, textio::String255(files[0].path()));
  textio::OpenRead(h.referenceOutput, textio::String255(files[1].path()));
  textio::OpenRead(h.contestantOutput, textio::String255(files[2].path()));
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
