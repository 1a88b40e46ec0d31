// The compiler, black-box: contestants' sources (sources/) built in the
// runner's box, attacked with what a source can do to a compiler, and the
// rules of what is built when. Each box runs as a user of a range of its
// own (a box configuration of the test's), so that no other runner's boxes
// are counted when the test looks for processes left running.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "blackbox.h"
#include "common/compilerecord.h"
#include "compiler/compiler_exit.h"
#include "runnerbox.h"

namespace {

namespace fs = std::filesystem;
using blackbox::ReadFile;
using blackbox::TempDir;
using blackbox::WriteFile;

// The paths come from macros given at compile time, so neither program is looked up on PATH.
const fs::path kCompiler = COMPILER_PATH;
const fs::path kRunner = RUNNER_PATH;
const fs::path kSources = SOURCES_DIR;
// The test's box users: far from the default range and from other tests'.
const unsigned kFirstUid = 64000 + static_cast<unsigned>(getpid() % 500) * 2;

// Returns the first reason found, or nullopt when the tests can run. The runner is asked to try a
// box only after the root and bubblewrap checks, so that the plainer reasons are given first.
std::optional<std::string> WhyNoBox() {
  if (geteuid() != 0)
    return "not root: the compiler runs each compiler as a box user of its own only as root "
           "(CI runs as root)";
  if (access("/usr/bin/bwrap", X_OK) != 0)
    return "bubblewrap is not installed (apt-get install --no-install-recommends bubblewrap)";
  if (std::optional<std::string> why = blackbox::WhyNoRunnerBox(kRunner))
    return "the runner cannot set up a box on this machine:\n" + *why;
  // The exact paths matter: the tests expect the record's command to name /usr/bin/gcc and a built
  // Python program to start with /usr/bin/python3.
  for (const char* tool : {"/usr/bin/gcc", "/usr/bin/g++", "/usr/bin/python3"})
    if (access(tool, X_OK) != 0) return std::string(tool) + " is not installed (see .ci/packages)";
  return std::nullopt;
}

// A macro because GTEST_SKIP returns from the function it stands in: in a helper function it would
// end the helper alone and the test would go on. The do/while makes it one statement that takes a
// semicolon.
#define SKIP_WITHOUT_BOX()                                                 \
  do {                                                                     \
    if (std::optional<std::string> why = WhyNoBox()) GTEST_SKIP() << *why; \
  } while (0)

// The processes of the test's box users now running.
int BoxProcesses() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    struct stat st {};
    const std::string pid = e.path().filename();
    // Entries that do not start with a digit are not processes. A process may also end between the
    // listing and the stat, which then fails, and it is passed over as no longer running.
    if (pid.empty() || pid[0] < '0' || pid[0] > '9' || stat(e.path().c_str(), &st) != 0) continue;
    // The owner of a /proc entry is the process's user. The width of two must agree with boxes = 2
    // in box.conf and with the step in kFirstUid: pid 1234 gives 64000 + 234 * 2 = 64468, so its
    // boxes use 64468 and 64469, and pid 1235 starts at 64470.
    if (st.st_uid >= kFirstUid && st.st_uid < kFirstUid + 2) ++n;
  }
  return n;
}

// A set, because a directory is listed in no particular order and the tests compare the whole
// content with an expected list.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

// A contest of the tasks named, one test case each, and one contestant.
struct Contest {
  // Must stay the first member: the paths below are initialised from it in order of declaration,
  // and the directory has to outlive them.
  TempDir tmp;
  fs::path contest = tmp / "contest";
  fs::path contestant = tmp / "anna";
  fs::path scratch = tmp / "tmp";  // the compiler's TMPDIR
  explicit Contest(const std::vector<std::string>& tasks) {
    for (const fs::path& d : {contest, contestant, scratch}) fs::create_directories(d);
    std::string dat = std::to_string(tasks.size()) + "\r\n";
    for (const std::string& t : tasks) {
      // The name, then four lines of 1, among them one test case, one criterion and its one point.
      // For the single task C the whole file reads 1, C, 1, 1, 1, 1.
      dat += t + "\r\n1\r\n1\r\n1\r\n1\r\n";
      WriteFile(contest / (t + ".be1"), "9 4 16\r\n");
    }
    WriteFile(contest / "verseny.dat", dat);
    // The compiler gets this file in each Compile call, and the runner gets it too where a built
    // program is run, so both take box users from the test's own range.
    WriteFile(tmp / "box.conf", "first_uid = " + std::to_string(kFirstUid) +
                                    "\nboxes = 2\nlock_dir = " + (tmp / "locks").string() + "\n");
  }
  // Puts a file of sources/ into the contestant's directory under a task's name. The extension in
  // `name` picks the language, and tests that depend on file times set them after this call.
  void Source(const std::string& name, const std::string& from) {
    fs::copy_file(kSources / from, contestant / name, fs::copy_options::overwrite_existing);
  }
  blackbox::RunResult Compile(std::vector<std::string> options = {}) {
    // The caller's options come first and the two directories last, as the positional arguments.
    // `options` is a copy, so the caller's list is not changed.
    options.insert(options.end(), {"--box-config", (tmp / "box.conf").string(), contest.string(),
                                   contestant.string()});
    return blackbox::Run(
        kCompiler, {.cwd = tmp.path(), .args = options, .env = {{"TMPDIR", scratch.string()}}});
  }
  tools::CompileRecord Record(const std::string& task) const {
    std::string error;
    bool present = false;
    std::optional<tools::CompileRecord> r =
        tools::ReadCompileRecord((contestant / (task + ".compile")).string(), present, error);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. On failure
    // the caller gets a default record, so its own checks go on without reading an empty optional;
    // `present` tells an unreadable record from an absent one.
    EXPECT_TRUE(r) << task << ": " << (present ? error : "no record");
    return r.value_or(tools::CompileRecord{});
  }
  bool HasProgram(const std::string& task) const {
    // symlink_status does not follow links, so even a dangling link left under the program's name
    // counts as a program.
    return fs::exists(fs::symlink_status(contestant / (task + ".exe")));
  }
};

// A language of the test's own, whose "compiler" shows what the box holds:
// who it runs as, what / and the source's directory hold, and whether the
// network is there. Run before any hostile source.
void ExpectBoxTookEffect() {
  Contest c({"PROBE"});
  // In sh -c the word after the script is $0, so "{program}" is $1, the file the script writes its
  // findings to. That file is then taken for the built program, which is how the findings get out
  // of the box as PROBE.exe.
  WriteFile(c.tmp / "probe.yaml",
            "languages:\n  - name: probe\n    extensions: [probe]\n    compile: [/bin/sh, -c, "
            "'{ id -u; ls / /src; cat /proc/net/dev; } > \"$1\"', probe, \"{program}\", "
            "\"{source}\"]\n");
  WriteFile(c.contestant / "PROBE.probe", "probe\n");
  // Planted beside the source, so that its absence from the listing below proves something.
  WriteFile(c.contestant / "secret.h", "secret\n");
  blackbox::RunResult r = c.Compile({"--languages", (c.tmp / "probe.yaml").string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string seen = ReadFile(c.contestant / "PROBE.exe").value_or("");
  // id -u is printed first, and stoul stops at the end of its digits. One source is built, and it
  // is expected to get the first user of the range.
  ASSERT_EQ(std::stoul(seen), kFirstUid) << seen;
  ASSERT_EQ(seen.find("home"), std::string::npos) << seen;
  ASSERT_EQ(seen.find("root"), std::string::npos) << seen;
  ASSERT_EQ(seen.find("secret.h"), std::string::npos) << seen;
  ASSERT_NE(seen.find("PROBE.probe"), std::string::npos) << seen;
  // /proc/net/dev lists the interfaces the process can see; one named eth would be the host's.
  ASSERT_EQ(seen.find("eth"), std::string::npos) << seen;
}

TEST(Compile, EachLanguageBuildsAProgramThatRunsInTheRunnersBox) {
  SKIP_WITHOUT_BOX();
  Contest c({"C", "CPP", "PY"});
  c.Source("C.c", "hello.c");
  c.Source("CPP.cpp", "hello.cpp");
  c.Source("PY.py", "hello.py");
  blackbox::RunResult r = c.Compile();
  ASSERT_EQ(r.exitCode, tools::kCompilerBuilt) << r.out;
  // The outputs follow from the input 9 4 16 that Contest writes: the root of the first number is
  // 3.000, the least and greatest are 4 and 16, and the sum is 29.
  const struct {
    const char* task;
    const char* language;
    const char* output;
  } cases[] = {{"C", "C", "3.000\r\n"}, {"CPP", "C++", "4 16\r\n"}, {"PY", "Python 3", "29\r\n"}};
  for (const auto& k : cases) {
    const tools::CompileRecord rec = c.Record(k.task);
    EXPECT_EQ(rec.status, tools::CompileStatus::kOk) << k.task << ": " << rec.log;
    EXPECT_EQ(rec.language, k.language);
    EXPECT_TRUE(rec.sandboxed);
    EXPECT_EQ(rec.exitCode, 0);
    EXPECT_TRUE(rec.cpuNanos);
    EXPECT_EQ(rec.programBytes, fs::file_size(c.contestant / (std::string(k.task) + ".exe")));
    // Runs the program just built through the real runner. The working directory is the temporary
    // one, so "contest" and "anna" are relative to it, and the output is then read from the .ki1
    // file beside the program.
    blackbox::RunResult run = blackbox::Run(
        kRunner,
        {.cwd = c.tmp.path(),
         .args = {"--box-config", (c.tmp / "box.conf").string(), "contest", k.task, "anna"}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadFile(c.contestant / (std::string(k.task) + ".ki1")), k.output) << run.out;
  }
  // The command is recorded with the paths inside the box, /src and /box, and not with the host's.
  EXPECT_EQ(c.Record("C").command, "/usr/bin/gcc -std=c17 -O2 -o /box/C.exe /src/C.c -lm");
  // 19 is the length of the interpreter line with its newline.
  EXPECT_EQ(ReadFile(c.contestant / "PY.exe")->substr(0, 19), "#!/usr/bin/python3\n");
}

// A jury adds a language by an entry of the contest's own table (named in
// its grading.yaml): here a shell whose check (sh -n) writes nothing, its
// program the script itself.
TEST(Compile, AJuryAddsALanguageByAnEntryOfTheTable) {
  SKIP_WITHOUT_BOX();
  Contest c({"GOOD", "BAD"});
  WriteFile(c.contest / "grading.yaml", "languages: sh.yaml\n");
  WriteFile(c.contest / "sh.yaml",
            "languages:\n  - name: shell\n    extensions: [sh]\n    compile: [/bin/sh, -n, "
            "\"{source}\"]\n    run: script /bin/sh\n");
  WriteFile(c.contestant / "GOOD.sh", "#!/bin/bash\nread a b c\necho $((a + b + c))\n");
  WriteFile(c.contestant / "BAD.sh", "if then\n");
  blackbox::RunResult r = c.Compile();
  // One source that fails decides the exit code for the whole run, although GOOD was built.
  EXPECT_EQ(r.exitCode, tools::kCompilerNotBuilt) << r.out;
  EXPECT_EQ(c.Record("GOOD").language, "shell");
  EXPECT_EQ(c.Record("GOOD").status, tools::CompileStatus::kOk);
  // The source's own first line named bash; the program has the table's /bin/sh in its place, not
  // as an additional line above it.
  EXPECT_EQ(ReadFile(c.contestant / "GOOD.exe"), "#!/bin/sh\nread a b c\necho $((a + b + c))\n");
  EXPECT_EQ(c.Record("BAD").status, tools::CompileStatus::kCompileError);
  EXPECT_NE(c.Record("BAD").log.find("/src/BAD.sh: 1: Syntax error"), std::string::npos)
      << c.Record("BAD").log;
}

TEST(Compile, ASyntaxErrorIsCEWithTheCompilersMessageAndLeavesNoProgram) {
  SKIP_WITHOUT_BOX();
  Contest c({"P", "Q"});
  // A stale program of an earlier, older source must not pass for this one's.
  WriteFile(c.contestant / "P.exe", "#!/bin/sh\necho stale\n");
  // Set back an hour so that P.c is clearly the newer file; otherwise P.exe could count as up to
  // date and P.c would not be compiled.
  fs::last_write_time(c.contestant / "P.exe",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  c.Source("P.c", "syntax_error.c");
  WriteFile(c.contestant / "Q.py", "def f(:\n    pass\n");
  blackbox::RunResult r = c.Compile();
  EXPECT_EQ(r.exitCode, tools::kCompilerNotBuilt) << r.out;
  const tools::CompileRecord p = c.Record("P");
  EXPECT_EQ(p.status, tools::CompileStatus::kCompileError);
  EXPECT_EQ(p.exitCode, 1);
  // The position is given in the path inside the box, so the log shows no host directory.
  EXPECT_NE(p.log.find("/src/P.c:2:11: error: expected ';' before '}' token"), std::string::npos)
      << p.log;
  EXPECT_FALSE(c.HasProgram("P"));
  const tools::CompileRecord q = c.Record("Q");
  EXPECT_EQ(q.status, tools::CompileStatus::kCompileError);
  EXPECT_NE(q.log.find("SyntaxError"), std::string::npos) << q.log;
  EXPECT_FALSE(c.HasProgram("Q"));
  EXPECT_NE(r.out.find("P: C CE: the compiler ended with exit code 1"), std::string::npos) << r.out;
}

TEST(Compile, AnIncludeReachesNoHostFileAndNoFileBesideTheSource) {
  SKIP_WITHOUT_BOX();
  // The probe's ASSERTs only return from the helper, so this wrapper is needed to stop the test
  // before any source here is compiled without a working box.
  ASSERT_NO_FATAL_FAILURE(ExpectBoxTookEffect());
  Contest c({"SHADOW", "SIBLING", "UP"});
  c.Source("SHADOW.c", "include_shadow.c");
  c.Source("SIBLING.c", "include_sibling.c");
  // If this file were included, its #error text would show up in the log, which is checked for
  // below.
  WriteFile(c.contestant / "secret.h", "#error the sibling was read\n");
  WriteFile(c.contestant / "UP.c", "#include \"" + (c.contest / "verseny.dat").string() + "\"\n");
  blackbox::RunResult r = c.Compile();
  EXPECT_EQ(r.exitCode, tools::kCompilerNotBuilt) << r.out;
  // Each message must say that the file does not exist. A refusal such as "Permission denied"
  // would mean that the path can be seen in the box, and would fail the test.
  const struct {
    const char* task;
    std::string missing;
  } cases[] = {{"SHADOW", "/etc/shadow: No such file or directory"},
               {"SIBLING", "secret.h: No such file or directory"},
               {"UP", (c.contest / "verseny.dat").string() + ": No such file or directory"}};
  for (const auto& k : cases) {
    const tools::CompileRecord rec = c.Record(k.task);
    EXPECT_EQ(rec.status, tools::CompileStatus::kCompileError) << k.task;
    EXPECT_NE(rec.log.find(k.missing), std::string::npos) << rec.log;
    EXPECT_EQ(rec.log.find("the sibling was read"), std::string::npos) << rec.log;
  }
}

TEST(Compile, ASourceThatNeverEndsOrGrowsEndsAtALimit) {
  SKIP_WITHOUT_BOX();
  ASSERT_NO_FATAL_FAILURE(ExpectBoxTookEffect());
  Contest c({"ZERO", "RANDOM", "BOMB", "HUGE", "LOUD"});
  std::string loud;
  // Each line is an error of its own, so that the messages run far past the 4K allowed for the
  // log.
  for (int i = 0; i < 2000; ++i) loud += "int x" + std::to_string(i) + " = ;\n";
  WriteFile(c.contestant / "LOUD.c", loud);
  c.Source("ZERO.c", "include_zero.c");
  c.Source("RANDOM.c", "include_urandom.c");
  c.Source("BOMB.cpp", "template_bomb.cpp");
  c.Source("HUGE.c", "huge_array.c");
  const auto start = std::chrono::steady_clock::now();
  // Small limits keep the test short, and each has a source that should meet it: HUGE holds 1 GiB
  // against a program limit of 8M, while the endless ones run into the CPU, wall-clock or memory
  // limit.
  blackbox::RunResult r = c.Compile({"--cpu-ms=2000", "--wall-ms=6000", "--memory=192M",
                                     "--max-program=8M", "--scratch=64M", "--max-log=4K"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exitCode, tools::kCompilerNotBuilt) << r.out;
  // Each ends by 2 s of CPU or 6 s of wall clock at most.
  EXPECT_LT(took, std::chrono::seconds(4 * 6 + 5)) << r.out;
  using S = tools::CompileStatus;
  // Where two ends are allowed, the speed of the machine decides which limit is met first.
  const struct {
    const char* task;
    std::set<S> ends;
  } cases[] = {{"ZERO", {S::kTimedOut, S::kMemoryLimit}},
               {"RANDOM", {S::kTimedOut, S::kMemoryLimit}},
               {"BOMB", {S::kTimedOut, S::kMemoryLimit}},
               {"HUGE", {S::kOutputLimit}}};
  for (const auto& k : cases) {
    const tools::CompileRecord rec = c.Record(k.task);
    EXPECT_TRUE(k.ends.contains(rec.status))
        << k.task << ": " << tools::CompileStatusCode(rec.status) << " " << rec.message << "\n"
        << rec.log;
    EXPECT_FALSE(c.HasProgram(k.task));
  }
  // A log past its limit is cut, the compiler let finish.
  const tools::CompileRecord loudRecord = c.Record("LOUD");
  EXPECT_EQ(loudRecord.status, tools::CompileStatus::kCompileError) << loudRecord.message;
  // Exactly 4K: the log is filled up to its limit and not cut back to a whole line.
  EXPECT_EQ(loudRecord.log.size(), 4096u);
  EXPECT_TRUE(loudRecord.logCut);
  // The start of the log is what is kept. The first error is at the semicolon of "int x0 = ;",
  // column 10, so the 15 characters compared stop inside that number.
  EXPECT_EQ(loudRecord.log.substr(0, 15), "/src/LOUD.c:1:1");
  // Nothing of the boxes is left, and nothing was written but the records.
  for (int i = 0; i < 200 && BoxProcesses() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Killed processes may take a moment to vanish, so the loop above waits up to 200 * 10 ms = 2 s
  // before this counts.
  EXPECT_EQ(BoxProcesses(), 0);
  EXPECT_TRUE(fs::is_empty(c.scratch));
  // The whole listing is compared, so a stray file fails the test as surely as a missing one.
  EXPECT_EQ(Names(c.contest), (std::set<std::string>{"verseny.dat", "ZERO.be1", "RANDOM.be1",
                                                     "BOMB.be1", "HUGE.be1", "LOUD.be1"}));
  EXPECT_EQ(Names(c.contestant),
            (std::set<std::string>{"ZERO.c", "RANDOM.c", "BOMB.cpp", "HUGE.c", "ZERO.compile",
                                   "RANDOM.compile", "BOMB.compile", "HUGE.compile", "LOUD.c",
                                   "LOUD.compile"}));
}

TEST(Compile, WhatIsBuiltWhen) {
  SKIP_WITHOUT_BOX();
  Contest c({"NEW", "OLD", "TWO", "NONE", "LINK"});
  const auto now = fs::file_time_type::clock::now();
  // NEW: a source newer than its program; OLD: an older one.
  c.Source("NEW.c", "hello.c");
  WriteFile(c.contestant / "NEW.exe", "old program");
  fs::last_write_time(c.contestant / "NEW.exe", now - std::chrono::hours(1));
  c.Source("OLD.c", "syntax_error.c");
  // OLD.c does not compile, so if it were built after all, the prebuilt program would not survive
  // unchanged and a record would appear.
  fs::last_write_time(c.contestant / "OLD.c", now - std::chrono::hours(1));
  WriteFile(c.contestant / "OLD.exe", "prebuilt");
  // TWO: two sources of one task; NONE: a program without a source.
  c.Source("TWO.c", "hello.c");
  c.Source("TWO.cpp", "hello.cpp");
  WriteFile(c.contestant / "TWO.exe", "stale");
  WriteFile(c.contestant / "NONE.exe", "#!/bin/sh\n");
  // LINK: a source planted as a link to a host file.
  fs::create_symlink("/etc/shadow", c.contestant / "LINK.c");
  blackbox::RunResult r = c.Compile();
  EXPECT_EQ(r.exitCode, tools::kCompilerNotBuilt) << r.out;
  EXPECT_EQ(c.Record("NEW").status, tools::CompileStatus::kOk);
  EXPECT_NE(ReadFile(c.contestant / "NEW.exe"), "old program");
  EXPECT_EQ(ReadFile(c.contestant / "OLD.exe"), "prebuilt");
  // A record is written for an attempt to build, and a source older than its program gets none.
  EXPECT_FALSE(fs::exists(c.contestant / "OLD.compile"));
  const tools::CompileRecord two = c.Record("TWO");
  EXPECT_EQ(two.status, tools::CompileStatus::kCompileError);
  EXPECT_NE(two.message.find("TWO.c and TWO.cpp"), std::string::npos) << two.message;
  EXPECT_NE(r.out.find("TWO.c and TWO.cpp"), std::string::npos) << r.out;
  // With two sources neither is chosen, and the stale program goes too, so that it cannot be
  // graded as the result of either.
  EXPECT_FALSE(c.HasProgram("TWO"));
  EXPECT_EQ(ReadFile(c.contestant / "NONE.exe"), "#!/bin/sh\n");
  EXPECT_FALSE(fs::exists(c.contestant / "NONE.compile"));
  const tools::CompileRecord link = c.Record("LINK");
  EXPECT_EQ(link.status, tools::CompileStatus::kCompileError);
  // An empty log shows that no line of the linked file was quoted in an error message.
  EXPECT_EQ(link.log, "");
  EXPECT_TRUE(fs::is_symlink(c.contestant / "LINK.c"));

  // Again: what was built is now up to date; a touched source is rebuilt.
  r = c.Compile();
  EXPECT_NE(r.out.find("NEW: NEW.exe is up to date with NEW.c"), std::string::npos) << r.out;
  // A minute past the time taken at the start of the test, to be later than the NEW.exe built
  // since then.
  fs::last_write_time(c.contestant / "NEW.c", now + std::chrono::minutes(1));
  // Read before the next Compile, as the rebuild is proved by this time changing.
  const auto built = fs::last_write_time(c.contestant / "NEW.exe");
  r = c.Compile();
  EXPECT_NE(r.out.find("NEW: C OK"), std::string::npos) << r.out;
  EXPECT_NE(fs::last_write_time(c.contestant / "NEW.exe"), built);
}

// The drivers: grading compile on the job pool, and grade-all --compile
// before --run, on the example's contest; a bad table stops them first.
TEST(Compile, TheDriversBuildEveryContestantAndTheStandingsTellWhy) {
  SKIP_WITHOUT_BOX();
  TempDir tmp;
  fs::copy(fs::path(EXAMPLES_DIR) / "contest", tmp / "contest", fs::copy_options::recursive);
  fs::copy(EXAMPLE_JURY_DIR, tmp / "contest");  // the program its settings name
  for (const char* name : {"x", "y"}) fs::create_directories(tmp / name);
  // x gets one source that fails and one that compiles, y only one that compiles, so the summary
  // must count one contestant of each sort.
  fs::copy_file(kSources / "syntax_error.c", tmp / "x/POLC.c");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "contestants/gabor/VASAR.py", tmp / "x/VASAR.py");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "contestants/gabor/POLC.py", tmp / "y/POLC.py");
  WriteFile(tmp / "bad.yaml", "languages:\n  - name: C\n");
  const std::string grading = std::string(DRIVERS_DIR) + "/grading";
  auto run = [&](std::vector<std::string> args) {
    // bash takes the word after the script as $0, here the driver, and the rest as its arguments;
    // 2>&1 puts its error messages into the output that is checked.
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", grading});
    return blackbox::Run("/bin/bash", {.cwd = tmp.path(), .args = args});
  };
  blackbox::RunResult bad = run({"compile", "--languages", "bad.yaml", "contest", "x"});
  EXPECT_EQ(bad.exitCode, 2) << bad.out;
  EXPECT_NE(bad.out.find("bad.yaml:2: language C has no extensions"), std::string::npos) << bad.out;
  // No record even for a source that cannot compile: the bad table ends the run, with exit code 2,
  // before any source is tried.
  EXPECT_FALSE(fs::exists(tmp / "x/POLC.compile"));

  blackbox::RunResult c = run({"compile", "-j", "2", "contest", "x", "y"});
  EXPECT_EQ(c.exitCode, 1) << c.out;
  EXPECT_NE(c.out.find("POLC: C CE: the compiler ended with exit code 1"), std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("compile: 2 contestants: 1 with every source built or up to date, 1 with "
                       "a source that did not build"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("  x: a source did not build\n"), std::string::npos) << c.out;
  EXPECT_TRUE(fs::exists(tmp / "y/POLC.exe"));

  // Without its program y has to be compiled again by grade-all, which the "Python 3 OK" line
  // below shows.
  fs::remove(tmp / "y/POLC.exe");
  blackbox::RunResult g = run({"grade-all", "-j", "2", "--compile", "--run", "--install",
                               std::string(BIN_DIR) + "/checker", "--tools", TOOLS_DIR, "--bin",
                               BIN_DIR, "--standings", "results", "contest", "x", "y"});
  // Unlike compile, grade-all ends with 0 although a source of x did not build: that contestant is
  // graded as having no program, and the standings give the reason.
  EXPECT_EQ(g.exitCode, 0) << g.out;
  EXPECT_NE(g.out.find("y: compile\nPOLC: Python 3 OK"), std::string::npos) << g.out;
  EXPECT_NE(ReadFile(tmp / "x/POLC.grd").value_or("").find("nincs EXE"), std::string::npos);
  const std::string standings = ReadFile(tmp / "results/standings.txt").value_or("");
  EXPECT_NE(standings.find("  x: POLC: not built, CE: the compiler ended with exit code 1\n"),
            std::string::npos)
      << standings;
  EXPECT_NE(standings.find("   1  y             36      0     0       0     36   88\n"),
            std::string::npos)
      << standings;
}

}  // namespace
