// grade-all and grade-one on small contest directories: what they refuse,
// that names from files never reach a shell, stale results, parallel runs;
// and how grade-all and regrade stop when interrupted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Lines;

// One task of one test case and one criterion worth 3 points.
std::string Contest(const std::string& name) { return Lines({"1", name, "1", "1", "1", "3"}); }

// A placement input whose optimum is 7 (the one item on position 1), and the
// answer that earns it.
const std::string kInput = Lines({"5 1", "2 5 7"});
const std::string kReference = Lines({"7"});
const std::string kAnswer = Lines({"7", "1", "1 1"});
const std::string kTimeFile(8, '\0');
// The grade file of that answer.
const std::string kGraded = Lines({"  1", " 1.1 HELYES", "0 "});

struct Result {
  int exitCode;
  std::string out;  // standard output and standard error together
};

struct Split {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs a driver script through bash, its standard error going where
// `redirect` says. The arguments reach it as they are, through "$@".
blackbox::RunResult Script(const std::string& script, const std::string& redirect,
                           std::vector<std::string> args, const std::string& errFile = "") {
  std::vector<std::string> argv{"-c",
                                "exec \"$0\" \"$@\" " + redirect,
                                std::string(TOOLS_SRC) + "/" + script,
                                "--bin",
                                BIN_DIR,
                                "--tools",
                                TOOLS_DIR};
  argv.insert(argv.end(), args.begin(), args.end());
  return blackbox::Run("/bin/bash", {.args = argv, .env = {{"ERR_FILE", errFile}}});
}

// With standard error joined to standard output.
Result Drive(const std::string& script, std::vector<std::string> args) {
  blackbox::RunResult r = Script(script, "2>&1", std::move(args));
  return {r.exitCode, r.out};
}

// With standard output and standard error apart.
Split DriveApart(const std::string& script, std::vector<std::string> args) {
  blackbox::TempDir errDir;
  const std::string errFile = (errDir / "err").string();
  blackbox::RunResult r = Script(script, "2>\"$ERR_FILE\"", std::move(args), errFile);
  return {r.exitCode, r.out, blackbox::ReadFile(errFile).value_or("")};
}

// A contest directory holding one task's data, and contestants below it.
struct Contest1 {
  blackbox::TempDir dir;
  fs::path contest = dir / "contest";
  explicit Contest1(const std::string& task) {
    fs::create_directory(contest);
    blackbox::WriteFile(contest / "verseny.dat", Contest(task));
    blackbox::WriteFile(contest / (task + ".be1"), kInput);
    blackbox::WriteFile(contest / (task + ".ki1"), kReference);
  }
  fs::path Contestant(const std::string& name, const std::string& task) {
    fs::path d = dir / "entries" / name;
    fs::create_directories(d);
    blackbox::WriteFile(d / (task + ".exe"), "");
    blackbox::WriteFile(d / (task + ".ki1"), kAnswer);
    blackbox::WriteFile(d / (task + ".st1"), kTimeFile);
    return d;
  }
};

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// script(1) gives a command a terminal, as a jury's shell has one.
const char* const kNoScript = "no script(1) here to give the driver a terminal";
bool HaveScript() { return std::system("command -v script >/dev/null 2>&1") == 0; }

// Runs the shell command `command` on a terminal; `out` is all it showed there.
blackbox::RunResult OnTerminal(const std::string& command, Env env = {}) {
  return blackbox::Run("/usr/bin/script",
                       {.args = {"-qec", command, "/dev/null"}, .env = std::move(env)});
}

// Everything under `root`, as relative paths.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(e.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GradeAll, GradesAndInstalls) {
  Contest1 c("POLC");
  fs::path anna = c.Contestant("anna", "POLC");
  Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                 (c.dir / "screen").string(), c.contest.string(), anna.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(blackbox::ReadFile(anna / "POLC.grd"), kGraded);
  std::optional<std::string> report = blackbox::ReadFile(anna / "EREDMENY.TXT");
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("    POLC( 3)  3"), std::string::npos) << blackbox::Escape(*report);
  // The screen file holds the score table only, which the report begins with.
  std::optional<std::string> screen = blackbox::ReadFile(c.dir / "screen" / "anna.txt");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->substr(0, 30), report->substr(0, 30));
}

// Task names that cannot be file stems are refused before anything is
// installed or graded, whichever check finds them first.
TEST(GradeAll, RefusesUnsafeTaskNames) {
  for (const std::string& name :
       std::vector<std::string>{"", "a/b", "..", "x..y", std::string("a\0b", 3), "../up"}) {
    SCOPED_TRACE(blackbox::Escape(name));
    Contest1 c("POLC");
    blackbox::WriteFile(c.contest / "verseny.dat", Contest(name));
    fs::path anna = c.Contestant("anna", "POLC");
    const std::vector<std::string> before = Tree(c.dir.path());
    Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                   (c.dir / "screen").string(), c.contest.string(), anna.string()});
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_EQ(Tree(c.dir.path()), before) << r.out;
  }
}

// The drivers take verseny.dat as the validator does: what it finds sound
// is graded, what it refuses is refused in its words.
blackbox::RunResult Validate(const fs::path& contestFile) {
  return blackbox::Run(TOOLS_DIR "/validator", {.args = {"contest", contestFile.string()}});
}

TEST(GradeAll, GradesTheCountsTheValidatorReads) {
  // Leading zeros make a count longer than nine digits; the checker reads it.
  for (const std::string& contest : {Lines({"0000000001", "POLC", "1", "1", "1", "3"}),
                                     Lines({"1", "POLC", "1", "1", "0000000002", "3", "4"})}) {
    SCOPED_TRACE(blackbox::Escape(contest));
    Contest1 c("POLC");
    blackbox::WriteFile(c.contest / "verseny.dat", contest);
    const fs::path anna = c.Contestant("anna", "POLC");
    const blackbox::RunResult v = Validate(c.contest / "verseny.dat");
    EXPECT_EQ(v.exitCode, 0) << v.out;
    Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                   (c.dir / "screen").string(), c.contest.string(), anna.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::exists(anna / "EREDMENY.TXT")) << r.out;
  }
}

TEST(GradeAll, RefusesTheDotTaskNameAsTheValidatorDoes) {
  const std::string why = "line 2: the task name \".\" names the directory itself";
  Contest1 c("POLC");
  blackbox::WriteFile(c.contest / "verseny.dat", Contest("."));
  const fs::path anna = c.Contestant("anna", "POLC");
  const blackbox::RunResult v = Validate(c.contest / "verseny.dat");
  EXPECT_EQ(v.exitCode, 1) << v.out;
  EXPECT_NE(v.out.find(why), std::string::npos) << v.out;
  const std::vector<std::string> before = Tree(c.dir.path());
  Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                 (c.dir / "screen").string(), c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
  EXPECT_EQ(Tree(c.dir.path()), before) << r.out;
}

// Jury files with lines that end in LF alone: refused, saying how to
// convert them; a test input only with --force.
TEST(GradeAll, RefusesLfOnlyJuryFiles) {
  struct Case {
    std::string file;
    std::string bytes;
  };
  for (const Case& k : {Case{"verseny.dat", "1\nPOLC\n1\n1\n1\n3\n"},
                        Case{"POLC.be1", "5 1\n2 5 7\n"}, Case{"POLC.ki1", "7\n"}}) {
    SCOPED_TRACE(k.file);
    Contest1 c("POLC");
    blackbox::WriteFile(c.contest / k.file, k.bytes);
    Result r = Drive("grade-all", {c.contest.string()});
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("unix2dos " + (c.contest / k.file).string()), std::string::npos) << r.out;
  }
  Contest1 c("POLC");
  blackbox::WriteFile(c.contest / "POLC.be1", "5 1\n2 5 7\n");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  fs::path anna = c.Contestant("anna", "POLC");
  Result r = Drive("grade-all", {"--force", "--screen", (c.dir / "screen").string(),
                                 c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(anna / "EREDMENY.TXT"));
}

// Names full of shell syntax are files like any other; nothing runs them.
TEST(GradeAll, NamesNeverReachAShell) {
  const std::string task = "$(touch T1);touch T2`touch T3`";
  Contest1 c(task);
  fs::path d = c.Contestant("x;touch C1 'q' $(touch C2)", task);
  Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                 (c.dir / "screen").string(), c.contest.string(), d.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(fs::exists(c.contest / task));
  EXPECT_TRUE(fs::exists(d / (task + ".grd")));
  EXPECT_TRUE(fs::exists(d / "EREDMENY.TXT"));
  for (const auto& e : fs::recursive_directory_iterator(c.dir.path())) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n != "T1" && n != "T2" && n != "T3" && n != "C1" && n != "C2") << e.path();
  }
}

// A name whose last four characters look like an extension is installed with
// ".exe" after it, so that the checker still finds its task; so no checker
// is ever installed over a jury file (all of whose names end so).
TEST(GradeAll, InstallNames) {
  for (const std::string task : {"AB.xyz", "verseny.dat"}) {
    SCOPED_TRACE(task);
    Contest1 c(task);
    const std::optional<std::string> contest = blackbox::ReadFile(c.contest / "verseny.dat");
    fs::path anna = c.Contestant("anna", task);
    Result r = Drive("grade-all", {"--install", std::string(BIN_DIR) + "/checker", "--screen",
                                   (c.dir / "screen").string(), c.contest.string(), anna.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::exists(c.contest / (task + ".exe")));
    EXPECT_EQ(blackbox::ReadFile(c.contest / "verseny.dat"), contest);
    EXPECT_EQ(blackbox::ReadFile(anna / (task + ".grd")), kGraded);
  }
}

// A checker that stops leaves no grade file or report of an earlier run to
// pass for this one's, and the contestant is named as not graded.
TEST(GradeOne, StaleResultsGo) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  fs::path anna = c.Contestant("anna", "POLC");
  blackbox::WriteFile(anna / "POLC.st1", std::string("\0\0\0", 3));
  blackbox::WriteFile(anna / "POLC.GRD", kGraded);
  blackbox::WriteFile(anna / "EREDMENY.TXT", "old report");
  Result r = Drive("grade-one",
                   {"--screen", (c.dir / "anna.txt").string(), c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_FALSE(fs::exists(anna / "POLC.GRD"));
  EXPECT_FALSE(fs::exists(anna / "EREDMENY.TXT"));
}

// A program's run-time stop is told in one line: which program, what the
// error means, at which step, and what to check; from the screen file or,
// without one, from the screen output, which still reaches standard output.
TEST(GradeOne, ExplainsAStop) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  blackbox::WriteFile(anna / "POLC.st1", std::string("\0\0\0", 3));
  Split r = DriveApart(
      "grade-one", {"--screen", (c.dir / "anna.txt").string(), c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("grade-one: anna: the checker of POLC stopped with run-time error 100 "
                       "(read past end) while reading a test case's time file: a time file "
                       "holds 8 bytes, as the runner writes it; in " +
                       anna.string() + " POLC.st1 (3 bytes) is shorter: "),
            std::string::npos)
      << r.err;

  // summary cannot create a report where a directory stands.
  blackbox::WriteFile(anna / "POLC.st1", kTimeFile);
  fs::create_directory(anna / "EREDMENY.TXT");
  r = DriveApart("grade-one", {c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err,
            "grade-one: anna: summary stopped with run-time error 005 (access denied) while "
            "creating EREDMENY.TXT: may EREDMENY.TXT be written in " +
                anna.string() + " (not a directory, not read-only)?\n");
  EXPECT_NE(r.out.find("Runtime error 005 at 0042:0001.\r\n"), std::string::npos) << r.out;
}

// Graded four at a time, every contestant's files are those of a run one at
// a time, and a failing contestant is named.
TEST(GradeAll, ParallelEqualsSerial) {
  auto grade = [](const std::string& jobs, std::vector<std::string>& files) {
    Contest1 c("POLC");
    blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
    std::vector<std::string> args{"-j", jobs, "--screen", (c.dir / "screen").string(),
                                  c.contest.string()};
    for (int i = 0; i < 10; ++i) {
      fs::path d = c.Contestant("c" + std::to_string(i), "POLC");
      if (i % 3 == 1) blackbox::WriteFile(d / "POLC.ki1", Lines({"6"}));
      if (i == 7) fs::remove(d / "POLC.exe");
      if (i == 9) blackbox::WriteFile(d / "POLC.st1", "short");
      args.push_back(d.string());
    }
    Result r = Drive("grade-all", args);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("not graded in full (1):\n  c9: the checker of POLC "), std::string::npos)
        << r.out;
    for (int i = 0; i < 10; ++i) {
      const fs::path d = c.dir / "entries" / ("c" + std::to_string(i));
      for (const char* f : {"POLC.grd", "EREDMENY.TXT"})
        files.push_back(blackbox::ReadFile(d / f).value_or("(none)"));
      files.push_back(blackbox::ReadFile(c.dir / "screen" / ("c" + std::to_string(i) + ".txt"))
                          .value_or("(none)"));
    }
  };
  std::vector<std::string> serial, parallel;
  grade("1", serial);
  grade("4", parallel);
  EXPECT_EQ(serial, parallel);
  EXPECT_NE(serial[3], serial[0]);  // c1's wrong total shows
}

// With --run the contestant's program is run first, through the runner,
// with a progress line per test case.
TEST(GradeOne, RunsThePrograms) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  fs::path anna = c.Contestant("anna", "POLC");
  fs::remove(anna / "POLC.ki1");
  fs::remove(anna / "POLC.st1");
  blackbox::WriteFile(anna / "POLC.exe", "#!/bin/sh\nprintf '7\\n1\\n1 1\\n'\n");
  fs::permissions(anna / "POLC.exe", fs::perms::owner_all);
  const Split r = DriveApart("grade-one", {"--run", "--screen", (c.dir / "anna.txt").string(),
                                           c.contest.string(), anna.string()});
  if (r.exitCode == 1 && r.err.find("can set up no box") != std::string::npos)
    GTEST_SKIP() << "the runner cannot set up its sandbox here:\n" << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The driver's line names the contestant; stamp's names the test case.
  const std::string stamp = "anna: POLC\n                     1. tesztesetre. (Id\x8b= ";
  EXPECT_EQ(r.out.substr(0, stamp.size()), stamp) << blackbox::Escape(r.out);
  EXPECT_NE(r.out.find(")...\r\nPOLC test 1: OK, "), std::string::npos) << blackbox::Escape(r.out);
  EXPECT_EQ(blackbox::ReadFile(anna / "POLC.ki1"), kAnswer);
  // The time is measured, so it may reach a tick or more on a loaded
  // machine; everything before it is exact.
  const std::string grade = blackbox::ReadFile(anna / "POLC.grd").value_or("");
  const std::string head = Lines({"  1", " 1.1 HELYES"});
  ASSERT_EQ(grade.substr(0, head.size()), head) << grade;
  const std::string times = grade.substr(head.size());
  ASSERT_GE(times.size(), 4u) << grade;
  EXPECT_EQ(times.substr(times.size() - 3), " \r\n") << grade;
  const std::string ticks = times.substr(0, times.size() - 3);
  ASSERT_EQ(ticks.find_first_not_of("0123456789"), std::string::npos) << grade;
  EXPECT_LT(std::stoi(ticks), 18) << "under a second";  // 18 ticks is about 0.99 s
}

// An OK run that wrote nothing leaves no output, unless the task's settings
// take an empty answer (empty_output: answer), which the driver passes on to
// the runner; settings that cannot be read stop grading, naming the file.
TEST(GradeOne, RunsAnEmptyAnswerAsTheTaskSettingsSay) {
  struct Case {
    const char* settings;  // grading.yaml, or none
    int wantExit;
    bool wantOutput;
  };
  for (const Case& k :
       {Case{nullptr, 0, false}, Case{"tasks:\n  POLC:\n    empty_output: answer\n", 0, true},
        Case{"tasks:\n  POLC:\n    empty_output: perhaps\n", 2, false}}) {
    Contest1 c("POLC");
    // Two criteria, as the placement check takes them.
    blackbox::WriteFile(c.contest / "verseny.dat", Lines({"1", "POLC", "1", "1", "2", "1", "2"}));
    if (k.settings) blackbox::WriteFile(c.contest / "grading.yaml", k.settings);
    blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
    fs::path anna = c.Contestant("anna", "POLC");
    fs::remove(anna / "POLC.ki1");
    blackbox::WriteFile(anna / "POLC.exe", "#!/bin/sh\nexit 0\n");
    fs::permissions(anna / "POLC.exe", fs::perms::owner_all);
    const Split r = DriveApart("grade-one", {"--run", "--screen", (c.dir / "anna.txt").string(),
                                             c.contest.string(), anna.string()});
    if (r.exitCode == 1 && r.err.find("can set up no box") != std::string::npos)
      GTEST_SKIP() << "the runner cannot set up its sandbox here:\n" << r.err;
    EXPECT_EQ(r.exitCode, k.wantExit) << r.err;
    EXPECT_EQ(fs::exists(anna / "POLC.ki1"), k.wantOutput) << r.err;
    if (k.wantExit != 0) {
      EXPECT_NE(r.err.find("grading.yaml:3: task POLC, key empty_output"), std::string::npos)
          << r.err;
      continue;
    }
    const std::string grade = blackbox::ReadFile(anna / "POLC.grd").value_or("");
    EXPECT_EQ(grade.find("HIBA: Nincs output") != std::string::npos, !k.wantOutput) << grade;
  }
}

// summary splits its parameter at blanks, so such a contest path is refused
// before anything is installed or graded, once, with the way round it; the
// same contest through a symbolic link without blanks grades.
TEST(GradeAll, RefusesAContestPathWithABlank) {
  Contest1 c("POLC");
  const fs::path blank = c.dir / "a b";
  fs::rename(c.contest, blank);
  std::vector<std::string> entries;
  for (const char* name : {"anna", "bela"}) entries.push_back(c.Contestant(name, "POLC").string());
  const std::vector<std::string> before = Tree(c.dir.path());
  for (const std::string script : {"grade-all", "grade-one"}) {
    SCOPED_TRACE(script);
    std::vector<std::string> args{"--screen", (c.dir / "screen").string()};
    if (script == "grade-all") args.insert(args.end(), {"--install", BIN_DIR "/checker"});
    args.push_back(blank.string());
    args.insert(args.end(), entries.begin(), entries.end() - (script == "grade-one" ? 1 : 0));
    Result r = Drive(script, args);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_EQ(Tree(c.dir.path()), before) << r.out;
    const std::size_t at = r.out.find("holds a blank");
    EXPECT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("holds a blank", at + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ln -s '" + blank.string() + "' "), std::string::npos) << r.out;
  }
  fs::create_directory_symlink(blank, c.dir / "link");
  Result r =
      Drive("grade-all", {"--install", BIN_DIR "/checker", "--screen", (c.dir / "screen").string(),
                          (c.dir / "link").string(), entries[0], entries[1]});
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

// grade-all tells how far it is and ends with what happened: how many were
// graded, which were not and why. Each contestant's own lines come whole.
TEST(GradeAll, ProgressAndSummary) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  std::vector<std::string> args{"-j", "2", "--screen", (c.dir / "screen").string(),
                                c.contest.string()};
  for (const char* name : {"anna", "bela", "cecil"}) args.push_back(c.Contestant(name, "POLC"));
  blackbox::WriteFile(c.dir / "entries" / "bela" / "POLC.st1", "short");
  const Split r = DriveApart("grade-all", args);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  for (const char* line : {"grade-all: 1 of 3 done (", "grade-all: 3 of 3 done (",
                           "\ngrade-all: graded 2 of 3 contestants in ",
                           "\ngrade-all: not graded in full (1):\n  bela: the checker of POLC "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_NE(r.err.find(", about "), std::string::npos) << r.err;  // the rest, estimated
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < r.out.size();) {
    const std::size_t end = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, end - at));
    at = end == std::string::npos ? r.out.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"anna", "bela", "cecil"})) << r.out;
}

// On a terminal, the progress is one line drawn anew, cleared before the
// summary.
TEST(GradeAll, LiveProgressOnATerminal) {
  if (!HaveScript()) GTEST_SKIP() << kNoScript;
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  std::string command = "exec '" TOOLS_SRC "/grade-all' --bin '" BIN_DIR "' --tools '" TOOLS_DIR
                        "' --screen '" +
                        (c.dir / "screen").string() + "' '" + c.contest.string() + "' '" +
                        anna.string() + "' >/dev/null";
  blackbox::RunResult r = OnTerminal(command);
  EXPECT_EQ(r.exitCode, 0) << blackbox::Escape(r.out);
  EXPECT_NE(r.out.find("\r\x1b[Kgrade-all: 1 of 1 done (anna), "), std::string::npos)
      << blackbox::Escape(r.out);
  EXPECT_NE(r.out.find("\r\x1b[Kgrade-all: graded 1 of 1 contestants in "), std::string::npos)
      << blackbox::Escape(r.out);
}

// With --run the live line counts test cases, as the runner ends each, and
// is drawn anew every second while a slow one runs: it never falls silent,
// and never estimates before anything is done.
TEST(GradeAll, LiveProgressCountsTestCases) {
  if (!HaveScript()) GTEST_SKIP() << kNoScript;
  Contest1 c("POLC");
  blackbox::WriteFile(c.contest / "verseny.dat", Lines({"1", "POLC", "1", "2", "1", "3 3"}));
  blackbox::WriteFile(c.contest / "POLC.be2", Lines({"5 1", "2 5 8"}));
  blackbox::WriteFile(c.contest / "POLC.ki2", Lines({"8"}));
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  // Quick on the first test case, 2.5 s of wall-clock time (under the guard
  // of 3 s) on the second.
  blackbox::WriteFile(anna / "POLC.exe",
                      "#!/bin/sh\nread n m\nread a b c\ncase $c in 8*) sleep 2.5 ;; esac\n"
                      "printf '7\\n1\\n1 1\\n'\n");
  fs::permissions(anna / "POLC.exe", fs::perms::owner_all);
  const std::string command = "exec '" TOOLS_SRC "/grade-all' --bin '" BIN_DIR
                              "' --tools '" TOOLS_DIR "' --run --screen '" +
                              (c.dir / "screen").string() + "' '" + c.contest.string() + "' '" +
                              anna.string() + "' >/dev/null";
  blackbox::RunResult r = OnTerminal(command);
  if (r.out.find("can set up no box") != std::string::npos)
    GTEST_SKIP() << "the runner cannot set up its sandbox here:\n" << r.out;
  ASSERT_EQ(r.exitCode, 0) << blackbox::Escape(r.out);
  std::vector<std::string> live;
  for (std::size_t at = 0;
       (at = r.out.find("\r\x1b[Kgrade-all: 0 of 1 done, ", at)) != std::string::npos;) {
    at += 3;
    live.push_back(r.out.substr(at, r.out.find_first_of("\r\n", at) - at));
  }
  const std::string all = blackbox::Escape(r.out);
  ASSERT_GE(live.size(), 2u) << all;
  int counted = 0;
  for (const std::string& line : live) {
    const bool one = line.find(", test cases 1/2, about ") != std::string::npos;
    // Before the first test case ends, no estimate; after the last, while
    // the checker and summary run, none either.
    EXPECT_TRUE(one || line.ends_with(", test cases 0/2") || line.ends_with(", test cases 2/2"))
        << line;
    counted += one;
  }
  EXPECT_GE(counted, 1) << all;
  EXPECT_NE(r.out.find("grade-all: 1 of 1 done (anna), "), std::string::npos) << all;
}

// The programs' screen lines (code page 852: summary's "Összpontszám",
// stamp's "Idő") reach a terminal of a UTF-8 locale in UTF-8, decoded by
// standings; any other terminal, a pipe, --raw and the screen files keep the
// bytes. The locale is the user's (LC_ALL before LC_CTYPE before LANG), also
// through the front end, which sets LC_ALL=C for its own work.
TEST(Drivers, ScreenInUtf8OnAUtf8Terminal) {
  if (!HaveScript()) GTEST_SKIP() << kNoScript;
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  const std::string total852 = "\x99sszpontsz\xa0m", totalUtf8 = "\xc3\x96sszpontsz\xc3\xa1m";
  const std::string quoted = "--bin '" BIN_DIR "' --tools '" TOOLS_DIR "' '" + c.contest.string() +
                             "' '" + anna.string() + "' 2>/dev/null";
  const struct {
    std::string what;
    Env env;
    std::string options;
    bool terminal;
    bool utf8;
  } cases[] = {
      {"LANG UTF-8",
       {{"LC_ALL", ""}, {"LC_CTYPE", std::nullopt}, {"LANG", "en_US.UTF-8"}},
       "",
       true,
       true},
      {"LC_CTYPE utf8 in small letters",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "hu_HU.utf8"}, {"LANG", "C"}},
       "",
       true,
       true},
      {"LC_ALL C before LANG", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, "", true, false},
      {"--raw", {{"LC_ALL", "C.UTF-8"}}, "--raw ", true, false},
      {"a pipe", {{"LC_ALL", "C.UTF-8"}}, "", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string command = "exec '" TOOLS_SRC "/grade-one' " + k.options + quoted;
    blackbox::RunResult r = k.terminal
                                ? OnTerminal(command, k.env)
                                : blackbox::Run("/bin/sh", {.args = {"-c", command}, .env = k.env});
    EXPECT_EQ(r.exitCode, 0) << blackbox::Escape(r.out);
    EXPECT_NE(r.out.find(k.utf8 ? totalUtf8 : total852), std::string::npos)
        << blackbox::Escape(r.out);
  }

  // grade-all through the front end, with the stamp lines of --run; the
  // screen file keeps its bytes.
  const std::string command = "exec '" TOOLS_SRC "/grading' grade-all --run --screen '" +
                              (c.dir / "screen").string() + "' " + quoted;
  blackbox::RunResult r = OnTerminal(command, {{"LC_ALL", "C.UTF-8"}});
  if (r.exitCode == 1 && blackbox::ReadFile(anna / "POLC.run").value_or("").empty())
    GTEST_SKIP() << "the runner cannot set up its sandbox here:\n" << blackbox::Escape(r.out);
  EXPECT_EQ(r.exitCode, 0) << blackbox::Escape(r.out);
  EXPECT_NE(r.out.find("1. tesztesetre. (Id\xc5\x91= "), std::string::npos)
      << blackbox::Escape(r.out);
  EXPECT_NE(blackbox::ReadFile(c.dir / "screen" / "anna.txt").value_or("").find(total852),
            std::string::npos);
}

// With --run, more jobs than cores are warned of; without, they are not.
TEST(GradeAll, WarnsOfMoreRunsThanCores) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  // No program: the runner has nothing to run, the checker records that.
  const fs::path anna = c.Contestant("anna", "POLC");
  fs::remove(anna / "POLC.exe");
  for (const bool run : {true, false}) {
    std::vector<std::string> args{
        "-j", "9999", "--screen", (c.dir / "screen").string(), c.contest.string(), anna.string()};
    if (run) args.insert(args.begin(), "--run");
    const Split r = DriveApart("grade-all", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("grade-all: -j 9999 runs more programs at once than there are cores ("),
              run ? 0 : std::string::npos)
        << r.err;
  }
}

// --standings leaves the five files of the standings tool, which lists a
// contestant not graded in full too, with the stop its screen shows, and the
// summary says where they are.
TEST(GradeAll, WritesStandings) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path standings = c.dir / "results" / "standings";
  std::vector<std::string> args{"--standings", standings.string(), "--screen",
                                (c.dir / "screen").string(), c.contest.string()};
  for (const char* name : {"anna", "bela"}) args.push_back(c.Contestant(name, "POLC"));
  blackbox::WriteFile(c.dir / "entries" / "bela" / "POLC.st1", "short");
  const Split r = DriveApart("grade-all", args);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("\ngrade-all: standings in " + standings.string() +
                       ": standings.txt, standings.csv, standings-detail.csv, standings.json, "
                       "standings.html\n"),
            std::string::npos)
      << r.err;
  for (const char* file : {"standings.txt", "standings.csv", "standings-detail.csv",
                           "standings.json", "standings.html"}) {
    const std::string bytes = blackbox::ReadFile(standings / file).value_or("");
    EXPECT_NE(bytes.find("anna"), std::string::npos) << file;
    EXPECT_NE(bytes.find("bela"), std::string::npos) << file;
  }
  // The screen captures go along, so the standings tell why bela's checker
  // left no grade file.
  const std::string text = blackbox::ReadFile(standings / "standings.txt").value_or("");
  EXPECT_NE(text.find("the screen shows its checker stopped with Runtime error 100 at 0023:0002"),
            std::string::npos)
      << text;
}

// The directories from a list, as a file, on standard input, or
// NUL-separated, each name whole; grade-all hands them on to the standings
// and to the reading of the run records in lists too.
TEST(GradeAll, ContestantsFromAList) {
  for (const fixture::ContestantList& list : fixture::kContestantLists) {
    SCOPED_TRACE(blackbox::Escape(list.Bytes("")));
    Contest1 c("POLC");
    blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
    for (const std::string& name : list.names) {
      blackbox::WriteFile(c.Contestant(name, "POLC") / "POLC.run",
                          "{\"test\": 1, \"suffix\": \"1\", \"status\": \"TO\"}\n");
    }
    const std::string bytes = list.Bytes((c.dir / "entries").string() + "/");
    std::vector<std::string> argv{"-c",
                                  "exec \"$0\" \"$@\" 2>&1",
                                  std::string(TOOLS_SRC) + "/grade-all",
                                  "--bin",
                                  BIN_DIR,
                                  "--tools",
                                  TOOLS_DIR,
                                  "--standings",
                                  (c.dir / "results").string(),
                                  "--screen",
                                  (c.dir / "screen").string()};
    for (const std::string& o : list.Options((c.dir / "list").string())) argv.push_back(o);
    argv.push_back(c.contest.string());
    blackbox::RunOptions o{.args = argv};
    if (list.onStdin) {
      o.stdinBytes = bytes;
    } else {
      blackbox::WriteFile(c.dir / "list", bytes);
    }
    const blackbox::RunResult r = blackbox::Run("/bin/bash", o);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string text = blackbox::ReadFile(c.dir / "results/standings.txt").value_or("");
    for (const std::string& name : list.names) {
      EXPECT_EQ(blackbox::ReadFile(c.dir / "entries" / name / "POLC.grd"), kGraded) << name;
      EXPECT_NE(r.out.find("grade-all: " + name + ": POLC: test cases that did not end well: 1 TO"),
                std::string::npos)
          << r.out;
      EXPECT_NE(text.find(name.substr(0, 3)), std::string::npos) << text;
    }
    const std::string n = std::to_string(list.names.size());
    EXPECT_NE(r.out.find("graded " + n + " of " + n + " contestants"), std::string::npos) << r.out;
  }
  Contest1 c("POLC");
  blackbox::WriteFile(c.dir / "list", "\n");
  const Result r =
      Drive("grade-all", {"--contestants", (c.dir / "list").string(), c.contest.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "grade-all: the list " + (c.dir / "list").string() +
                       " names no contestant directory\n");
}

// The process groups of which a process runs (a process that has ended waits
// as a zombie until its parent, or init, collects it, and runs nothing).
std::vector<std::string> RunningGroups() {
  std::vector<std::string> groups;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = blackbox::ReadFile(e.path() / "stat").value_or("");
    const std::size_t close = stat.rfind(')');  // the name may hold anything
    if (close == std::string::npos) continue;
    // After the name: the state, the parent and the process group.
    std::istringstream fields(stat.substr(close + 1));
    std::string state, parent, group;
    if (fields >> state >> parent >> group && state != "Z") groups.push_back(group);
  }
  return groups;
}

std::vector<std::string> FileLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(blackbox::ReadFile(file).value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Interrupted by INT, TERM or HUP while jobs run, grade-all and regrade end
// every process of every job before they exit 130, saying how far they came:
// SIGTERM first, which the runner needs to end its box, SIGKILL for what
// outlives it.
TEST(Drivers, InterruptedStopsEverything) {
  // A checker that takes its time. It notes its process group, ends on
  // SIGTERM (noting that too), and leaves a process of its group behind that
  // only SIGKILL ends.
  const std::string checker =
      "#!/bin/sh\n"
      "set -- $(cat /proc/$$/stat)\n"
      "(trap '' TERM; exec sleep 30) &\n"
      "trap 'echo $5 >>\"$MARKS/ended\"; exit 1' TERM\n"
      "echo $5 >>\"$MARKS/groups\"\n"
      "while :; do sleep 0.05; done\n";
  // The driver as a job of its own, as a shell on a terminal starts it; the
  // signal goes to its process group, as a terminal's Ctrl-C does, once both
  // checkers run.
  const std::string shell =
      "set -m\n"
      "\"$0\" \"$@\" 2>&1 & p=$!\n"
      "exec 2>/dev/null\n"  // no note of the shell's on the job
      "for i in $(seq 400); do [ \"$(wc -l 2>/dev/null <\"$MARKS/groups\")\" = 2 ] && break; "
      "sleep 0.05; done\n"
      "kill -$SIGNAL -- -$p; wait $p";
  struct Case {
    std::string driver;
    std::string says;
  };
  for (const Case& k : {Case{"grade-all",
                             "grade-all: interrupted after 0 of 3 contestants; the 2 being graded "
                             "are not graded in full\n"},
                        Case{"regrade", "regrade: interrupted\n"}}) {
    for (const char* signal : {"INT", "TERM", "HUP"}) {
      SCOPED_TRACE(k.driver + " SIG" + signal);
      Contest1 c("POLC");
      const fs::path marks = c.dir / "marks", slow = c.dir / "slow";
      fs::create_directory(marks);
      blackbox::WriteFile(slow, checker);
      fs::permissions(slow, fs::perms::owner_all);
      std::vector<std::string> argv{
          "-c", shell, TOOLS_SRC "/" + k.driver, "--bin", BIN_DIR, "--tools", TOOLS_DIR, "-j", "2"};
      if (k.driver == "grade-all") {
        fs::copy_file(slow, c.contest / "POLC");
        argv.insert(argv.end(), {"--screen", (c.dir / "screen").string()});
      } else {
        argv.insert(argv.end(), {"--checker", slow.string()});
      }
      argv.push_back(c.contest.string());
      for (const char* name : {"anna", "bela", "cecil"}) argv.push_back(c.Contestant(name, "POLC"));
      const auto start = std::chrono::steady_clock::now();
      const blackbox::RunResult r = blackbox::Run(
          "/bin/bash",
          {.args = argv,
           .env = {{"MARKS", marks.string()}, {"SIGNAL", signal}, {"TMPDIR", c.dir.path()}}});
      const std::vector<std::string> running = RunningGroups();
      // Not left to end by themselves: what the checkers left would sleep
      // for 30 s.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
      EXPECT_EQ(r.exitCode, 130) << r.out;
      EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
      for (const char* note : {"Terminated", "Killed", "did not end"})
        EXPECT_EQ(r.out.find(note), std::string::npos) << r.out;
      const std::vector<std::string> groups = FileLines(marks / "groups");
      ASSERT_EQ(groups.size(), 2u) << "the checkers did not start:\n" << r.out;
      EXPECT_EQ(FileLines(marks / "ended"), groups) << "not stopped by SIGTERM first";
      for (const std::string& group : groups)
        EXPECT_EQ(std::count(running.begin(), running.end(), group), 0)
            << "a process of group " << group << " still runs";
    }
  }
}

// The screen file's folder is made when it is missing.
TEST(GradeOne, ScreenFolderIsMade) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  const fs::path screen = c.dir / "new" / "screens" / "anna.txt";
  Result r = Drive("grade-one", {"--screen", screen.string(), c.contest.string(), anna.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "anna\n");
  const std::optional<std::string> report = blackbox::ReadFile(anna / "EREDMENY.TXT");
  ASSERT_TRUE(report);
  EXPECT_EQ(blackbox::ReadFile(screen).value_or("").substr(0, 30), report->substr(0, 30));
}

// The runner's record names the test cases whose program did not end well;
// grade-one says which, and a message cannot pass for a status.
TEST(GradeOne, ReportsRunStatuses) {
  Contest1 c("POLC");
  blackbox::Install(BIN_DIR "/checker", c.contest / "POLC");
  const fs::path anna = c.Contestant("anna", "POLC");
  blackbox::WriteFile(
      anna / "POLC.run",
      "{\"test\": 1, \"suffix\": \"1\", \"status\": \"OK\", \"message\": \"\"}\n"
      "{\"test\": 2, \"suffix\": \"2\", \"status\": \"TO\", \"message\": \"CPU limit\"}\n"
      "{\"test\": 3, \"message\": \"\\\"status\\\": \\\"RE\\\"\", \"status\": \"OK\"}\n"
      "{\"test\": 4, \"suffix\": \"4\", \"status\": \"SG\", \"signal\": 11}");
  const Split r = DriveApart(
      "grade-one", {"--screen", (c.dir / "anna.txt").string(), c.contest.string(), anna.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "grade-one: anna: POLC: test cases that did not end well: 2 TO, 4 SG (see " +
                       (anna / "POLC.run").string() + ")\n");
}

// Task settings (grading.yaml) through the drivers.

// A contest of the tasks given, each of one test case and `criteria`
// criteria worth 3 points each, with the test data of a placement task, and
// `yaml` as its task settings.
struct SettingsContest {
  blackbox::TempDir dir;
  fs::path contest = dir / "contest";
  SettingsContest(const std::vector<std::pair<std::string, int>>& tasks, const std::string& yaml) {
    fs::create_directory(contest);
    std::vector<std::string> lines{std::to_string(tasks.size())};
    for (const auto& [name, criteria] : tasks) {
      for (const std::string& l :
           {name, std::string("1"), std::string("1"), std::to_string(criteria)})
        lines.push_back(l);
      for (int k = 0; k < criteria; ++k) lines.push_back("3");
      blackbox::WriteFile(contest / (name + ".be1"), kInput);
      blackbox::WriteFile(contest / (name + ".ki1"), kReference);
    }
    blackbox::WriteFile(contest / "verseny.dat", Lines(lines));
    blackbox::WriteFile(contest / "grading.yaml", yaml);
  }
  // A program of the contest directory (or below it) holding `script`.
  fs::path Program(const std::string& name, const std::string& script,
                   fs::perms perms = fs::perms::owner_all) {
    const fs::path p = contest / name;
    fs::create_directories(p.parent_path());
    blackbox::WriteFile(p, script);
    fs::permissions(p, perms);
    return p;
  }
};

// Settings that cannot be graded are refused by the validator and by
// grade-all before anything is installed or graded, each naming the
// settings file, the task and the key.
TEST(TaskSettings, WhatCannotBeGradedIsRefusedByEveryTool) {
  struct Case {
    const char* what;
    std::string yaml;
    std::string task;
    std::string key;
  };
  const std::string gyok = "tasks:\n  GYOK:\n";
  const std::vector<Case> cases = {
      {"unknown key", gyok + "    check: default\n    colour: red\n", "GYOK", "colour"},
      {"unknown kind", gyok + "    check: fancy\n", "GYOK", "check"},
      {"unknown flag", gyok + "    check: default\n    validator_flags: loud\n", "GYOK",
       "validator_flags"},
      {"missing program", gyok + "    check: testlib nosuch\n", "GYOK", "check"},
      {"program not executable", gyok + "    check: testlib plain\n", "GYOK", "check"},
      {"size", gyok + "    check: default\n    memory: lots\n", "GYOK", "memory"},
      {"task not in verseny.dat", gyok + "    check: default\n  NINCS:\n    check: default\n",
       "NINCS", ""},
      {"external checker of two criteria",
       "tasks:\n  GYOK:\n    check: default\n  POLC:\n"
       "    check: testlib runs\n",
       "POLC", "check"},
      {"placement of one criterion", gyok + "    check: placement\n", "GYOK", "check"},
      // grade-all's own: the install would overwrite the jury's program.
      {"program where a checker goes", gyok + "    check: testlib GYOK\n", "GYOK", "check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsContest s({{"POLC", 2}, {"GYOK", 1}}, c.yaml);
    s.Program("runs", "#!/bin/sh\nexit 0\n");
    s.Program("plain", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path yaml = s.contest / "grading.yaml";
    auto names = [&](const std::string& out) {
      EXPECT_NE(out.find(yaml.string()), std::string::npos) << out;
      EXPECT_NE(out.find("task " + c.task), std::string::npos) << out;
      if (!c.key.empty()) {
        EXPECT_NE(out.find("key " + c.key), std::string::npos) << out;
      }
    };
    const blackbox::RunResult v = blackbox::Run(
        TOOLS_DIR "/validator", {.args = {"contest", (s.contest / "verseny.dat").string()}});
    EXPECT_EQ(v.exitCode, 1) << v.out;
    names(v.out);
    const Result g = Drive("grade-all", {"--install", BIN_DIR "/checker", s.contest.string()});
    EXPECT_EQ(g.exitCode, 2) << g.out;
    names(g.out);
    EXPECT_FALSE(fs::exists(s.contest / "POLC")) << "installed nothing";
  }
}

// grade-all --run runs each task under its own memory and output limits,
// and the run record says which applied; a task the settings leave alone
// keeps the runner's defaults.
TEST(TaskSettings, RunLimitsPerTask) {
  SettingsContest s({{"POLC", 2}, {"VASAR", 2}},
                    "tasks:\n  POLC:\n    memory: 64M\n    output: 1K\n");
  blackbox::Install(BIN_DIR "/checker", s.contest / "POLC");
  blackbox::Install(BIN_DIR "/checker", s.contest / "VASAR");
  const fs::path anna = s.dir / "anna";
  fs::create_directory(anna);
  for (const char* task : {"POLC", "VASAR"}) {
    const fs::path exe = anna / (std::string(task) + ".exe");
    blackbox::WriteFile(exe, "#!/bin/sh\nhead -c 2000 /dev/zero\n");
    fs::permissions(exe, fs::perms::owner_all);
  }
  const Split r = DriveApart("grade-all", {"--run", "--screen", (s.dir / "screen").string(),
                                           s.contest.string(), anna.string()});
  if (r.err.find("can set up no box") != std::string::npos)
    GTEST_SKIP() << "the runner cannot set up its sandbox here:\n" << r.err;
  const std::string polc = blackbox::ReadFile(anna / "POLC.run").value_or("");
  EXPECT_NE(polc.find("\"status\": \"OL\""), std::string::npos) << polc << r.err;
  EXPECT_NE(polc.find("\"memory_limit_bytes\": 67108864, \"output_limit_bytes\": 1024,"),
            std::string::npos)
      << polc;
  EXPECT_NE(polc.find("\"cpu_limit_s\": 1.000,"), std::string::npos) << polc;
  const std::string vasar = blackbox::ReadFile(anna / "VASAR.run").value_or("");
  EXPECT_NE(vasar.find("\"status\": \"OK\""), std::string::npos) << vasar << r.err;
  EXPECT_NE(vasar.find("\"memory_limit_bytes\": 268435456, \"output_limit_bytes\": 16777216,"),
            std::string::npos)
      << vasar;
}

// Every task gets the checker of its kind under its name: the placement
// checker (or --install's), the check programs beside it, the jury's own
// program; a check program that is missing is named, and nothing is
// installed.
TEST(TaskSettings, InstallsTheCheckerOfEachKind) {
  SettingsContest s({{"POLC", 2}, {"GYOK", 1}, {"SZINEZ", 1}, {"UT", 1}, {"SAJAT", 1}},
                    "tasks:\n"
                    "  GYOK:\n    check: default\n"
                    "  SZINEZ:\n    check: testlib szinez_check\n"
                    "  UT:\n    check: kattis jury/ut_validator\n"
                    "  SAJAT:\n    check: program sajat_checker\n");
  s.Program("szinez_check", "#!/bin/sh\nexit 0\n");
  s.Program("jury/ut_validator", "#!/bin/sh\nexit 42\n");
  const fs::path sajat = s.Program("sajat_checker", "#!/bin/sh\necho own\n");
  // The check programs as --bin finds them beside checker: the built ones,
  // kattis_check missing at first.
  blackbox::TempDir bin;
  for (const char* name : {"checker", "default_check", "testlib_check"})
    blackbox::Install(fs::path(BIN_DIR) / name, bin / name);
  const Result missing = Drive("grade-all", {"--bin", bin.path().string(), "--install",
                                             BIN_DIR "/checker", s.contest.string()});
  EXPECT_EQ(missing.exitCode, 2) << missing.out;
  EXPECT_NE(missing.out.find("no program " + (bin / "kattis_check").string() +
                             " for the kattis check of UT"),
            std::string::npos)
      << missing.out;
  EXPECT_FALSE(fs::exists(s.contest / "POLC")) << "installed nothing";

  blackbox::Install(BIN_DIR "/kattis_check", bin / "kattis_check");
  const Result r = Drive("grade-all", {"--bin", bin.path().string(), "--install",
                                       BIN_DIR "/checker", s.contest.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::pair<std::string, fs::path>> installed = {
      {"POLC", BIN_DIR "/checker"},
      {"GYOK", BIN_DIR "/default_check"},
      {"SZINEZ", BIN_DIR "/testlib_check"},
      {"UT", BIN_DIR "/kattis_check"},
      {"SAJAT", sajat}};
  for (const auto& [task, from] : installed) {
    SCOPED_TRACE(task);
    EXPECT_EQ(blackbox::ReadFile(s.contest / task), blackbox::ReadFile(from));
    EXPECT_TRUE((fs::status(s.contest / task).permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
  }
}

// What grades but cannot be meant (a task left to the placement check whose
// criterion count is not 2) the validator tells, and does not refuse.
TEST(TaskSettings, TheValidatorTellsAWarningWithoutRefusing) {
  SettingsContest s({{"POLC", 1}}, "");
  const blackbox::RunResult v = blackbox::Run(
      TOOLS_DIR "/validator", {.args = {"contest", (s.contest / "verseny.dat").string()}});
  EXPECT_EQ(v.exitCode, 0) << v.out;
  EXPECT_NE(v.out.find("verseny.dat: warning: task POLC: "), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("\nno problems\n"), std::string::npos) << v.out;
}

// The solver is the placement task's: a test input of a task of another
// kind is refused, one of a placement task solved.
TEST(TaskSettings, TheSolverSolvesPlacementTasksOnly) {
  SettingsContest s({{"POLC", 2}, {"GYOK", 1}}, "tasks:\n  GYOK:\n    check: default\n");
  const blackbox::RunResult refused =
      blackbox::Run(TOOLS_DIR "/solver", {.args = {(s.contest / "GYOK.be1").string()}});
  EXPECT_EQ(refused.exitCode, 2);
  const blackbox::RunResult solved =
      blackbox::Run(TOOLS_DIR "/solver", {.args = {(s.contest / "POLC.be1").string()}});
  EXPECT_EQ(solved.exitCode, 0);
  EXPECT_EQ(solved.out, kAnswer);
}

// regrade takes the settings and the files they name (below the contest
// directory too) into its copy and regrades with them; an archive without
// settings takes none and regrades as before.
TEST(TaskSettings, RegradeCopiesTheSettingsAndTheirFiles) {
  struct Case {
    const char* what;
    std::string yaml;  // empty: no grading.yaml
    std::vector<std::string> copied;
  };
  const std::vector<Case> cases = {
      {"settings",
       "languages: conf/langs.yaml\ntasks:\n  SAJAT:\n    check: program jury/sajat\n",
       {"grading.yaml", "jury/sajat", "conf/langs.yaml"}},
      {"none", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsContest s({{"SAJAT", c.yaml.empty() ? 2 : 1}}, c.yaml);
    if (c.yaml.empty()) fs::remove(s.contest / "grading.yaml");
    s.Program("jury/sajat", "#!/bin/sh\nprintf '  1\\r\\n 1.1 HELYES\\r\\n0 \\r\\n' > SAJAT.grd\n");
    s.Program("conf/langs.yaml", "c: gcc\n");
    const fs::path anna = s.dir / "anna";
    fs::create_directory(anna);
    blackbox::WriteFile(anna / "SAJAT.ki1", kAnswer);
    blackbox::WriteFile(anna / "SAJAT.st1", kTimeFile);
    Result r = Drive("grade-all", {"--install", BIN_DIR "/checker", "--screen",
                                   (s.dir / "screen").string(), s.contest.string(), anna.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    if (!c.yaml.empty()) {
      ASSERT_EQ(blackbox::ReadFile(anna / "SAJAT.grd"), kGraded) << "the jury's program graded";
    }
    const fs::path keep = s.dir / "work";
    r = Drive("regrade", {"--keep", keep.string(), s.contest.string(), anna.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("anna: same"), std::string::npos) << r.out;
    for (const std::string& f : c.copied)
      EXPECT_EQ(blackbox::ReadFile(keep / "contest" / f), blackbox::ReadFile(s.contest / f)) << f;
    if (c.yaml.empty()) {
      EXPECT_FALSE(fs::exists(keep / "contest/grading.yaml"));
      EXPECT_FALSE(fs::exists(keep / "contest/jury")) << "only the files at the top";
    }
  }
}

}  // namespace
