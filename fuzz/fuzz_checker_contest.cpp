// The whole checker on an arbitrary verseny.dat: start-up, the run loop over
// fixed test data and the grade file. Byte 0 of the input chooses whether
// verseny.dat and the contestant's program are there; the rest is
// verseny.dat. A run ends with 0 and a grade file of the shape that the
// counts give, with 1 when there is no verseny.dat, or with a stop: 106 (a
// token that is no number) or 201 (a place beyond the run tables).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "checker_run.h"
#include "harness/harness_state.h"
#include "harness/run_loop.h"
#include "harness/startup.h"
#include "program.h"
#include "textio/params.h"

namespace {

std::string Le32(int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

struct Dirs {
  std::string contest;  // the checker's own directory
  std::string entry;    // the contestant's, where it runs
};

// Test cases 1 to 3 have their files, the third without its test input;
// test case 2 is over any limit below 5.06 seconds.
Dirs SetUp() {
  Dirs d;
  std::string root = fuzz::MakeScratchDir("checker-contest");
  d.contest = root + "/contest";
  d.entry = root + "/entry";
  if (mkdir(d.contest.c_str(), 0755) != 0 || mkdir(d.entry.c_str(), 0755) != 0) {
    fuzz::Fail("cannot make the directories", root);
  }
  const std::string input = "10 3\r\n3 5 4\r\n2 10 3\r\n0 10 7\r\n";
  for (const char* s : {"1", "2"}) {
    fuzz::WriteWholeFile(d.contest + "/PELDA.be" + s, input);
    fuzz::WriteWholeFile(d.contest + "/PELDA.ki" + s, "14\r\n");
  }
  fuzz::WriteWholeFile(d.contest + "/PELDA.ki3", "14\r\n");
  fuzz::WriteWholeFile(d.entry + "/PELDA.st1", Le32(10) + Le32(0));
  fuzz::WriteWholeFile(d.entry + "/PELDA.st2", Le32(92) + Le32(-1));
  fuzz::WriteWholeFile(d.entry + "/PELDA.st3", Le32(0) + Le32(0));
  fuzz::WriteWholeFile(d.entry + "/PELDA.ki1", "14\r\n3\r\n1 1\r\n2 4\r\n3 10\r\n");
  fuzz::WriteWholeFile(d.entry + "/PELDA.ki2", "14\r\n0\r\n");
  fuzz::WriteWholeFile(d.entry + "/PELDA.ki3", "14\r\n");
  textio::SetProgramParams(textio::String255(d.contest + "/PELDA"), "");
  return d;
}

std::size_t CountLineEnds(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) n += s[i] == '\r' && s[i + 1] == '\n';
  return n;
}

// The grade file has C results lines, T x C message lines and the time line.
void CheckGradeFile(const harness::HarnessState& h, const std::string& entryDir) {
  const std::string name = entryDir + "/" + std::string(h.taskName.sv()) + ".grd";
  std::optional<std::string> grade = fuzz::ReadWholeFile(name);
  if (!grade) fuzz::Fail("exit code 0 without a grade file", name);
  const std::size_t c =
      h.entry.criterionCount > 0 ? static_cast<std::size_t>(h.entry.criterionCount) : 0;
  const std::size_t t = h.runTestCount > 0 ? static_cast<std::size_t>(h.runTestCount) : 0;
  if (grade->size() < 2 || grade->substr(grade->size() - 2) != "\r\n" ||
      CountLineEnds(*grade) != c + t * c + 1) {
    fuzz::Fail("a grade file of the wrong shape", *grade);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Dirs dirs = SetUp();
  fuzz::SetUpPrograms();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string contestFile = dirs.contest + "/verseny.dat";
  const std::string program = dirs.entry + "/PELDA.exe";
  if (flags & 1) {
    unlink(contestFile.c_str());
  } else {
    fuzz::WriteWholeFile(contestFile, std::span<const uint8_t>(data + 1, size - 1));
  }
  if (flags & 2) {
    unlink(program.c_str());
  } else {
    fuzz::WriteWholeFile(program, "MZ");
  }

  fuzz::BeginRun();
  fuzz::ResetChecker();
  int exitCode = -1;
  {
    fuzz::InDir here(dirs.entry);
    try {
      harness::LoadTask(fuzz::CheckerState());
      harness::RunTests(fuzz::CheckerState(), fuzz::Check());
    } catch (const fuzz::ProgramEnded& e) {
      exitCode = e.exitCode;
    }
  }
  if (exitCode < 0) fuzz::Fail("the run loop returned");
  fuzz::CheckEnd(exitCode, {0, 1, 106, 201});
  if (exitCode == 1 && !(flags & 1)) fuzz::Fail("exit code 1 with verseny.dat present");
  if (exitCode == 0) CheckGradeFile(fuzz::CheckerState(), dirs.entry);
  // A stop while the grade file was written leaves part of it.
  unlink((dirs.entry + "/" + std::string(fuzz::CheckerState().taskName.sv()) + ".grd").c_str());
  fuzz::ResetChecker();
  return 0;
}
