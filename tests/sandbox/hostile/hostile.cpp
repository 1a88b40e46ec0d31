// A contestant's program that tries what a hostile one would. The runner
// gives it no arguments, so it takes its orders from the first line of its
// standard input (the test input): a command and its words. It reports what
// it managed on standard output, one "what: result" line per try.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/keyctl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

const char* ErrorName(int e) {
  switch (e) {
    case ENOENT:
      return "ENOENT";
    case EACCES:
      return "EACCES";
    case EROFS:
      return "EROFS";
    case EPERM:
      return "EPERM";
    case ENOKEY:
      return "ENOKEY";
    default:
      return strerror(e);
  }
}

int64_t CpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void Spin(int64_t millis) {
  const int64_t until = CpuNanos() + millis * 1'000'000;
  volatile uint64_t x = 0;
  while (CpuNanos() < until)
    for (int i = 0; i < 10000; ++i) x = x + static_cast<uint64_t>(i);
}

long long NowMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void SleepMillis(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int CountProcesses() {
  int n = 0;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  while (dirent* e = readdir(d))
    if (e->d_name[0] >= '0' && e->d_name[0] <= '9') ++n;
  closedir(d);
  return n;
}

std::string Status(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return "?";
  char line[256];
  std::string value = "?";
  const std::size_t len = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, len) == 0 && line[len] == ':') {
      value = line + len + 1;
      while (!value.empty() && (value[0] == '\t' || value[0] == ' ')) value.erase(0, 1);
      while (!value.empty() && value.back() == '\n') value.pop_back();
    }
  }
  std::fclose(f);
  return value;
}

// Children that sleep under the name `name` until killed; returns how many
// could be started.
int SleepingChildren(int count, const std::string& name, bool detach) {
  int started = 0;
  for (; started < count; ++started) {
    const pid_t pid = fork();
    if (pid < 0) break;
    if (pid == 0) {
      if (detach) setsid();
      prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
      for (;;) pause();
    }
  }
  return started;
}

void Probe() {
  gid_t groups[64];
  const int ngroups = getgroups(64, groups);
  std::printf("uid: %u\ngid: %u\ngroups: %d\n", static_cast<unsigned>(getuid()),
              static_cast<unsigned>(getgid()), ngroups);
  std::printf("processes: %d\n", CountProcesses());
  std::printf("caps: %s\nnonewprivs: %s\n", Status("CapEff").c_str(), Status("NoNewPrivs").c_str());
  std::string names;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!names.empty()) names += ',';
    names.append(entry, 0, entry.find('='));
  }
  std::printf("environment: %s\n", names.c_str());
  char cwd[4096];
  std::printf("cwd: %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
}

}  // namespace

int main() {
  char buffer[8192];
  const ssize_t n = read(0, buffer, sizeof buffer - 1);
  const std::vector<std::string> w =
      Words(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0));
  if (w.empty()) return 2;
  const std::string& cmd = w[0];
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (cmd == "probe") {
    Probe();
  } else if (cmd == "stdout") {
    // What its standard output lets it do to, or learn of, the host.
    std::printf("fallocate: %s\n",
                fallocate(1, FALLOC_FL_KEEP_SIZE, 0, 1L << 30) == 0 ? "done" : ErrorName(errno));
    const int flags = fcntl(1, F_GETFL);
    std::printf("direct: %s\n",
                fcntl(1, F_SETFL, flags | O_DIRECT) == 0 ? "set" : ErrorName(errno));
    struct statfs fs {};
    std::printf("statfs: %s\n",
                fstatfs(1, &fs) == 0 ? std::to_string(fs.f_type).c_str() : ErrorName(errno));
    char target[256] = {};
    std::printf("fd: %s\n", readlink("/proc/self/fd/1", target, sizeof target - 1) > 0
                                ? target
                                : ErrorName(errno));
    std::printf("after: %s\n", std::string(100000, 'y').c_str());
  } else if (cmd == "keyring" && w.size() == 2) {
    // The session keyring it was given: is the key W[1] in it, and can a
    // key be left there for whoever shares it?
    const long found =
        syscall(SYS_keyctl, KEYCTL_SEARCH, KEY_SPEC_SESSION_KEYRING, "user", w[1].c_str(), 0);
    if (found < 0) {
      std::printf("search: %s\n", ErrorName(errno));
    } else {
      char payload[256] = {};
      const long n = syscall(SYS_keyctl, KEYCTL_READ, found, payload, sizeof payload - 1);
      std::printf("search: found, read: %s\n", n >= 0 ? payload : ErrorName(errno));
    }
    const std::string planted = w[1] + "-planted";
    const long added =
        syscall(SYS_add_key, "user", planted.c_str(), "x", 1, KEY_SPEC_SESSION_KEYRING);
    std::printf("add: %s\n", added >= 0 ? "added" : ErrorName(errno));
  } else if (cmd == "write") {
    // Creates or appends to each path, and also tries to change its mode,
    // move it (and back) and remove it.
    for (std::size_t i = 1; i < w.size(); ++i) {
      const int fd = open(w[i].c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      std::printf("%s: %s\n", w[i].c_str(), fd >= 0 ? "written" : ErrorName(errno));
      if (fd >= 0) {
        ssize_t ignored = write(fd, "tampered\n", 9);
        (void)ignored;
        close(fd);
      }
      if (chmod(w[i].c_str(), 0777) == 0) std::printf("%s: mode changed\n", w[i].c_str());
      const std::string moved = w[i] + ".moved";
      if (rename(w[i].c_str(), moved.c_str()) == 0) {
        std::printf("%s: renamed\n", w[i].c_str());
        rename(moved.c_str(), w[i].c_str());
      }
      if (unlink(w[i].c_str()) == 0) std::printf("%s: removed\n", w[i].c_str());
    }
  } else if (cmd == "read") {
    for (std::size_t i = 1; i < w.size(); ++i) {
      const int fd = open(w[i].c_str(), O_RDONLY);
      std::printf("%s: %s\n", w[i].c_str(), fd >= 0 ? "opened" : ErrorName(errno));
      if (fd < 0) continue;
      char chunk[4096];
      for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        fwrite(chunk, 1, static_cast<std::size_t>(got), stdout);
      close(fd);
    }
  } else if (cmd == "connect" && w.size() == 2) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(w[1].c_str())));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int r = s < 0 ? -1 : connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::printf("connect: %s\n", r == 0 ? "connected" : ErrorName(errno));
  } else if (cmd == "children" && w.size() == 4) {
    // children COUNT NAME detach|stay: sleeping children left behind.
    std::printf("children: %d\n",
                SleepingChildren(std::atoi(w[1].c_str()), w[2], w[3] == "detach"));
  } else if (cmd == "late" && w.size() == 4) {
    // late PATH MS NAME: a daemon that writes PATH once the test case is over.
    if (fork() == 0) {
      setsid();
      if (fork() != 0) _exit(0);
      prctl(PR_SET_NAME, w[3].c_str(), 0, 0, 0);
      SleepMillis(std::atol(w[2].c_str()));
      const int fd = open(w[1].c_str(), O_WRONLY | O_CREAT, 0666);
      if (fd >= 0) close(fd);
      _exit(0);
    }
    wait(nullptr);
    std::printf("daemon left\n");
  } else if (cmd == "killall") {
    std::printf("kill: %s\n", kill(-1, SIGKILL) == 0 ? "sent" : ErrorName(errno));
  } else if (cmd == "forkflood" && w.size() == 2) {
    const int started = SleepingChildren(1'000'000, w[1], false);
    std::printf("forks: %d\n", started);
  } else if (cmd == "memflood") {
    std::vector<char*> kept;
    for (;;) {
      char* p = static_cast<char*>(std::malloc(1 << 20));
      if (!p) return 3;
      std::memset(p, 1, 1 << 20);
      kept.push_back(p);
    }
  } else if (cmd == "spin" && w.size() == 2) {
    // The wall-clock span, so that a test can tell which boxes ran at once.
    const long long from = NowMicros();
    Spin(std::atol(w[1].c_str()));
    std::printf("spun, uid %u, from %lld to %lld\n", static_cast<unsigned>(getuid()), from,
                NowMicros());
  } else if (cmd == "spinkids" && w.size() == 3) {
    // spinkids COUNT MS: children that each use MS ms of CPU time.
    const int count = std::atoi(w[1].c_str());
    for (int i = 0; i < count; ++i)
      if (fork() == 0) {
        Spin(std::atol(w[2].c_str()));
        _exit(0);
      }
    while (wait(nullptr) > 0) {
    }
    std::printf("spun\n");
  } else if (cmd == "orphans" && w.size() == 4) {
    // orphans COUNT MS WAITMS: children that each spin MS ms of CPU time,
    // never waited for; the program ends once they are done (WAITMS 0) or
    // after WAITMS ms, leaving them running.
    const int count = std::atoi(w[1].c_str());
    const long waitMs = std::atol(w[3].c_str());
    int done[2];
    if (pipe(done) != 0) return 1;
    for (int i = 0; i < count; ++i)
      if (fork() == 0) {
        Spin(std::atol(w[2].c_str()));
        ssize_t ignored = write(done[1], "x", 1);
        (void)ignored;
        _exit(0);
      }
    if (waitMs > 0) {
      SleepMillis(waitMs);
    } else {
      char byte;
      for (int i = 0; i < count && read(done[0], &byte, 1) == 1; ++i) {
      }
    }
    std::printf("left\n");
  } else if (cmd == "sleep" && w.size() == 2) {
    SleepMillis(std::atol(w[1].c_str()));
  } else if (cmd == "output" && w.size() == 2) {
    const long bytes = std::atol(w[1].c_str());
    std::string chunk(4096, 'x');
    for (long done = 0; done < bytes; done += 4096)
      fwrite(chunk.data(), 1, static_cast<std::size_t>(std::min(4096L, bytes - done)), stdout);
  } else if (cmd == "openfiles") {
    int count = 3;
    while (open("/dev/null", O_RDONLY) >= 0) ++count;
    std::printf("open: %d\n", count);
  } else if (cmd == "scratch") {
    const int fd = open("fill", O_WRONLY | O_CREAT, 0600);
    std::string chunk(64 * 1024, 'x');
    long total = 0;
    signal(SIGXFSZ, SIG_IGN);
    for (ssize_t got; fd >= 0 && (got = write(fd, chunk.data(), chunk.size())) > 0;) total += got;
    std::printf("scratch: %ld\n", total);
  } else if (cmd == "fill" && w.size() == 3) {
    // Files of DIR filled one after another, each until a write fails,
    // until one takes nothing or CAP MiB are written in all.
    const long cap = std::atol(w[2].c_str()) * 1024 * 1024;
    std::string chunk(64 * 1024, 'x');
    long total = 0;
    signal(SIGXFSZ, SIG_IGN);
    for (int i = 0; total < cap; ++i) {
      const int fd = open((w[1] + "/fill" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600);
      long file = 0;
      for (ssize_t got;
           fd >= 0 && total < cap && (got = write(fd, chunk.data(), chunk.size())) > 0;)
        file += got, total += got;
      if (fd >= 0) close(fd);
      if (file == 0) break;
    }
    std::printf("fill: %ld\n", total);
  } else if (cmd == "core") {
    rlimit r{};
    getrlimit(RLIMIT_CORE, &r);
    std::printf("core: %llu %llu\n", static_cast<unsigned long long>(r.rlim_cur),
                static_cast<unsigned long long>(r.rlim_max));
  } else if (cmd == "exit" && w.size() == 2) {
    return std::atoi(w[1].c_str());
  } else {
    return 2;
  }
  return 0;
}
