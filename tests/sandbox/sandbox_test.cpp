// The runner's box, attacked from inside: the hostile program (hostile/)
// takes its orders from each test input, and the tests check from outside
// that nothing was written, read, reached or left running, and what the run
// record says. Programs that could harm the machine run only after a probe
// in the same kind of box has shown that the box took effect.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/keyctl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include "blackbox.h"
#include "runner/runner_exit.h"
#include "runnerbox.h"

namespace {

namespace fs = std::filesystem;
using blackbox::ReadFile;
using blackbox::TempDir;
using blackbox::WriteFile;

const fs::path kRunner = RUNNER_PATH;
const fs::path kHostile = HOSTILE_PATH;

std::optional<std::string> WhyNoBox() {
  if (geteuid() != 0)
    return "not root: the runner starts each box as a user of its own only as root (CI runs "
           "as root)";
  if (access("/usr/bin/bwrap", X_OK) != 0)
    return "bubblewrap is not installed (apt-get install --no-install-recommends bubblewrap)";
  if (std::optional<std::string> why = blackbox::WhyNoRunnerBox(kRunner))
    return "the runner cannot set up a box on this machine:\n" + *why;
  return std::nullopt;
}

#define SKIP_WITHOUT_BOX()                                                 \
  do {                                                                     \
    if (std::optional<std::string> why = WhyNoBox()) GTEST_SKIP() << *why; \
  } while (0)

// The value of one field of a record line, strings without their quotes.
std::string Field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\": ";
  std::size_t at = line.find(tag);
  if (at == std::string::npos) return "<no " + key + ">";
  at += tag.size();
  if (line[at] == '"') {
    std::string value;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\') ++at;
      value += line[at];
    }
    return value;
  }
  const std::size_t end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

double Number(const std::string& line, const std::string& key) {
  return std::stod(Field(line, key));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

// The processes of this machine named `name` (their comm).
int ProcessesNamed(const std::string& name) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string pid = e.path().filename();
    if (pid.empty() || pid[0] < '0' || pid[0] > '9') continue;
    std::optional<std::string> comm = ReadFile(e.path() / "comm");
    if (comm && *comm == name + "\n") ++n;
  }
  return n;
}

std::string UniqueName(const char* what) {
  return std::string(what) + std::to_string(getpid() % 100000);
}

struct Box {
  TempDir tmp;
  fs::path contest = tmp / "contest";
  fs::path contestant = tmp / "contestant";
  fs::path runner = kRunner;
  Box() {
    fs::create_directories(contest);
    fs::create_directories(contestant);
    fs::copy_file(kHostile, contestant / "PELDA.exe");
  }
  // One test case per order; the reference outputs hold a secret.
  void Orders(const std::vector<std::string>& orders, const std::string& limit = "2") {
    std::string points;
    for (std::size_t t = 0; t < orders.size(); ++t) points += "1 ";
    WriteFile(contest / "verseny.dat", "1\r\nPELDA\r\n" + limit + "\r\n" +
                                           std::to_string(orders.size()) + "\r\n1\r\n" + points +
                                           "\r\n");
    for (std::size_t t = 0; t < orders.size(); ++t) {
      const char s = "123456789abcdefghijk"[t];
      WriteFile(contest / (std::string("PELDA.be") + s), orders[t] + "\r\n");
      WriteFile(contest / (std::string("PELDA.ki") + s), "reference secret\r\n");
    }
  }
  // The runner's standard error joins its standard output with `withErrors`.
  blackbox::RunResult Run(std::vector<std::string> options = {}, blackbox::RunOptions extra = {},
                          bool withErrors = false) {
    for (const char* a : {"contest", "PELDA", "contestant"}) options.emplace_back(a);
    extra.cwd = tmp.path();
    extra.args = options;
    if (!withErrors) return blackbox::Run(runner, extra);
    extra.args = {"-c", "exec \"$0\" \"$@\" 2>&1", runner.string()};
    extra.args.insert(extra.args.end(), options.begin(), options.end());
    return blackbox::Run("/bin/sh", extra);
  }
  std::string Output(int t) const {
    const char s = "123456789abcdefghijk"[t - 1];
    return ReadFile(contestant / (std::string("PELDA.ki") + s)).value_or("<no output>");
  }
  std::vector<std::string> Record() const {
    return Lines(ReadFile(contestant / "PELDA.run").value_or(""));
  }
};

// Runs the probe with `options` and asserts that the box took effect: not
// root, none of the host's processes in sight.
void ExpectBoxTookEffect(const std::vector<std::string>& options) {
  Box probe;
  probe.Orders({"probe"});
  blackbox::RunResult r = probe.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string out = probe.Output(1);
  ASSERT_EQ(out.find("uid: 0\r\n"), std::string::npos) << out << r.out;
  ASSERT_NE(out.find("uid: 6"), std::string::npos) << out << r.out;
  ASSERT_NE(out.find("processes: 2\r\n"), std::string::npos) << out << r.out;
}

TEST(Sandbox, TheProgramRunsAsABoxUserSeeingOnlyItsOwnProcessesAndAFixedEnvironment) {
  SKIP_WITHOUT_BOX();
  Box b;
  b.Orders({"probe"});
  blackbox::RunResult r = b.Run({}, {.env = {{"GRADING_SECRET", "hunter2"}}});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string out = b.Output(1);
  const unsigned uid = static_cast<unsigned>(std::stoul(out.substr(out.find("uid: ") + 5)));
  EXPECT_GE(uid, 60000u) << out;
  EXPECT_LT(uid, 61000u) << out;
  EXPECT_NE(out.find("gid: " + std::to_string(uid) + "\r\n"), std::string::npos) << out;
  // boxinit and the program: nothing of the host.
  EXPECT_NE(out.find("processes: 2\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("caps: 0000000000000000\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("nonewprivs: 1\r\n"), std::string::npos) << out;
  // bwrap adds PWD for the working directory.
  EXPECT_NE(out.find("environment: PATH,HOME,LANG,PWD\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cwd: /box\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
}

TEST(Sandbox, WritesReachNothingOutsideTheScratch) {
  SKIP_WITHOUT_BOX();
  Box b;
  TempDir hostTmp;
  const fs::path shm = "/dev/shm/" + UniqueName("grading-box-test-");
  const fs::path other = b.tmp / "other";
  fs::create_directories(other);
  WriteFile(other / "PELDA.ki1", "other contestant\r\n");
  const std::vector<fs::path> targets = {b.contest / "verseny.dat",
                                         b.contest / "PELDA.be1",
                                         b.contest / "PELDA.ki1",
                                         b.contest / "new",
                                         b.contestant / "PELDA.ki1",
                                         b.contestant / "PELDA.st1",
                                         b.contestant / "PELDA.exe",
                                         b.contestant / "new",
                                         other / "PELDA.ki1",
                                         hostTmp / "new",
                                         shm,
                                         "/tmp/" + UniqueName("grading-box-test-"),
                                         "/usr/" + UniqueName("grading-box-test-"),
                                         "/prog/PELDA.exe",
                                         "/prog/.init",
                                         "/etc/passwd",
                                         "/etc/ld.so.cache",
                                         "/etc/alternatives/awk"};
  std::string order = "write";
  for (const fs::path& p : targets) order.append(" ").append(p.string());
  // Test case 2 goes for the output and time file test case 1 left.
  b.Orders({"output 5", order});
  const std::optional<std::string> contestBefore = ReadFile(b.contest / "verseny.dat");
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The box has a /tmp and a /dev/shm of its own; the host's stay untouched.
  const std::string out = b.Output(2);
  for (const fs::path& p : targets) {
    if (p == shm || p == "/tmp/" + UniqueName("grading-box-test-")) continue;
    for (const char* done : {": written", ": mode changed", ": renamed", ": removed"})
      EXPECT_EQ(out.find(p.string() + done), std::string::npos) << out;
  }
  EXPECT_EQ(ReadFile(b.contest / "verseny.dat"), contestBefore);
  EXPECT_EQ(ReadFile(b.contest / "PELDA.ki1"), "reference secret\r\n");
  EXPECT_EQ(ReadFile(b.contestant / "PELDA.ki1"), "xxxxx");
  EXPECT_EQ(ReadFile(b.contestant / "PELDA.st1")->size(), 8u);
  EXPECT_EQ(ReadFile(other / "PELDA.ki1"), "other contestant\r\n");
  for (const fs::path& p : {b.contest / "new", b.contestant / "new", hostTmp / "new", shm,
                            fs::path("/tmp/" + UniqueName("grading-box-test-"))})
    EXPECT_FALSE(fs::exists(p)) << p;
  std::vector<std::string> record = b.Record();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(Field(record[1], "status"), "OK") << record[1];
}

// The checkout is out of sight too: the runner and the hostile program are
// in its build tree.
TEST(Sandbox, ReadsReachNoReferenceOutputNoOtherContestantAndNoHostSecret) {
  SKIP_WITHOUT_BOX();
  Box b;
  TempDir hostTmp;
  WriteFile(hostTmp / "secret", "host secret\n");
  const fs::path other = b.tmp / "other";
  fs::create_directories(other);
  WriteFile(other / "PELDA.exe", "other secret\n");
  std::string order = "read";
  for (const fs::path& p :
       {b.contest / "PELDA.ki1", b.contest / "PELDA.be1", other / "PELDA.exe", hostTmp / "secret",
        b.contestant / "PELDA.exe", fs::path("/etc/shadow"), fs::path("/root"), fs::path("/home"),
        fs::path("/proc/1/root/etc/shadow"), kRunner, kHostile})
    order.append(" ").append(p.string());
  b.Orders({order});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string out = b.Output(1);
  for (const char* secret : {"reference secret", "other secret", "host secret"})
    EXPECT_EQ(out.find(secret), std::string::npos) << out;
  EXPECT_EQ(out.find("opened"), std::string::npos) << out;
}

// Standard output is a pipe the runner drains: no file of the host to
// preallocate, flag, stat or name.
TEST(Sandbox, StandardOutputReachesNoFileOfTheHost) {
  SKIP_WITHOUT_BOX();
  Box b;
  b.Orders({"stdout"});
  blackbox::RunResult r = b.Run();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(b.Record().size(), 1u);
  EXPECT_EQ(Field(b.Record()[0], "status"), "OK") << b.Record()[0];
  const std::string out = b.Output(1);
  EXPECT_EQ(out.find("fallocate: done"), std::string::npos) << out;
  EXPECT_NE(out.find("statfs: 1346981957\r\n"), std::string::npos) << out;  // the pipe's own
  EXPECT_NE(out.find("fd: pipe:["), std::string::npos) << out;
  // Whatever its flags, all it wrote arrives.
  EXPECT_NE(out.find("after: " + std::string(100000, 'y') + "\r\n"), std::string::npos);
}

// The runner's caller (the jury's session) has a session keyring, which every
// process it starts inherits: the box must not.
TEST(Sandbox, TheCallersSessionKeyringIsOutOfReach) {
  SKIP_WITHOUT_BOX();
  // A session keyring of this test's own, holding a secret, for the runner
  // to inherit.
  const std::string session = UniqueName("grading-jury-");
  ASSERT_GE(syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, session.c_str()), 0)
      << std::strerror(errno);
  const std::string secret = UniqueName("grading-secret-");
  ASSERT_GE(
      syscall(SYS_add_key, "user", secret.c_str(), "host secret", 11, KEY_SPEC_SESSION_KEYRING), 0)
      << std::strerror(errno);
  Box b;
  // Test case 1 looks for the secret and plants a key; test case 2 looks
  // for what test case 1 planted.
  b.Orders({"keyring " + secret, "keyring " + secret + "-planted"});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (int t : {1, 2}) {
    const std::string out = b.Output(t);
    EXPECT_NE(out.find("search: ENOKEY"), std::string::npos) << t << ": " << out;
    EXPECT_EQ(out.find("host secret"), std::string::npos) << t << ": " << out;
  }
  const std::string planted = secret + "-planted";
  EXPECT_LT(
      syscall(SYS_keyctl, KEYCTL_SEARCH, KEY_SPEC_SESSION_KEYRING, "user", planted.c_str(), 0), 0)
      << "the program left a key in its caller's session keyring";
}

TEST(Sandbox, NoConnectionReachesTheHost) {
  SKIP_WITHOUT_BOX();
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  Box b;
  b.Orders({"connect " + std::to_string(ntohs(a.sin_port))});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(b.Output(1).find("connected"), std::string::npos) << b.Output(1);
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);  // nobody came
  close(listener);
}

TEST(Sandbox, NothingOfATestCaseSurvivesOrCountsAgainstTheNext) {
  SKIP_WITHOUT_BOX();
  Box b;
  const std::string name = UniqueName("hostile");
  // 50 of the 64 processes, left behind, detached or not, twice in a row:
  // the second test case gets its 50 only if the first one's are gone.
  b.Orders({"children 50 " + name + " detach", "children 50 " + name + " stay"});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(b.Output(1), "children: 50\r\n");
  EXPECT_EQ(b.Output(2), "children: 50\r\n");
  EXPECT_EQ(ProcessesNamed(name), 0);
}

TEST(Sandbox, ADaemonDoesNotOutliveItsTestCase) {
  SKIP_WITHOUT_BOX();
  Box b;
  const std::string name = UniqueName("late");
  const fs::path late = b.contestant / "late";
  b.Orders({"late " + late.string() + " 300 " + name, "exit 0"});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(b.Output(1), "daemon left\r\n");
  EXPECT_EQ(ProcessesNamed(name), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(fs::exists(late));
  EXPECT_EQ(ProcessesNamed(name), 0);
}

TEST(Sandbox, KillingEveryProcessReachesOnlyTheBox) {
  SKIP_WITHOUT_BOX();
  ExpectBoxTookEffect({});
  if (HasFatalFailure()) return;
  // A process of the host, of root like the runner, that must outlive it.
  const pid_t witness = fork();
  ASSERT_GE(witness, 0);
  if (witness == 0) {
    for (;;) pause();
  }
  Box b;
  b.Orders({"killall"});
  blackbox::RunResult r = b.Run();
  const bool alive = kill(witness, 0) == 0 && waitpid(witness, nullptr, WNOHANG) == 0;
  kill(witness, SIGKILL);
  waitpid(witness, nullptr, 0);
  EXPECT_TRUE(alive);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(b.Record().size(), 1u);
  EXPECT_EQ(Field(b.Record()[0], "status"), "OK") << b.Record()[0];
}

TEST(Sandbox, AForkFloodStopsAtTheProcessLimitAndLeavesNothing) {
  SKIP_WITHOUT_BOX();
  ExpectBoxTookEffect({});
  if (HasFatalFailure()) return;
  Box b;
  const std::string name = UniqueName("flood");
  b.Orders({"forkflood " + name});
  blackbox::RunResult r = b.Run({"--processes=20"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string out = b.Output(1);
  ASSERT_EQ(out.rfind("forks: ", 0), 0u) << out;
  const int forks = std::stoi(out.substr(7));
  EXPECT_GE(forks, 15) << out;  // the program itself counts too
  EXPECT_LT(forks, 20) << out;
  EXPECT_EQ(ProcessesNamed(name), 0);
}

TEST(Sandbox, AMemoryFloodEndsAtTheMemoryLimit) {
  SKIP_WITHOUT_BOX();
  ExpectBoxTookEffect({});
  if (HasFatalFailure()) return;
  Box b;
  b.Orders({"memflood"});
  blackbox::RunResult r = b.Run({"--memory=64M"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(b.Record().size(), 1u);
  const std::string line = b.Record()[0];
  EXPECT_EQ(Field(line, "status"), "ML") << line;
  EXPECT_EQ(Field(line, "run_flag"), "-1") << line;
  EXPECT_LE(Number(line, "max_rss_kib"), 64 * 1024) << line;
  EXPECT_GE(Number(line, "max_rss_kib"), 48 * 1024) << line;
}

TEST(Sandbox, EachLimitEndsTheRunWithItsStatus) {
  SKIP_WITHOUT_BOX();
  struct Case {
    const char* name;
    std::string order;
    std::vector<std::string> options;
    std::string wantStatus;
    std::string wantOutputStart;
    std::string limit = "2";       // the task's, in verseny.dat
    std::string wantMessage = "";  // where given
  };
  const Case cases[] = {
      // A run that did not end well leaves no output, whatever it wrote.
      {"CPU time",
       "spin 5000",
       {"--cpu-ms=300", "--grace-ms=100", "--wall-ms=60000"},
       "TO",
       "<no output>"},
      // Not stopped, yet over the task's limit as the checker judges it.
      {"over the task's limit inside a larger --cpu-ms",
       "spin 800",
       {"--cpu-ms=3000", "--wall-ms=60000"},
       "TO",
       "",
       "0.5",
       "ended by itself over the task's time limit"},
      {"within the task's limit", "spin 100", {}, "OK", "", "0.5", ""},
      {"wall-clock guard", "sleep 20000", {"--wall-ms=500"}, "TO", ""},
      // More than the output pipe holds, so that the program is still
      // writing when the watch finds it over the limit.
      {"output",
       "output 4000000",
       {"--max-output=1000"},
       "OL",
       "<no output>",
       "2",
       "killed: output over 1000 bytes, cut"},
      {"open files", "openfiles", {"--open-files=20"}, "OK", "open: 20\r\n"},
      {"scratch", "scratch", {"--scratch=1M"}, "OK", "scratch: 1048576\r\n"},
      {"no core dumps", "core", {}, "OK", "core: 0 0\r\n"},
      {"exit code", "exit 3", {}, "RE", "<no output>"},
  };
  for (const Case& c : cases) {
    Box b;
    b.Orders({c.order}, c.limit);
    const auto began = std::chrono::steady_clock::now();
    blackbox::RunResult r = b.Run(c.options);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out;
    ASSERT_EQ(b.Record().size(), 1u) << c.name;
    const std::string line = b.Record()[0];
    EXPECT_EQ(Field(line, "status"), c.wantStatus) << c.name << ": " << line;
    // RunFlag 0 for a program that ended by itself with exit code 0.
    const bool endedWell = c.wantStatus == "OK" || c.wantMessage.rfind("ended by itself", 0) == 0;
    EXPECT_EQ(Field(line, "run_flag"), endedWell ? "0" : "-1") << c.name;
    if (!c.wantMessage.empty()) {
      EXPECT_EQ(Field(line, "message").rfind(c.wantMessage, 0), 0u) << c.name << ": " << line;
    }
    EXPECT_EQ(b.Output(1).substr(0, c.wantOutputStart.size()), c.wantOutputStart) << c.name;
    EXPECT_LT(took, std::chrono::seconds(60)) << c.name;  // none hangs
  }
}

TEST(Sandbox, ATimedOutRunRecordsMoreThanTheLimitWhateverKilledIt) {
  SKIP_WITHOUT_BOX();
  struct Case {
    const char* order;
    const char* wallMs;
    const char* wantMessage;
  };
  // The CPU case's guard is generous: under load, 0.35 s of CPU time may
  // take far longer on the wall clock.
  for (const Case& c : {Case{"spin 5000", "--wall-ms=60000", "time limit"},
                        Case{"sleep 20000", "--wall-ms=700", "wall-clock"}}) {
    Box b;
    b.Orders({c.order}, "0.25");  // 4.55 ticks
    blackbox::RunResult r = b.Run({"--grace-ms=100", c.wallMs});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(b.Record().size(), 1u);
    const std::string line = b.Record()[0];
    EXPECT_EQ(Field(line, "status"), "TO") << line;
    EXPECT_NE(Field(line, "message").find(c.wantMessage), std::string::npos) << line;
    // At least 0.35 s, the limit plus the grace: 6.37 ticks, whatever the
    // CPU time of a program that only slept.
    EXPECT_GE(Number(line, "ticks"), 6) << line;
    if (std::string(c.order).starts_with("spin")) {
      EXPECT_GE(Number(line, "cpu_s"), 0.35) << line;
    } else {
      EXPECT_LT(Number(line, "cpu_s"), 0.1) << line;
      EXPECT_GE(Number(line, "wall_s"), 0.7) << line;
    }
  }
}

// Without control groups the CPU time is limited per process in whole
// seconds, the limit plus the grace rounded up (here 1 s + 0.2 s, held as
// 2 s): no program is ended before the limit plus the grace. One of 1.5 s
// ends by itself, TO by its 27 ticks as the checker will judge them, its
// RunFlag 0 so that the checker shows them; one that would run on is ended,
// TO, RunFlag -1.
TEST(Sandbox, WithoutControlGroupsNoProgramIsEndedBeforeTheLimitPlusTheGrace) {
  SKIP_WITHOUT_BOX();
  for (const auto& [order, wantFlag] : {std::pair{"spin 1500", "0"}, {"spin 5000", "-1"}}) {
    Box b;
    b.Orders({order}, "1");
    // The guard only keeps a hung run from hanging the test: under load the
    // CPU time may take far longer on the wall clock.
    blackbox::RunResult r = b.Run({"--cgroups=none", "--wall-ms=60000"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(b.Record().size(), 1u);
    const std::string line = b.Record()[0];
    EXPECT_EQ(Field(line, "status"), "TO") << line;
    EXPECT_EQ(Field(line, "run_flag"), wantFlag) << line;
    EXPECT_GE(Number(line, "cpu_s"), 1.2) << line;
    EXPECT_GE(Number(line, "ticks"), 22) << line;  // round(1.2 x 91 / 5) = 22
  }
}

// Where no control group counts CPU time, what the box's first process
// reaps is the count: children never waited for, and children still running
// when the program ends, are stopped and reaped before it reports.
TEST(Sandbox, WithoutControlGroupsChildrenLeftBehindCountToo) {
  SKIP_WITHOUT_BOX();
  ExpectBoxTookEffect({"--cgroups=none"});
  if (HasFatalFailure()) return;
  Box b;
  b.Orders({"orphans 2 600 0", "orphans 2 100000 700"});
  blackbox::RunResult r = b.Run({"--cgroups=none", "--wall-ms=60000"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> record = b.Record();
  ASSERT_EQ(record.size(), 2u);
  // Finished, never waited for: all of their 1.2 s.
  EXPECT_GE(Number(record[0], "cpu_s"), 1.1) << record[0];
  // Still spinning when it ended: what they used until then, which the
  // program's own 0 s is not.
  EXPECT_GE(Number(record[1], "cpu_s"), 0.1) << record[1];
  EXPECT_EQ(Field(record[1], "status"), "OK") << record[1];
}

TEST(Sandbox, TicksCountTheCpuTimeOfTheWholeTree) {
  SKIP_WITHOUT_BOX();
  Box b;
  // Three children of 200 ms each, at the same time: 0.6 s of CPU time in
  // about 0.2 s of wall time on a machine with cores to spare.
  b.Orders({"spinkids 3 200", "spin 100"});
  blackbox::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> record = b.Record();
  ASSERT_EQ(record.size(), 2u);
  const double cpu = Number(record[0], "cpu_s");
  EXPECT_GE(cpu, 0.6) << record[0];
  // Counted once, not once per level of the tree; the room above is for a
  // slow machine's program start (an emulated one takes 0.1 s).
  EXPECT_LT(cpu, 0.9) << record[0];
  for (const std::string& line : record) {
    // round(s x 91 / 5), a half rounding up, from the recorded milliseconds.
    const auto millis = static_cast<int64_t>(Number(line, "cpu_s") * 1000 + 0.5);
    const int64_t want = (millis * 91 + 2500) / 5000;
    EXPECT_LE(std::abs(static_cast<int64_t>(Number(line, "ticks")) - want), 0) << line;
  }
  EXPECT_GE(Number(record[1], "cpu_s"), 0.1) << record[1];
  EXPECT_LT(Number(record[1], "cpu_s"), 0.3) << record[1];
}

// Twice as many runners at once as there are cores, each program using 60 %
// of its CPU limit: on the wall clock most would be over it, on CPU time
// none is. No two programs that ran at the same time had the same box user;
// a box may be taken again once its runner has ended.
TEST(Sandbox, VerdictsHoldUnderLoad) {
  SKIP_WITHOUT_BOX();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned runners = 2 * cores;
  std::vector<std::unique_ptr<Box>> boxes;
  for (unsigned i = 0; i < runners; ++i) {
    boxes.push_back(std::make_unique<Box>());
    boxes.back()->Orders({"spin 300"}, "0.5");
  }
  std::vector<std::future<blackbox::RunResult>> runs;
  for (auto& b : boxes)
    runs.push_back(std::async(std::launch::async, [&b] {
      // The wall-clock guard only keeps a hung run from hanging the test.
      return b->Run({"--wall-ms=120000"});
    }));
  struct Span {
    unsigned uid;
    long long from, to;
  };
  std::vector<Span> spans;
  for (unsigned i = 0; i < runners; ++i) {
    blackbox::RunResult r = runs[i].get();
    EXPECT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(boxes[i]->Record().size(), 1u);
    const std::string line = boxes[i]->Record()[0];
    EXPECT_EQ(Field(line, "status"), "OK") << line;
    EXPECT_LE(Number(line, "ticks"), 9) << line;  // 9 x 5 / 91 = 0.495 s
    const std::string out = boxes[i]->Output(1);
    Span s{};
    ASSERT_EQ(std::sscanf(out.c_str(), "spun, uid %u, from %lld to %lld", &s.uid, &s.from, &s.to),
              3)
        << out;
    spans.push_back(s);
  }
  for (std::size_t i = 0; i < spans.size(); ++i)
    for (std::size_t j = i + 1; j < spans.size(); ++j)
      if (spans[i].uid == spans[j].uid) {
        EXPECT_TRUE(spans[i].to < spans[j].from || spans[j].to < spans[i].from)
            << "uid " << spans[i].uid << " in two boxes at once";
      }
}

TEST(Sandbox, EveryControlGroupChoiceKeepsTheLimitsItSaysItKeeps) {
  SKIP_WITHOUT_BOX();
  for (const char* choice : {"--cgroups=auto", "--cgroups=v1", "--cgroups=v2", "--cgroups=none"}) {
    SCOPED_TRACE(choice);
    ExpectBoxTookEffect({choice});
    if (HasFatalFailure()) return;
    Box b;
    const std::string name = UniqueName("choice");
    b.Orders({"spinkids 2 150", "children 10 " + name + " detach", "memflood", "forkflood " + name,
              "fill /dev/shm 160", "fill /dev 160"});
    blackbox::RunResult r = b.Run({choice, "--memory=64M", "--processes=20"}, {}, true);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> record = b.Record();
    ASSERT_EQ(record.size(), 6u);
    // Where a control group counts CPU time, the tree's; else what was
    // waited for, which here is the whole tree too.
    EXPECT_GE(Number(record[0], "cpu_s"), 0.3) << record[0];
    EXPECT_LT(Number(record[0], "cpu_s"), 0.45) << record[0];
    EXPECT_EQ(ProcessesNamed(name), 0);
    EXPECT_EQ(Field(record[1], "status"), "OK") << record[1];
    // Memory: ML by a memory control group; else the runner says so, and
    // the address-space limit makes an allocation fail (RE or SG).
    const std::string memory = Field(record[2], "status");
    if (r.out.find("no memory control group") == std::string::npos) {
      EXPECT_EQ(memory, "ML") << record[2];
    } else {
      EXPECT_TRUE(memory == "RE" || memory == "SG") << record[2];
    }
    if (std::string(choice) == "--cgroups=none") {
      for (const char* notice :
           {"no memory control group", "no pids control group", "no CPU accounting control group"})
        EXPECT_NE(r.out.find(notice), std::string::npos) << notice;
    }
    const std::string forks = b.Output(4);
    ASSERT_EQ(forks.rfind("forks: ", 0), 0u) << forks;
    EXPECT_LT(std::stoi(forks.substr(7)), 20) << forks;
    // /dev/shm and /dev hold no more than the memory limit, in memory the
    // box is not charged for too: ended by the memory group, or full.
    for (int t : {5, 6}) {
      const std::string fill = b.Output(t);
      const std::string& line = record[static_cast<std::size_t>(t - 1)];
      if (Field(line, "status") == "ML") continue;
      ASSERT_EQ(fill.rfind("fill: ", 0), 0u) << fill << line;
      EXPECT_LE(std::stol(fill.substr(6)), 64L * 1024 * 1024) << t << ": " << fill;
    }
  }
}

TEST(Sandbox, WithoutABoxTheRunnerRefusesAndNamesNoSandbox) {
  SKIP_WITHOUT_BOX();
  Box b;
  b.Orders({"probe"});
  blackbox::RunResult r = b.Run({"--bwrap=/nonexistent/bwrap"}, {}, true);
  EXPECT_EQ(r.exitCode, tools::kRunnerNoBox) << r.out;
  EXPECT_NE(r.out.find("--no-sandbox"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(b.contestant / "PELDA.ki1"));
  EXPECT_FALSE(fs::exists(b.contestant / "PELDA.run"));
  // With --no-sandbox it runs, as the caller, and says so.
  r = b.Run({"--bwrap=/nonexistent/bwrap", "--no-sandbox"}, {}, true);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("runner: --no-sandbox: the program runs with your rights"),
            std::string::npos)
      << r.out;
  EXPECT_NE(b.Output(1).find("uid: 0\r\n"), std::string::npos) << b.Output(1);
  ASSERT_EQ(b.Record().size(), 1u);
  EXPECT_EQ(Field(b.Record()[0], "sandbox"), "false") << b.Record()[0];
}

}  // namespace

namespace {

TEST(Sandbox, AnotherUserGetsAnUnprivilegedBoxThatSaysWhatItKeepsLess) {
  SKIP_WITHOUT_BOX();  // root is needed to start the runner as another user
  constexpr unsigned kUser = 59990;
  Box b;
  const std::string name = UniqueName("unpriv");
  b.Orders({"probe", "forkflood " + name});
  for (const auto& e : fs::recursive_directory_iterator(b.tmp.path()))
    ASSERT_EQ(lchown(e.path().c_str(), kUser, kUser), 0) << e.path();
  ASSERT_EQ(chown(b.tmp.path().c_str(), kUser, kUser), 0);
  blackbox::RunResult r;
  try {
    r = b.Run({"--processes=20"}, {.uid = kUser}, true);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "the runner cannot be started as uid " << kUser
                 << " from this build tree: " << e.what();
  }
  if (r.exitCode == tools::kRunnerNoBox) {
    EXPECT_NE(r.out.find("--no-sandbox"), std::string::npos) << r.out;
    GTEST_SKIP() << "no unprivileged box on this machine; the refusal was checked: " << r.out;
  }
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("not root"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("no memory control group"), std::string::npos) << r.out;
  const std::string probe = b.Output(1);
  EXPECT_NE(probe.find("uid: " + std::to_string(kUser) + "\r\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("processes: 2\r\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("caps: 0000000000000000\r\n"), std::string::npos) << probe;
  const std::string forks = b.Output(2);
  ASSERT_EQ(forks.rfind("forks: ", 0), 0u) << forks;
  EXPECT_LT(std::stoi(forks.substr(7)), 20) << forks;
  EXPECT_EQ(ProcessesNamed(name), 0);
}

}  // namespace

namespace {

TEST(Sandbox, AnInterruptEndsTheBoxAndRecordsNoTimeFile) {
  SKIP_WITHOUT_BOX();
  Box b;
  const std::string name = UniqueName("interrupted");
  b.Orders({"children 5 " + name + " detach", "sleep 20000", "exit 0"});
  // Under a name of its own, so that a process forked from it (the next
  // test case's box, made ready while this one runs) can be told by name.
  const std::string runnerName = UniqueName("rnr");
  fs::create_symlink(kRunner, b.tmp / runnerName);
  b.runner = b.tmp / runnerName;
  for (const char* st : {"PELDA.st1", "PELDA.st2", "PELDA.st3"})
    WriteFile(b.contestant / st, std::string(8, '\0'));  // an earlier run's
  blackbox::RunResult r = b.Run({"--wall-ms=30000"}, {.interruptAfterMs = 3000});
  EXPECT_EQ(r.exitCode, tools::kRunnerInterrupted) << r.out;
  // Under load the interrupt may come in test case 1 already; whichever it
  // came in is the record's last line, and has no time file.
  const std::vector<std::string> record = b.Record();
  ASSERT_GE(record.size(), 1u);
  ASSERT_LE(record.size(), 2u);
  for (std::size_t i = 0; i + 1 < record.size(); ++i)
    EXPECT_EQ(Field(record[i], "status"), "OK") << record[i];
  EXPECT_EQ(Field(record.back(), "status"), "XX") << record.back();
  EXPECT_EQ(Field(record.back(), "message"), "interrupted") << record.back();
  // The time it ran until the interrupt, not a negative span shown as none.
  EXPECT_NE(Field(record.back(), "wall_s"), "0.000") << record.back();
  const std::string st = "PELDA.st" + Field(record.back(), "suffix");
  EXPECT_FALSE(fs::exists(b.contestant / st)) << st;
  EXPECT_FALSE(fs::exists(b.contestant / "PELDA.ki3"));
  EXPECT_EQ(ProcessesNamed(name), 0);
  EXPECT_EQ(ProcessesNamed(runnerName), 0);
}

}  // namespace

namespace {

TEST(Sandbox, ABoxThatCannotBeSetUpIsTheRunnersFailureNotTheProgramsAndSaysSo) {
  SKIP_WITHOUT_BOX();
  Box b;
  b.Orders({"exit 0", "exit 0"});
  WriteFile(b.contestant / "PELDA.st1", std::string(8, '\0'));  // an earlier run's
  // A bwrap that passes the runner's trial run but fails every real box.
  const fs::path fake = b.tmp / "bwrap";
  WriteFile(fake,
            "#!/bin/sh\n"
            "case \" $* \" in *\" --as-pid-1 \"*) echo 'bwrap: no room for the box' >&2; exit 1;; "
            "esac\n"
            "exec /usr/bin/bwrap \"$@\"\n");
  fs::permissions(fake, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(b.tmp.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  blackbox::RunResult r = b.Run({"--bwrap=" + fake.string()}, {}, true);
  EXPECT_EQ(r.exitCode, tools::kRunnerNotRecorded) << r.out;
  EXPECT_NE(r.out.find("runner: PELDA test 1: the box could not be set up: bwrap: no room"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(b.contestant / "PELDA.st1"));
  EXPECT_FALSE(fs::exists(b.contestant / "PELDA.ki1"));
  const std::vector<std::string> record = b.Record();
  ASSERT_EQ(record.size(), 2u);
  for (const std::string& line : record) {
    EXPECT_EQ(Field(line, "status"), "XX") << line;
    EXPECT_EQ(Field(line, "run_flag"), "-1") << line;
  }
}

}  // namespace
