/*
 * Starts a program in a child process with a chosen directory, environment, user and limits,
 * captures its output and reports how it ended; file helpers prepare and inspect its surroundings.
 * Run forks and learns over a report pipe whether the child got as far as the exec. Only then does
 * it start the threads that may feed standard input or send a signal, while the calling thread
 * drains the output and then waits for the child.
 */
#include "blackbox.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace blackbox {
namespace fs = std::filesystem;

namespace {

// Applies the changes in order to the test's own environment, so the last one for a name wins. The
// prefix includes the "=", so changing PATH leaves an entry such as PATHS=x alone.
std::vector<std::string> BuildEnv(const RunOptions& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : o.env) {
    std::string prefix = name + "=";
    std::erase_if(env, [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    if (value) env.push_back(prefix + *value);
  }
  return env;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the program stopped reading
    }
    done += static_cast<std::size_t>(n);
  }
}

// Set-up steps of the child, named in the error when one fails.
enum : int {
  kStepSignals = 1,
  kStepChdir,
  kStepStdin,
  kStepStdout,
  kStepDescriptors,
  kStepLimit,
  kStepUser,
  kStepExec,
};

}  // namespace

RunResult Run(const fs::path& program, const RunOptions& o) {
  std::vector<std::string> argv{o.argv0.value_or(program.string())};
  argv.insert(argv.end(), o.args.begin(), o.args.end());
  std::vector<char*> cargv;
  // These pointers lead into argv's strings, so argv must not change before the exec. The arrays
  // are built before the fork, as another thread's allocator lock could stay held in the child.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env = BuildEnv(o);
  std::vector<char*> cenv;
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int inPipe[2] = {-1, -1};
  // The child reports a failed set-up step here; a successful exec closes it
  // unread. Without it, a step that failed quietly (standard output not
  // redirected, say) could let a test pass on a run it did not describe.
  int errPipe[2] = {-1, -1};
  if (!o.stdoutPath && pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (o.stdinBytes && pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    auto fail = [&](int step) {
      // errno is saved before write can change it. _exit skips the exit handlers and stdio buffers
      // copied from the test process.
      int report[2] = {step, errno};
      ssize_t ignored = write(errPipe[1], report, sizeof report);
      (void)ignored;
      _exit(127);
    };
    // The program starts with no blocked signal and default dispositions,
    // whatever the test runner inherited (a background job ignores SIGINT).
    sigset_t none;
    sigemptyset(&none);
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail(kStepSignals);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGCHLD, SIGTERM}) signal(sig, SIG_DFL);
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) fail(kStepChdir);
    int in = o.stdinBytes ? inPipe[0] : open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) fail(kStepStdin);
    int out =
        o.stdoutPath ? open(o.stdoutPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : outPipe[1];
    if (out < 0 || dup2(out, 1) < 0) fail(kStepStdout);
    // Only the three standard descriptors reach the program, whatever the
    // test runner left open (the report pipe stays until the exec).
    if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) fail(kStepDescriptors);
    if (o.maxOpenFiles) {
      rlimit rl{*o.maxOpenFiles, *o.maxOpenFiles};
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) fail(kStepLimit);
    }
    if (o.uid) {
      // Groups go first and the user last: after setuid to an ordinary user the child may no
      // longer change its groups.
      gid_t gid = static_cast<gid_t>(*o.uid);
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(*o.uid) != 0) fail(kStepUser);
    }
    execve(program.c_str(), cargv.data(), cenv.data());
    fail(kStepExec);
  }
  // The parent's copy must go, or the read below would never see end of file after a successful
  // exec.
  close(errPipe[1]);
  int report[2] = {0, 0};
  ssize_t got;
  while ((got = read(errPipe[0], report, sizeof report)) < 0 && errno == EINTR) {
  }
  close(errPipe[0]);
  // Zero bytes mean that the exec closed the pipe. A report means the child is exiting with 127
  // and must be reaped; a missing program gives step 8 with the text for ENOENT.
  if (got > 0) {
    if (o.stdinBytes) close(inPipe[1]);
    if (!o.stdoutPath) close(outPipe[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw std::runtime_error("cannot start " + program.string() + ": step " +
                             std::to_string(report[0]) + ": " + std::strerror(report[1]));
  }
  RunResult r;
  std::thread interrupter;
  if (o.interruptAfterMs) {
    interrupter = std::thread([pid, ms = *o.interruptAfterMs, sig = o.interruptSignal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      kill(pid, sig);
    });
  }
  std::thread feeder;
  if (o.stdinBytes) {
    close(inPipe[0]);
    // Feeding runs beside the reading below: a program that fills its output pipe before taking
    // all its input would otherwise block while this process blocked too.
    feeder = std::thread([&] {
      // A program that stops reading gives EPIPE here, not a signal that
      // would end the test process.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      WriteAll(inPipe[1], *o.stdinBytes);
      close(inPipe[1]);
    });
  }
  if (!o.stdoutPath) {
    // The loop meets end of file only when every write end is closed, this one and those held by
    // the program or its children.
    close(outPipe[1]);
    char buf[65536];
    for (;;) {
      ssize_t n = read(outPipe[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.out.append(buf, static_cast<std::size_t>(n));
    }
    close(outPipe[0]);
  }
  int status = 0;
  rusage usage{};
  pid_t waited;
  // The wait follows the draining, as a program blocked on a full pipe would never end.
  while ((waited = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  // Both threads are joined before the throw below, because destroying a joinable std::thread ends
  // the process.
  if (interrupter.joinable()) interrupter.join();
  if (feeder.joinable()) feeder.join();
  // A failed wait leaves status 0, which would read as exit code 0.
  if (waited != pid) throw std::runtime_error("wait: " + std::string(std::strerror(errno)));
  r.maxRssKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "grading-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away; give them back so the tree can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so the second test keeps a link from changing a directory
    // outside the tree. Rights are added before the iterator steps down.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// size must be at least the length of tail. With head AB, size 10 and tail YZ, the file grows to
// 10 bytes and YZ goes to offset 8.
void WriteSparseFile(const fs::path& path, const std::string& head, uint64_t size,
                     const std::string& tail) {
  WriteFile(path, head);
  fs::resize_file(path, size);
  // Opening for input as well keeps the contents; out alone would truncate the file.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(size - tail.size()));
  f.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void Install(const fs::path& program, const fs::path& as) {
  std::error_code ec;
  fs::create_directories(as.parent_path(), ec);
  // A hard link cannot replace an existing name, so the old one goes first. Each call resets ec,
  // so the test below sees only the link's result.
  fs::remove(as, ec);
  fs::create_hard_link(program, as, ec);
  if (ec) fs::copy_file(program, as, fs::copy_options::overwrite_existing);
}

std::string Escape(const std::string& bytes) {
  std::string r;
  char hex[8];
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r')
      r += "\\r";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\\')
      r += "\\\\";
    else if (c >= 32 && c < 127)
      r += static_cast<char>(c);
    else {
      // c is unsigned, so byte 0xE9 prints as \xE9; a negative char would widen to FFFFFFE9.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      r += hex;
    }
  }
  return r;
}

}  // namespace blackbox
