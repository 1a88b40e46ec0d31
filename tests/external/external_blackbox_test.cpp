// The built testlib and kattis checkers, installed in a contest directory
// with a jury's checker program written here as a small shell script: the
// grade file, the screen and exit code, and that nothing the jury's program
// started is left running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Lines;

enum class Kind { kTestlib, kKattis };

// Limits small enough for a quick test, the CPU limit well below the guard
// so that a loaded machine still reaches it first.
constexpr const char* kLimits =
    "    checker_cpu: 1\n    checker_wall: 4\n    checker_memory: 256M\n";

struct Case {
  std::string name;
  Kind kind = Kind::kTestlib;
  std::string script;              // the jury program's body, after "#!/bin/sh"
  std::string settings = kLimits;  // the other keys of the task's entry in grading.yaml
  std::string message;             // the stored message; "" with no grade file
  int result = 0;                  // criterion 1
  std::string screen;              // what the checker shows
  int exitCode = 0;                // the checker's
  int criteria = 1;                // in verseny.dat
  // grading.yaml's check, when not the checker's kind; "" for no grading.yaml
  std::optional<std::string> check;
  bool executable = true;  // the jury program's file mode
  std::string shebang = "#!/bin/sh";
  std::optional<int> interruptAfterMs;
  int interruptSignal = SIGINT;
  int endSignal = 0;      // the signal that ends the checker
  std::string screenHas;  // a settings fault: its line holds this
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kWrong = "HIBA: ";
const std::string kFaultLine = "Testlib error: test 1: checker chk";
const std::string kLong(200, 'x');

bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the name in parentheses; a zombie runs nothing.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) != "Z";
}

// The pids the jury's programs wrote to `file`, one a line.
std::vector<int> Pids(const fs::path& file) {
  std::vector<int> pids;
  std::ifstream in(file);
  for (int pid; in >> pid;) pids.push_back(pid);
  return pids;
}

class External : public ::testing::TestWithParam<Case> {};

TEST_P(External, GradeFileScreenAndNothingLeftRunning) {
  const Case& c = GetParam();
  blackbox::TempDir contest;
  const bool testlib = c.kind == Kind::kTestlib;
  blackbox::Install(testlib ? TESTLIB_PROGRAM : KATTIS_PROGRAM, contest / "SZIN");
  std::vector<std::string> entry = {"1", "SZIN", "1", "1", std::to_string(c.criteria)};
  entry.insert(entry.end(), static_cast<std::size_t>(c.criteria), "5");
  blackbox::WriteFile(contest / "verseny.dat", Lines(entry));
  const std::string check = c.check.value_or(testlib ? "testlib chk" : "kattis chk");
  if (!check.empty())
    blackbox::WriteFile(contest / "grading.yaml",
                        "tasks:\n  SZIN:\n    check: " + check + "\n" + c.settings);
  blackbox::WriteFile(contest / "chk", c.shebang + "\necho $$ >>\"$PIDS\"\n" + c.script + "\n");
  fs::permissions(contest / "chk", c.executable ? fs::perms::owner_all | fs::perms::group_read
                                                : fs::perms::owner_read | fs::perms::owner_write);
  blackbox::WriteFile(contest / "SZIN.be1", "IN\n");
  blackbox::WriteFile(contest / "SZIN.ki1", "ANS\n");
  const fs::path here = contest / "entry";
  fs::create_directories(here);
  blackbox::WriteFile(here / "SZIN.exe", "MZ");
  blackbox::WriteFile(here / "SZIN.ki1", "OUT\n");
  blackbox::WriteFile(here / "SZIN.st1", fixture::TimeFile(3));

  const blackbox::RunResult r = blackbox::Run(
      contest / "SZIN",
      {.cwd = here,
       .env = {{"PIDS", (contest / "pids").string()}, {"TMPDIR", contest.path().string()}},
       .interruptAfterMs = c.interruptAfterMs,
       .interruptSignal = c.interruptSignal});
  EXPECT_EQ(r.exitCode, c.endSignal != 0 ? -1 : c.exitCode) << blackbox::Escape(r.out);
  EXPECT_EQ(r.signal, c.endSignal);
  if (c.screenHas.empty()) {
    EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(c.screen));
  } else {
    EXPECT_EQ(r.out.rfind("Task settings error: " + (contest / "grading.yaml").string(), 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find(c.screenHas), std::string::npos) << r.out;
  }
#ifndef GRADING_SANITIZED
  // However much the jury's program writes, the checker keeps a little.
  EXPECT_LT(r.maxRssKiB, 100 * 1024);
#endif
  const std::optional<std::string> grade = blackbox::ReadFile(here / "SZIN.grd");
  if (c.message.empty()) {
    EXPECT_FALSE(grade.has_value());
  } else {
    ASSERT_TRUE(grade.has_value());
    EXPECT_EQ(blackbox::Escape(*grade), blackbox::Escape("  " + std::to_string(c.result) +
                                                         "\r\n 1.1 " + c.message + "\r\n3 \r\n"));
  }

  // Every process the jury's program started ends with it (SIGKILL to its
  // group is quick, but not instant).
  for (int pid : Pids(contest / "pids")) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Running(pid) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Running(pid)) << "pid " << pid << " still runs";
  }
  // The kattis feedback directories are gone; nothing else was made there.
  for (const fs::directory_entry& e : fs::directory_iterator(contest.path()))
    EXPECT_EQ(e.path().filename().string().rfind("grading-checker-", 0), std::string::npos)
        << e.path();
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Testlib, External,
    ::testing::Values(
        // The calling convention: input, output, answer; stdin empty; its own
        // session; the limits set.
        Case{.name = "ArgumentsStdinSessionAndLimits",
             .script = "[ \"$(cat \"$1\")\" = IN ] && [ \"$(cat \"$2\")\" = OUT ] &&\n"
                       "[ \"$(cat \"$3\")\" = ANS ] && [ -z \"$(cat)\" ] && [ $# = 3 ] &&\n"
                       "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] &&\n"
                       "[ \"$(ulimit -t)\" = 1 ] && [ \"$(ulimit -v)\" = 262144 ] ||\n"
                       "{ echo \"bad call: $* $(ulimit -t) $(ulimit -v)\" >&2; exit 1; }\n"
                       "echo ok 1 number >&2",
             .message = "HELYES",
             .result = 1},
        Case{.name = "WrongAnswer",
             .script = "echo 'wrong answer expected 5, found 6' >&2; exit 1",
             .message = kWrong + "wrong answer expected 5, found 6"},
        Case{.name = "WrongAnswerWithoutMessage",
             .script = "exit 1",
             .message = "HIBA: Rossz v\xE1lasz"},
        Case{.name = "PresentationError",
             .script = "printf 'wrong output format: number expected\\r\\nsecond' >&2; exit 2",
             .message = kWrong + "wrong output format: number expected"},
        Case{.name = "PresentationErrorWithoutMessage",
             .script = "exit 2",
             .message = "HIBA: Formai hiba"},
        Case{.name = "PointsAreNotFull",
             .script = "echo 'points 0.5 half of it' >&2; exit 7",
             .message = kWrong + "points 0.5 half of it"},
        Case{.name = "PointsWithoutMessage",
             .script = "exit 7",
             .message = "HIBA: Nem teljes pontsz\xE1m"},
        Case{.name = "UnexpectedEof",
             .script = "exit 8",
             .message = "HIBA: V\xE1ratlan f\xE1jlv\xE9g"},
        Case{.name = "CheckerFailureIsAJuryFault",
             .script = "echo 'cannot read the answer' >&2; exit 3",
             .message = "TEST ERROR: cannot read the answer",
             .screen = kFaultLine + " failed (exit code 3)\r\n"},
        Case{.name = "CheckerFailureWithoutMessage",
             .script = "exit 3",
             .message = "TEST ERROR: Checker failed",
             .screen = kFaultLine + " failed (exit code 3)\r\n"},
        Case{.name = "UnknownExitCode",
             .script = "echo 'ok' >&2; exit 4",
             .message = "TEST ERROR: Checker exit code 4",
             .screen = kFaultLine + " ended with an exit code it may not use: 4\r\n"},
        // Cut to 80 bytes, its bytes kept; a CR or Ctrl-Z ends it, as it
        // would end the grade file's line.
        Case{.name = "LongMessageCutTo80Bytes",
             .script = "printf '\\351\\001" + kLong + "\\n2nd' >&2; exit 1",
             .message = kWrong + "\xE9\x01" + kLong.substr(0, 72)},
        Case{.name = "CtrlZEndsTheMessage",
             .script = "printf 'before\\032after' >&2; exit 1",
             .message = kWrong + "before"},
        Case{.name = "CrashBySignal",
             .script = "kill -SEGV $$",
             .message = "TEST ERROR: Checker killed by signal 11",
             .screen = kFaultLine + " was killed by signal 11 (Segmentation fault)\r\n"},
        Case{.name = "CpuSpin",
             .script = "while :; do :; done",
             .message = "TEST ERROR: Checker CPU time limit exceeded",
             .screen = kFaultLine + " ran over its CPU time limit (checker_cpu) of 1 s\r\n"},
        Case{.name = "SleepMeetsTheWallClockGuard",
             .script = "sleep 30",
             .settings = "    checker_cpu: 1\n    checker_wall: 0.5\n",
             .message = "TEST ERROR: Checker wall-clock limit exceeded",
             .screen = kFaultLine + " ran over its wall-clock limit (checker_wall) of 0.5 s\r\n"},
        // 200 MB on each of stdout and stderr, of which the first line counts.
        Case{.name = "ChattyChecker",
             .script = "echo 'wrong answer first line' >&2\n"
                       "head -c 200000000 /dev/zero >&2; head -c 200000000 /dev/zero; exit 1",
             .message = kWrong + "wrong answer first line"},
        Case{.name = "BackgroundChildIsKilled",
             .script = "sleep 30 & echo $! >>\"$PIDS\"\n"
                       "(sleep 30 >/dev/null 2>&1 </dev/null & echo $! >>\"$PIDS\")\n"
                       "exit 0",
             .message = "HELYES",
             .result = 1},
        Case{.name = "NoInterpreter",
             .script = "exit 0",
             .message = "TEST ERROR: Checker could not be started",
             .screen = kFaultLine + " could not be started: No such file or directory\r\n",
             .shebang = "#!/nonexistent/sh"},
        // Ctrl-C ends the checker with 255 at once, as every program, and
        // the jury's program with it.
        Case{.name = "InterruptEndsTheCheckerProgramToo",
             .script = "sleep 30 & echo $! >>\"$PIDS\"; wait",
             .exitCode = 255,
             .interruptAfterMs = 300},
        // SIGTERM, as a driver stops its jobs: the checker ends by it, as it
        // would have, after ending the jury's program.
        Case{.name = "TerminationEndsTheCheckerProgramToo",
             .script = "sleep 30 & echo $! >>\"$PIDS\"; wait",
             .interruptAfterMs = 300,
             .interruptSignal = SIGTERM,
             .endSignal = SIGTERM}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Kattis, External,
    ::testing::Values(
        // input, answer, a fresh feedback directory (removed afterwards, see
        // above) and the validator flags; the output on stdin.
        Case{
            .name = "ArgumentsStdinAndFlags",
            .kind = Kind::kKattis,
            .script = "[ \"$(cat \"$1\")\" = IN ] && [ \"$(cat \"$2\")\" = ANS ] &&\n"
                      "[ -d \"$3\" ] && [ -z \"$(ls -A \"$3\")\" ] && [ \"${3%/}/\" = \"$3\" ] &&\n"
                      "[ \"$(cat)\" = OUT ] && [ \"$4 $5 $#\" = 'case_sensitive "
                      "space_change_sensitive 5' ] &&\n"
                      "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] || exit 1\n"
                      "echo fine >\"$3/judgemessage.txt\"; exit 42",
            .settings = "    validator_flags: case_sensitive space_change_sensitive\n",
            .message = "HELYES",
            .result = 1},
        Case{.name = "RejectedWithJudgeMessage",
             .kind = Kind::kKattis,
             .script = "printf 'expected 5, got 6\\nline two\\n' >\"$3/judgemessage.txt\"; exit 43",
             .message = kWrong + "expected 5, got 6"},
        Case{.name = "RejectedLongJudgeMessage",
             .kind = Kind::kKattis,
             .script = "printf '" + kLong + "' >\"$3/judgemessage.txt\"; exit 43",
             .message = kWrong + kLong.substr(0, 74)},
        Case{.name = "RejectedWithoutMessage",
             .kind = Kind::kKattis,
             .script = "echo 'on stderr only' >&2; exit 43",
             .message = "HIBA: Elutas\xEDtott output"},
        Case{.name = "ExitZeroIsAJuryFault",
             .kind = Kind::kKattis,
             .script = "exit 0",
             .message = "TEST ERROR: Checker exit code 0",
             .screen = kFaultLine + " ended with an exit code it may not use: 0\r\n"},
        Case{.name = "ExitOneIsAJuryFault",
             .kind = Kind::kKattis,
             .script = "echo 'bad answer file' >\"$3/judgemessage.txt\"; exit 1",
             .message = "TEST ERROR: Checker exit code 1",
             .screen = kFaultLine + " ended with an exit code it may not use: 1\r\n"},
        Case{.name = "CrashBySignal",
             .kind = Kind::kKattis,
             .script = "kill -ABRT $$",
             .message = "TEST ERROR: Checker killed by signal 6",
             .screen = kFaultLine + " was killed by signal 6 (Aborted)\r\n"}),
    CaseName);

// A settings fault at start-up: a line, exit code 1 and no grade file.
INSTANTIATE_TEST_SUITE_P(
    Settings, External,
    ::testing::Values(Case{.name = "NotExecutable",
                           .script = "exit 0",
                           .exitCode = 1,
                           .executable = false,
                           .screenHas = "chk is not executable"},
                      Case{.name = "TwoCriteria",
                           .script = "exit 0",
                           .exitCode = 1,
                           .criteria = 2,
                           .screenHas = "SZIN"},
                      Case{.name = "AnotherKindOfCheck",
                           .script = "exit 0",
                           .exitCode = 1,
                           .check = "kattis chk",
                           .screenHas = "task SZIN has check kattis, not testlib"},
                      Case{.name = "NotInTheSettings",
                           .kind = Kind::kKattis,
                           .script = "exit 0",
                           .exitCode = 1,
                           .check = "",
                           .screenHas = "task SZIN has check placement, not kattis"}),
    CaseName);

}  // namespace
