// The runner, run for real on small contests with shell scripts as the
// contestants' programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "blackbox.h"
#include "common/runrecord.h"
#include "runner/runner_exit.h"
#include "runnerbox.h"

namespace {

namespace fs = std::filesystem;
using blackbox::ReadFile;
using blackbox::TempDir;
using blackbox::WriteFile;

const fs::path kRunner = RUNNER_PATH;

// The runner runs each program in its box; where none can be made, it
// refuses, and these cases cannot run.
#define SKIP_WITHOUT_BOX()                                                  \
  do {                                                                      \
    if (std::optional<std::string> why = blackbox::WhyNoRunnerBox(kRunner)) \
      GTEST_SKIP() << "the runner cannot set up a box here:\n" << *why;     \
  } while (0)

struct TimeRecord {
  int32_t ticks = 0;
  int32_t flag = 0;
};

std::optional<TimeRecord> ReadTimeFile(const fs::path& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes || bytes->size() != 8) return std::nullopt;
  auto word = [&](std::size_t at) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
      bits |= static_cast<uint32_t>(static_cast<unsigned char>((*bytes)[at + i])) << (8 * i);
    return static_cast<int32_t>(bits);
  };
  return TimeRecord{word(0), word(4)};
}

// A contest directory with one task of `tests` test cases, test input t
// holding the line "t".
void WriteContest(const fs::path& dir, const std::string& task, const std::string& limit,
                  int tests) {
  std::string points;
  for (int t = 1; t <= tests; ++t) points += "1 ";
  WriteFile(dir / "verseny.dat", "1\r\n" + task + "\r\n" + limit + "\r\n" + std::to_string(tests) +
                                     "\r\n1\r\n" + points + "\r\n");
  const std::string suffixes = "123456789abcdefghijk";
  for (int t = 1; t <= tests; ++t)
    WriteFile(dir / (task + ".be" + suffixes[static_cast<std::size_t>(t - 1)]),
              std::to_string(t) + "\r\n");
}

void WriteProgram(const fs::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
}

struct Fixture {
  TempDir tmp;
  fs::path contest = tmp / "contest";
  fs::path contestant = tmp / "contestant";
  Fixture() {
    fs::create_directories(contest);
    fs::create_directories(contestant);
  }
  blackbox::RunResult Run(std::vector<std::string> args) {
    return blackbox::Run(kRunner, {.cwd = tmp.path(), .args = std::move(args)});
  }
};

// Ordinary solutions of each kind, each reading "2 3" and writing the sum,
// work in the box as they would on the machine: the interpreters under
// /usr, reached through /etc/alternatives where Debian puts them, and a
// C++ program linked with the shared libraries.
TEST(Runner, OrdinaryProgramsOfEachKindRunInTheBox) {
  SKIP_WITHOUT_BOX();
  struct Case {
    const char* name;
    const char* needs;  // skipped where the machine lacks it
    std::string program;
    std::string want;
  };
  const Case cases[] = {
      {"sh", "/bin/sh", "#!/bin/sh\nread a b\necho $((a + b))\n", "5\r\n"},
      {"bash", "/bin/bash", "#!/bin/bash\nread -r a b\necho $((a + b))\n", "5\r\n"},
      {"awk", "/usr/bin/awk", "#!/usr/bin/awk -f\n{ print $1 + $2 }\n", "5\r\n"},
      {"sed", "/bin/sed", "#!/bin/sed -f\ns/^2 3$/5/\n", "5\r\n"},
      {"perl", "/usr/bin/perl",
       "#!/usr/bin/perl\nmy ($a, $b) = split ' ', <STDIN>;\nprint $a + $b, \"\\n\";\n", "5\r\n"},
      {"python3", "/usr/bin/python3",
       "#!/usr/bin/python3\na, b = map(int, input().split())\nprint(a + b)\n", "5\r\n"},
      // The box user has a name, as a program asking for it expects.
      {"the user's name", "/usr/bin/id", "#!/bin/sh\nid -un\n", "box\r\n"},
  };
  for (const Case& c : cases) {
    if (access(c.needs, X_OK) != 0) {
      std::printf("skipped: %s (no %s here)\n", c.name, c.needs);
      continue;
    }
    Fixture f;
    WriteContest(f.contest, "PELDA", "5", 1);
    WriteFile(f.contest / "PELDA.be1", "2 3\n");
    WriteFile(f.contestant / "PELDA.exe", c.program);
    chmod((f.contestant / "PELDA.exe").c_str(), 0755);
    blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki1").value_or("<none>"), c.want)
        << c.name << "\n"
        << ReadFile(f.contestant / "PELDA.run").value_or("");
  }
  // A C++ program linked with libstdc++ at run time.
  if (access("/usr/bin/g++", X_OK) != 0) {
    std::printf("skipped: C++ (no /usr/bin/g++ here)\n");
    return;
  }
  Fixture f;
  WriteContest(f.contest, "PELDA", "5", 1);
  WriteFile(f.contest / "PELDA.be1", "2 3\n");
  WriteFile(f.tmp / "sum.cpp",
            "#include <iostream>\nint main() { int a, b; std::cin >> a >> b; std::cout << a + b << "
            "std::endl; }\n");
  blackbox::RunResult built = blackbox::Run(
      "/usr/bin/g++",
      {.cwd = f.tmp.path(), .args = {"-O2", "-o", "contestant/PELDA.exe", "sum.cpp"}});
  ASSERT_EQ(built.exitCode, 0) << built.out;
  blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki1").value_or("<none>"), "5\r\n")
      << ReadFile(f.contestant / "PELDA.run").value_or("");
}

// Only a run that ended well and wrote something leaves its output: any
// other is judged by how it ended (the checker finds no output), whatever
// it printed first, unless an option says otherwise.
TEST(Runner, RecordsEachKindOfRun) {
  SKIP_WITHOUT_BOX();
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> options;
    std::optional<std::string> wantOutput;  // none: no output file left
    int32_t wantFlag;
    const char* wantStatus = nullptr;   // the run record's, where given
    const char* wantMessage = nullptr;  // and its message
  };
  const Case cases[] = {
      {"succeeds, lone LF becomes CR LF",
       "printf 'a\\nb\\r\\nc\\r'; printf '\\nd'",
       {},
       "a\r\nb\r\nc\r\nd",
       0},
      {"raw keeps the bytes", "printf 'a\\nb\\r\\nc'", {"--raw"}, "a\nb\r\nc", 0},
      {"writes nothing", "exit 0", {}, none, 0, "OK"},
      {"an empty answer, where the task takes one", "exit 0", {"--empty-output=answer"}, "", 0},
      {"an empty answer's task still leaves none for a crash",
       "exit 3",
       {"--empty-output=answer"},
       none,
       -1,
       "RE"},
      {"reads the test input; its directory is an empty scratch",
       "cat; ls -A; cat marker 2>/dev/null; exit 0",
       {},
       "1\r\n",
       0},
      {"without the box: in its own directory, as before",
       "cat; cat marker",
       {"--no-sandbox"},
       "1\r\nhere\r\n",
       0},
      {"crashes after some output", "echo before; kill -SEGV $$", {}, none, -1, "SG"},
      {"exits non-zero after the right answer",
       "echo x; exit 3",
       {},
       none,
       -1,
       "RE",
       "exit code 3"},
      {"the old rule keeps a crash's output", "echo x; exit 3", {"--keep-output"}, "x\r\n", -1},
      {"the old rule keeps an empty output", "exit 0", {"--keep-output"}, "", 0},
      {"output past the bound leaves none", "yes", {"--max-output=1001"}, none, -1, "OL"},
      {"the old rule keeps it, cut at the bound",
       "yes",
       {"--max-output=1001", "--keep-output"},
       [] {
         std::string s;
         for (int i = 0; i < 333; ++i) s += "y\r\n";
         return s + "y\r";
       }(),
       -1},
      // The bound counts the bytes stored: an output of exactly that many is
      // whole, one more (here the CR that LF gains) is over it.
      {"output of exactly the bound is kept whole",
       "head -c 1000 /dev/zero | tr '\\0' x",
       {"--max-output=1000"},
       std::string(1000, 'x'),
       0,
       "OK"},
      {"one byte past the bound once LF is CR LF is over",
       "head -c 999 /dev/zero | tr '\\0' x; echo",
       {"--max-output=1000"},
       none,
       -1,
       "OL",
       "output over 1000 bytes once LF became CR LF, cut (the program ended by itself)"},
      // The output is read back from its file 64 KiB at a time: the CR ends
      // the first read, the LF begins the next, and stays the CR's.
      {"a CR LF split by the read-back chunks is not doubled",
       "head -c 65535 /dev/zero | tr '\\0' x; printf '\\r\\n'",
       {},
       std::string(65535, 'x') + "\r\n",
       0},
      // Standard output is a pipe: a file past the size bound is the box's
      // own, and its signal the program's.
      {"a file of the box past the size bound is no output limit",
       "exec head -c 70000000 /dev/zero > /dev/shm/big",
       {},
       none,
       -1,
       "SG",
       "ended by signal 25 (File size limit exceeded)"},
      {"a child holding the output does not hold the runner",
       "sleep 30 & echo done",
       {},
       "done\r\n",
       0},
  };
  for (const Case& c : cases) {
    Fixture f;
    WriteContest(f.contest, "PELDA", "2", 1);
    WriteProgram(f.contestant / "PELDA.exe", c.body);
    WriteFile(f.contestant / "marker", "here\n");
    std::vector<std::string> args = c.options;
    for (const char* a : {"contest", "PELDA", "contestant"}) args.emplace_back(a);
    const auto began = std::chrono::steady_clock::now();
    blackbox::RunResult r = f.Run(args);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out;
    // Far less than the 30 s of the child left behind, however loaded the machine.
    EXPECT_LT(took, std::chrono::seconds(20)) << c.name;
    std::optional<std::string> out = ReadFile(f.contestant / "PELDA.ki1");
    EXPECT_EQ(out.has_value(), c.wantOutput.has_value()) << c.name;
    if (out && c.wantOutput) {
      EXPECT_EQ(blackbox::Escape(*out), blackbox::Escape(*c.wantOutput)) << c.name;
    }
    std::optional<TimeRecord> time = ReadTimeFile(f.contestant / "PELDA.st1");
    ASSERT_TRUE(time) << c.name;
    EXPECT_EQ(time->flag, c.wantFlag) << c.name;
    if (c.wantStatus) {
      const std::string record = ReadFile(f.contestant / "PELDA.run").value_or("");
      EXPECT_NE(record.find(std::string("\"status\": \"") + c.wantStatus + "\""), std::string::npos)
          << c.name << "\n"
          << record;
      if (c.wantMessage) {
        EXPECT_NE(record.find(std::string("\"message\": \"") + c.wantMessage + "\""),
                  std::string::npos)
            << c.name << "\n"
            << record;
      }
    }
    EXPECT_GE(time->ticks, 0) << c.name;
    EXPECT_LE(time->ticks, 18) << c.name;  // well under a second
  }
}

TEST(Runner, KillsAProgramPastTheLimitAndRecordsMoreThanTheLimit) {
  SKIP_WITHOUT_BOX();
  for (const char* body : {"while :; do :; done", "sleep 30"}) {
    Fixture f;
    WriteContest(f.contest, "PELDA", "0.25", 1);  // 4.55 ticks
    WriteProgram(f.contestant / "PELDA.exe", std::string("echo started; ") + body);
    const auto began = std::chrono::steady_clock::now();
    blackbox::RunResult r = f.Run({"--grace-ms=100", "contest", "PELDA", "contestant"});
    // Killed long before the 30 s of sleep, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20)) << body;
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::optional<TimeRecord> time = ReadTimeFile(f.contestant / "PELDA.st1");
    ASSERT_TRUE(time) << body;
    EXPECT_EQ(time->flag, -1) << body;
    // 0.35 s or a little more: 6 ticks or more, above the limit of 4.55.
    EXPECT_GE(time->ticks, 6) << body;
    EXPECT_LE(time->ticks, 18) << body;
    // Judged by its time: no output is left.
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki1")) << body;
  }
}

TEST(Runner, NamesFilesBySuffixAndByTheNameInTheContestFile) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "pelda", "1", 11);
  WriteProgram(f.contestant / "pelda.exe", "cat");
  blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadFile(f.contestant / "pelda.ki9"), "9\r\n");
  EXPECT_EQ(ReadFile(f.contestant / "pelda.kia"), "10\r\n");
  EXPECT_EQ(ReadFile(f.contestant / "pelda.kib"), "11\r\n");
  EXPECT_TRUE(ReadTimeFile(f.contestant / "pelda.stb"));
  // Nothing else is left behind: no temporary files.
  int files = 0;
  for (const auto& e : fs::directory_iterator(f.contestant)) {
    (void)e;
    ++files;
  }
  // The program, outputs and time files, the record and standard error.
  EXPECT_EQ(files, 1 + 2 * 11 + 2);
}

TEST(Runner, ReplacesAnEarlierRunWhole) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 2);
  for (const char* name : {"PELDA.ki1", "PELDA.ki2", "PELDA.err"})
    WriteFile(f.contestant / name, std::string(5000, 'o'));
  WriteFile(f.contestant / "PELDA.st1", "12345678");
  // Test case 2 crashes: the earlier output must not be graded as its.
  WriteProgram(f.contestant / "PELDA.exe", "read t; case $t in 2*) exit 3;; esac; echo new");
  EXPECT_EQ(f.Run({"contest", "PELDA", "contestant"}).exitCode, 0);
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki1"), "new\r\n");
  EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki2"));
  ASSERT_TRUE(ReadTimeFile(f.contestant / "PELDA.st1"));
  EXPECT_EQ(ReadTimeFile(f.contestant / "PELDA.st1")->flag, 0);
  EXPECT_EQ(ReadTimeFile(f.contestant / "PELDA.st2")->flag, -1);
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.err").value_or("").find("ooo"), std::string::npos);
}

// Standard error is kept for the jury, the first 64 KiB of each test case
// with the rest counted, in a file of the runner's that the next test
// case's program cannot reach (its path is that program's test input).
TEST(Runner, KeepsTheStartOfStandardErrorOutOfTheNextTestCasesReach) {
  SKIP_WITHOUT_BOX();
  for (bool box : {true, false}) {
    Fixture f;
    WriteContest(f.contest, "PELDA", "5", 2);
    const fs::path kept = f.contestant / "PELDA.err";
    WriteFile(f.contest / "PELDA.be2", kept.string() + "\n");
    WriteProgram(
        f.contestant / "PELDA.exe",
        "read t; case $t in 1*) echo secret-of-one >&2;"
        " head -c 70000 /dev/zero | tr '\\0' e >&2; exit 3;; esac;"
        " cat \"$t\" 2>/dev/null; [ -d /prog ] && cat /box/* /tmp/* /dev/shm/* 2>/dev/null;"
        " echo done");
    std::vector<std::string> args = {"contest", "PELDA", "contestant"};
    if (!box) args.insert(args.begin(), "--no-sandbox");
    blackbox::RunResult r = f.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const tools::StderrRecords sr = tools::ReadStderrRecords(kept, 2);
    EXPECT_EQ(sr.problems, std::vector<std::string>{}) << box;
    ASSERT_EQ(sr.byTest.size(), 2u) << box;
    ASSERT_TRUE(sr.byTest[0] && sr.byTest[1]) << box;
    EXPECT_EQ(sr.byTest[0]->bytes, 14 + 70'000) << box;
    EXPECT_EQ(sr.byTest[0]->text.size(), 65'536u) << box;
    EXPECT_EQ(sr.byTest[0]->text.rfind("secret-of-one\neee", 0), 0u) << box;
    // Without the box the file is in reach, which shows the probe would see it.
    const std::string next = ReadFile(f.contestant / "PELDA.ki2").value_or("");
    EXPECT_EQ(next.find("secret-of-one") != std::string::npos, !box) << next.substr(0, 200);
    EXPECT_EQ(next.ends_with("done\r\n"), true) << box;
  }
}

TEST(Runner, RefusesWhatItCannotRunSafely) {
  struct Case {
    const char* name;
    std::string contestFile;
    std::vector<std::string> args;
    int wantExit;
  };
  const std::string good = "1\r\nPELDA\r\n1\r\n1\r\n1\r\n1\r\n";
  constexpr int kUsage = tools::kRunnerUsage;
  const Case cases[] = {
      {"no arguments", good, {}, kUsage},
      {"unknown option", good, {"--sandbox", "contest", "PELDA", "contestant"}, kUsage},
      {"grace below 50 ms", good, {"--grace-ms=10", "contest", "PELDA", "contestant"}, kUsage},
      {"slash in the task argument", good, {"contest", "../PELDA", "contestant"}, kUsage},
      {"dots in the task name",
       "1\r\n..\r\n1\r\n1\r\n1\r\n1\r\n",
       {"contest", "..", "contestant"},
       kUsage},
      {"unknown task", good, {"contest", "OTHER", "contestant"}, kUsage},
      {"lines end in LF alone",
       "1\nPELDA\n1\n1\n1\n1\n",
       {"contest", "PELDA", "contestant"},
       kUsage},
      {"time limit no number",
       "1\r\nPELDA\r\n1,5\r\n1\r\n1\r\n1\r\n",
       {"contest", "PELDA", "contestant"},
       kUsage},
      {"21 test cases",
       "1\r\nPELDA\r\n1\r\n21\r\n0\r\n",
       {"contest", "PELDA", "contestant"},
       kUsage},
      {"no program", good, {"contest", "PELDA", "contestant"}, tools::kRunnerNoProgram},
  };
  for (const Case& c : cases) {
    Fixture f;
    WriteFile(f.contest / "verseny.dat", c.contestFile);
    WriteFile(f.contest / "PELDA.be1", "1\r\n");
    if (std::string(c.name) != "no program") WriteProgram(f.contestant / "PELDA.exe", "exit 0");
    WriteProgram(f.contestant / "...exe", "exit 0");
    blackbox::RunResult r = f.Run(c.args);
    EXPECT_EQ(r.exitCode, c.wantExit) << c.name << "\n" << r.out;
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.st1")) << c.name;
    EXPECT_FALSE(fs::exists(f.contestant / "...st1")) << c.name;
  }
}

// Bad use is 2, as for every tool, and `--exit-codes` lists the table the
// callers go by.
TEST(Runner, ExitCodesAreTheTable) {
  Fixture f;
  EXPECT_EQ(f.Run({}).exitCode, 2);
  std::string table;
  for (const tools::RunnerExitCode& e : tools::kRunnerExitCodes)
    table += std::string(e.name) + " " + std::to_string(e.code) + "\n";
  const blackbox::RunResult r = f.Run({"--exit-codes"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, table);
}

// The runner's standard error joined to its standard output.
blackbox::RunResult RunJoined(Fixture& f, std::vector<std::string> args,
                              blackbox::RunOptions extra = {}) {
  extra.cwd = f.tmp.path();
  extra.args = {"-c", "exec \"$0\" \"$@\" 2>&1", kRunner.string()};
  extra.args.insert(extra.args.end(), args.begin(), args.end());
  return blackbox::Run("/bin/sh", extra);
}

TEST(Runner, RunsEachBoxAsAUserOfTheBoxConfigurationGiven) {
  if (geteuid() != 0)
    GTEST_SKIP() << "not root: only as root does the runner start each box as a user of the "
                    "configured range (CI runs as root)";
  SKIP_WITHOUT_BOX();
  // Far from the default range, 60000..60999, which other runners may use meanwhile.
  constexpr unsigned kFirst = 64200;
  constexpr unsigned kBoxes = 8;
  for (const char* how : {"--box-config", "GRADING_BOX_CONFIG"}) {
    Fixture f;
    WriteContest(f.contest, "PELDA", "1", 1);
    WriteProgram(f.contestant / "PELDA.exe", "id -u; id -g; id -G");
    const fs::path locks = f.tmp / "locks";  // made by the runner
    const fs::path config = f.tmp / "box.conf";
    WriteFile(config, "# a test's own boxes\nfirst_uid = " + std::to_string(kFirst) + "\nboxes = " +
                          std::to_string(kBoxes) + "\nlock_dir = " + locks.string() + "\n");
    const bool byOption = std::string(how) == "--box-config";
    blackbox::RunOptions extra;
    if (!byOption) extra.env = {{"GRADING_BOX_CONFIG", config.string()}};
    std::vector<std::string> args = {"contest", "PELDA", "contestant"};
    if (byOption) args.insert(args.begin(), "--box-config=" + config.string());
    blackbox::RunResult r = RunJoined(f, args, extra);
    ASSERT_EQ(r.exitCode, 0) << how << "\n" << r.out;
    const std::string out = ReadFile(f.contestant / "PELDA.ki1").value_or("");
    const unsigned uid = static_cast<unsigned>(std::strtoul(out.c_str(), nullptr, 10));
    ASSERT_GE(uid, kFirst) << how << ": " << out;
    ASSERT_LT(uid, kFirst + kBoxes) << how << ": " << out;
    // Its group of the same number, and no other.
    const std::string id = std::to_string(uid);
    EXPECT_EQ(out, id + "\r\n" + id + "\r\n" + id + "\r\n") << how;
    EXPECT_TRUE(fs::exists(locks / ("box-" + std::to_string(uid - kFirst) + ".lock"))) << how;
  }
}

// The trial box that tells whether boxes can be made here is made once per
// boot and bwrap, not once per runner call: the second call runs bwrap only
// for its test case; another bwrap is tried anew.
TEST(Runner, TriesTheBoxOncePerBootAndBwrap) {
  if (geteuid() != 0)
    GTEST_SKIP() << "not root: only as root does the runner keep the trial's mark (in its lock "
                    "directory)";
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 1);
  WriteProgram(f.contestant / "PELDA.exe", "echo 1");
  const fs::path config = f.tmp / "box.conf";
  WriteFile(config,
            "first_uid = 64300\nboxes = 8\nlock_dir = " + (f.tmp / "locks").string() + "\n");
  // bwraps that count their calls (as the box user, who must reach the count).
  fs::permissions(f.tmp.path(), fs::perms::all);
  const fs::path calls = f.tmp / "calls";
  WriteFile(calls, "");
  fs::permissions(calls, fs::perms::all);
  for (const char* name : {"bwrap1", "bwrap2"})
    WriteProgram(f.tmp / name, "echo x >> " + calls.string() + "; exec /usr/bin/bwrap \"$@\"");
  auto callsOf = [&](const char* bwrap) {
    WriteFile(calls, "");
    blackbox::RunResult r = f.Run({"--box-config=" + config.string(),
                                   std::string("--bwrap=") + (f.tmp / bwrap).string(), "contest",
                                   "PELDA", "contestant"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return ReadFile(calls).value_or("").size() / 2;
  };
  EXPECT_EQ(callsOf("bwrap1"), 2u);  // the trial and the test case
  EXPECT_EQ(callsOf("bwrap1"), 1u);
  EXPECT_EQ(callsOf("bwrap2"), 2u);
}

TEST(Runner, ABoxConfigurationItCannotUseIsBadUseNamingFileLineAndKey) {
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 1);
  WriteProgram(f.contestant / "PELDA.exe", "exit 0");
  const std::vector<std::string> task = {"contest", "PELDA", "contestant"};
  // The runner's exit code for bad use, whatever its number.
  const int badUse = RunJoined(f, {"--no-such-option", "contest", "PELDA", "contestant"}).exitCode;
  ASSERT_NE(badUse, 0);
  const fs::path bad = f.tmp / "bad.conf";
  WriteFile(bad, "first_uid = 64200\nboxes = many\n");
  const std::string missing = (f.tmp / "missing.conf").string();
  const std::string badValue =
      "runner: " + bad.string() + ": line 2: boxes: \"many\" is not a number of boxes";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::string> variable;
    std::string wantMessage;
  };
  const Case cases[] = {
      {"a bad value, by option", {"--box-config=" + bad.string()}, std::nullopt, badValue},
      {"a bad value, by the variable", {}, bad.string(), badValue},
      {"a missing file, by option",
       {"--box-config", missing},
       std::nullopt,
       "runner: cannot read the box configuration " + missing},
      {"a missing file, by the variable",
       {},
       missing,
       "runner: cannot read the box configuration " + missing},
      {"the option before the variable", {"--box-config=" + bad.string()}, missing, badValue},
  };
  for (const Case& c : cases) {
    blackbox::RunOptions extra;
    if (c.variable) extra.env = {{"GRADING_BOX_CONFIG", *c.variable}};
    std::vector<std::string> args = c.options;
    args.insert(args.end(), task.begin(), task.end());
    blackbox::RunResult r = RunJoined(f, args, extra);
    EXPECT_EQ(r.exitCode, badUse) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.wantMessage), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki1")) << c.name;
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.run")) << c.name;
  }
}

// Each numeric option at its lowest allowed value is taken, one below is
// bad use. Without the box: what is tested is the option parser, not whether
// a box of 4 MiB or one process can run a program.
TEST(Runner, TakesEachNumericOptionAtItsLowestAndRefusesOneBelow) {
  struct Case {
    const char* option;
    const char* lowest;
    const char* below;
  };
  const Case cases[] = {
      {"--cpu-ms", "1", "0"},
      {"--wall-ms", "1", "0"},
      {"--grace-ms", "50", "49"},
      {"--max-output", "0", "-1"},
      {"--memory", "4194304", "4194303"},
      {"--processes", "1", "0"},
      {"--scratch", "4096", "4095"},
      {"--open-files", "16", "15"},
  };
  for (const Case& c : cases) {
    for (const char* value : {c.lowest, c.below}) {
      const std::string option = std::string(c.option) + "=" + value;
      Fixture f;
      WriteContest(f.contest, "PELDA", "1", 1);
      WriteProgram(f.contestant / "PELDA.exe", "exit 0");
      blackbox::RunResult r = blackbox::Run(
          "/bin/sh", {.cwd = f.tmp.path(),
                      .args = {"-c", "exec \"$0\" \"$@\" 2>&1", kRunner.string(), "--no-sandbox",
                               option, "contest", "PELDA", "contestant"}});
      const bool refused =
          r.out == "grading run: " + std::string(c.option) +
                       " has a value out of its range or not a number (see grading run --help)\n";
      if (value == c.lowest) {
        EXPECT_EQ(r.exitCode, 0) << option << "\n" << r.out;
        EXPECT_FALSE(refused) << option << "\n" << r.out;
        EXPECT_TRUE(fs::exists(f.contestant / "PELDA.run")) << option;
      } else {
        EXPECT_EQ(r.exitCode, tools::kRunnerUsage) << option << "\n" << r.out;
        EXPECT_TRUE(refused) << option << "\n" << r.out;
        EXPECT_FALSE(fs::exists(f.contestant / "PELDA.run")) << option;
      }
    }
  }
}

TEST(Runner, MissingTestInputSkipsOnlyThatTestCaseAndLeavesNoTimeFile) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 3);
  fs::remove(f.contest / "PELDA.be2");
  WriteFile(f.contestant / "PELDA.st2", std::string(8, '\0'));  // from an earlier run
  WriteProgram(f.contestant / "PELDA.exe", "cat");
  blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, tools::kRunnerNotRecorded) << r.out;
  EXPECT_TRUE(ReadTimeFile(f.contestant / "PELDA.st1"));
  EXPECT_FALSE(fs::exists(f.contestant / "PELDA.st2"));
  EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki2"));
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki3"), "3\r\n");
}

TEST(Runner, ProgramThatCannotStartIsAFailedRun) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 1);
  WriteFile(f.contestant / "PELDA.exe", "not a program");  // no execute right
  blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki1"));
  ASSERT_TRUE(ReadTimeFile(f.contestant / "PELDA.st1"));
  EXPECT_EQ(ReadTimeFile(f.contestant / "PELDA.st1")->flag, -1);
}

}  // namespace

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

TEST(Runner, WritesOneRecordLinePerTestCase) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 4);
  fs::remove(f.contest / "PELDA.be4");
  WriteFile(f.contestant / "PELDA.run", "an earlier run's record\n");
  // Test case 1 succeeds, 2 exits 3, 3 crashes; 4 has no test input.
  WriteProgram(f.contestant / "PELDA.exe",
               "read t; case $t in 2*) exit 3;; 3*) kill -SEGV $$;; esac; echo ok");
  blackbox::RunResult r = f.Run({"contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, tools::kRunnerNotRecorded) << r.out;
  std::optional<std::string> record = ReadFile(f.contestant / "PELDA.run");
  ASSERT_TRUE(record);
  const std::vector<std::string> lines = Lines(*record);
  ASSERT_EQ(lines.size(), 4u) << *record;
  const char* want[][4] = {
      {"\"test\": 1, \"suffix\": \"1\", \"status\": \"OK\", \"exitcode\": 0, \"signal\": null",
       "\"output_bytes\": 4", "\"run_flag\": 0", "\"message\": \"\""},
      {"\"status\": \"RE\", \"exitcode\": 3, \"signal\": null", "\"output_bytes\": 0",
       "\"run_flag\": -1", "\"message\": \"exit code 3\""},
      {"\"status\": \"SG\", \"exitcode\": null, \"signal\": 11", "\"output_bytes\": 0",
       "\"run_flag\": -1", "\"sandbox\": true"},
      {"\"test\": 4, \"suffix\": \"4\", \"status\": \"XX\"", "\"ticks\": null", "\"run_flag\": -1",
       "PELDA.be4"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].front(), '{');
    EXPECT_EQ(lines[i].back(), '}');
    for (const char* part : want[i]) EXPECT_NE(lines[i].find(part), std::string::npos) << lines[i];
  }
  EXPECT_NE(r.out.find("PELDA test 4: XX"), std::string::npos) << r.out;
}

// A driver that stops reading the progress lines does not end the runner
// between a test case and its record.
TEST(Runner, AReaderThatHasGoneEndsNoRun) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 3);
  WriteProgram(f.contestant / "PELDA.exe", "cat");
  // The stamp flushes the runner's lines before each test case.
  blackbox::RunResult r = blackbox::Run(
      "/bin/sh", {.cwd = f.tmp.path(),
                  .args = {"-c", "\"$0\" \"$@\" | true; sleep 1", kRunner.string(), "--stamp",
                           "/bin/true", "contest", "PELDA", "contestant"}});
  EXPECT_EQ(Lines(ReadFile(f.contestant / "PELDA.run").value_or("")).size(), 3u) << r.out;
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki3"), "3\r\n");
}

TEST(Runner, RunsTheStampBeforeEachTestCase) {
  SKIP_WITHOUT_BOX();
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 2);
  WriteProgram(f.contestant / "PELDA.exe", "cat");
  const fs::path stamp = f.tmp / "stamp";
  WriteProgram(stamp, "echo \"stamp $*\"");
  blackbox::RunResult r = f.Run({"--stamp", stamp.string(), "contest", "PELDA", "contestant"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "stamp - 1");
  EXPECT_EQ(lines[1].rfind("PELDA test 1: OK", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "stamp - 2");
  EXPECT_EQ(lines[3].rfind("PELDA test 2: OK", 0), 0u) << lines[3];
}

// The call's files are made durable at its end: one that is gone by then
// (the stamp removes test case 1's time file) makes the call not recorded,
// never a success.
TEST(Runner, AFileGoneBeforeItIsOnDiskFailsTheCall) {
  Fixture f;
  WriteContest(f.contest, "PELDA", "1", 2);
  WriteProgram(f.contestant / "PELDA.exe", "cat");
  const fs::path stamp = f.tmp / "stamp";
  WriteProgram(stamp, "[ \"$2\" = 2 ] && rm contestant/PELDA.st1; true");
  blackbox::RunResult r = blackbox::Run(
      "/bin/sh", {.cwd = f.tmp.path(),
                  .args = {"-c", "exec \"$0\" \"$@\" 2>&1", kRunner.string(), "--no-sandbox",
                           "--stamp", stamp.string(), "contest", "PELDA", "contestant"}});
  EXPECT_EQ(r.exitCode, tools::kRunnerNotRecorded) << r.out;
  EXPECT_NE(
      r.out.find("runner: cannot write out contestant/PELDA.st1: No such file or directory\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(Lines(ReadFile(f.contestant / "PELDA.run").value_or("")).size(), 2u);
  EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki2"), "2\r\n");
}

}  // namespace
