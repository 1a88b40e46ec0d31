// summary's grade-file loading and report on arbitrary grade files. Byte 0
// of the input picks one of a few fixed contests; the rest, split at
// "\xFF\xFF\xFF", is the grade file of task 1, 2, ... in turn (a task
// without a part has no grade file). A run ends with 0 (a report that opens
// with the screen's score table, or the missing-grade-file line) or with a
// stop: 106, 201 or 215.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "program.h"
#include "summary_run.h"

namespace {

struct Contest {
  const char* text;
  std::vector<std::string> tasks;
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Contests from the black-box cases: two criteria by two test cases; two
// tasks, one without criteria; fifteen test cases; no test cases with 255
// criteria; values near the 16-bit bounds; five tasks of six criteria.
const std::vector<Contest>& Contests() {
  static const std::vector<Contest> contests = {
      {"1\r\nABC\r\n1.5\r\n2\r\n2\r\n5 5\r\n7 7\r\n", {"ABC"}},
      {"2\r\nPELDA\r\n1.5\r\n3\r\n2\r\n1 1\r\n2 rest\r\n2 2 4\r\nNOCRIT\r\n2\r\n3\r\n0\r\n",
       {"PELDA", "NOCRIT"}},
      {"1\r\nFIFTEEN\r\n1\r\n15\r\n1\r\n7 7 7 7 7 7 7 7 7 7 7 7 7 7 7\r\n", {"FIFTEEN"}},
      {nullptr, {"WIDE"}},
      {"2\r\nBIG\r\n1\r\n3\r\n2\r\n1000 -1000 32767\r\n-32768 1 0\r\nNEG\r\n1\r\n1\r\n1\r\n-5\r\n",
       {"BIG", "NEG"}},
      {nullptr, {"T1", "T2", "T3", "T4", "T5"}},
  };
  return contests;
}

std::string ContestText(std::size_t i) {
  const Contest& c = Contests()[i];
  if (c.text != nullptr) return c.text;
  if (i == 3) return "1\r\nWIDE\r\n1\r\n0\r\n255\r\n" + Repeat("junk $$ 1,5\r\n", 255);
  std::string s = "5\r\n";
  for (int t = 1; t <= 5; ++t) {
    s += "T" + std::to_string(t) + "\r\n2\r\n15\r\n6\r\n" + Repeat(Repeat("1 ", 15) + "\r\n", 6);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::SummaryDirs dirs = fuzz::MakeSummaryDirs("summary-grades");
  fuzz::SetUpPrograms();
  if (size == 0) return 0;
  const std::size_t pick = data[0] % Contests().size();
  const Contest& contest = Contests()[pick];
  fuzz::WriteWholeFile(dirs.contest + "/verseny.dat", ContestText(pick));
  auto parts = fuzz::SplitInput(data + 1, size - 1, contest.tasks.size());
  for (std::size_t i = 0; i < contest.tasks.size(); ++i) {
    const std::string path = dirs.grades + "/" + contest.tasks[i] + ".GRD";
    if (i < parts.size()) {
      fuzz::WriteWholeFile(path, parts[i]);
    } else {
      unlink(path.c_str());
    }
  }
  int exitCode = fuzz::RunSummary(dirs, nullptr);
  fuzz::CheckEnd(exitCode, {0, 106, 201, 215});
  fuzz::CheckSummaryEnd(dirs, exitCode);
  fuzz::ResetSummary();
  return 0;
}
