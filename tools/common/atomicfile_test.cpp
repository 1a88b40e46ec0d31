#include "common/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Dir {
  fs::path path;
  Dir() {
    std::string pattern = (fs::temp_directory_path() / "atomicfile-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Dir() { fs::remove_all(path); }
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OutputFile, RegularFilesAppearWholeUnderTheirName) {
  Dir d;
  const fs::path target = d.path / "out.txt";
  std::string error;
  ASSERT_TRUE(tools::WriteOutputFile(target.string(), "new", 3, error)) << error;
  EXPECT_EQ(Slurp(target), "new");

  std::ofstream(target) << "older and longer";
  struct stat before;
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  ASSERT_TRUE(tools::WriteOutputFile(target.string(), "ab", 2, error)) << error;
  struct stat after;
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(Slurp(target), "ab");
  EXPECT_NE(before.st_ino, after.st_ino) << "replaced by a rename, not rewritten in place";
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 1) << "no temporary left";
}

// A pipe stands for /dev/null or /dev/stdout: renaming over one would put a
// regular file in the device's place.
TEST(OutputFile, NoRegularFileIsWrittenAsItIs) {
  Dir d;
  const fs::path fifo = d.path / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading first, without waiting, so that the write cannot
  // block and a broken write cannot hang the test.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string error;
  ASSERT_TRUE(tools::WriteOutputFile(fifo.string(), "through", 7, error)) << error;
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 1);
}

mode_t Umask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

// Both ways of committing without the fsync leave the file whole under its
// name, with the usual rights and no temporary, and it is on disk after.
TEST(PendingSync, FilesCommittedLaterStandWholeWithTheUsualRights) {
  Dir d;
  const fs::path written = d.path / "written";
  const fs::path committed = d.path / "committed";
  std::ofstream(written) << "older and longer";
  tools::PendingSync later;
  std::string error;
  ASSERT_TRUE(tools::WriteFileAtomically(written.string(), "new", 3, later, error)) << error;
  tools::TempFile t;
  ASSERT_TRUE(tools::CreateTemp(committed.string(), t));
  ASSERT_EQ(write(t.fd, "bytes", 5), 5);
  ASSERT_TRUE(tools::CommitTemp(t, later, error)) << error;
  for (const fs::path& p : {written, committed}) {
    struct stat info;
    ASSERT_EQ(stat(p.c_str(), &info), 0) << p;
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~Umask()) << p;
  }
  EXPECT_EQ(Slurp(written), "new");
  EXPECT_EQ(Slurp(committed), "bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 2) << "no temporary left";
  EXPECT_TRUE(later.SyncAll(error)) << error;
}

// A directory where the file goes stays where it is: the commit fails.
TEST(PendingSync, ADirectoryInTheFilesPlaceStaysAndTheCommitFails) {
  Dir d;
  const fs::path final = d.path / "final";
  fs::create_directory(final);
  std::ofstream(final / "inside") << "kept";
  tools::PendingSync later;
  std::string error;
  EXPECT_FALSE(tools::WriteFileAtomically(final.string(), "new", 3, later, error));
  EXPECT_NE(error.find(final.string()), std::string::npos) << error;
  EXPECT_EQ(Slurp(final / "inside"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path), {}), 1) << "no temporary left";
}

// Whatever stands in a committed file's place by the end is reported by its
// path, and the other files are still made durable; nothing is followed or
// waited for.
TEST(PendingSync, ReportsAFileThatNoLongerStands) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> replace;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"removed", [](const fs::path& p) { fs::remove(p); }, std::strerror(ENOENT)},
      {"a link to a file",
       [](const fs::path& p) {
         fs::rename(p, p.string() + ".real");
         fs::create_symlink(p.string() + ".real", p);
       },
       std::strerror(ELOOP)},
      {"a pipe",
       [](const fs::path& p) {
         fs::remove(p);
         mkfifo(p.c_str(), 0600);
       },
       "no longer a regular file"},
  };
  for (const Case& c : cases) {
    Dir d;
    tools::PendingSync later;
    std::string error;
    for (const char* name : {"a", "b", "c"})
      ASSERT_TRUE(tools::WriteFileAtomically((d.path / name).string(), "x", 1, later, error));
    c.replace(d.path / "b");
    EXPECT_FALSE(later.SyncAll(error)) << c.what;
    EXPECT_EQ(error, "cannot write out " + (d.path / "b").string() + ": " + c.why) << c.what;
    EXPECT_TRUE(later.SyncAll(error)) << c.what << ": a failure is reported once";
  }
}

// Leaves this thread, and only it (Linux keeps capabilities per thread),
// bound by file permissions, as an ordinary user is.
bool DropPermissionOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    data[cap / 32].effective &= ~(1u << (cap % 32));
  return syscall(SYS_capset, &header, data) == 0;
}

// A directory that can be searched but not opened: its file is written out,
// the directory is not, and that is the failure.
TEST(PendingSync, ReportsADirectoryItCannotOpen) {
  Dir d;
  const fs::path sub = d.path / "sub";
  fs::create_directory(sub);
  tools::PendingSync later;
  std::string error;
  ASSERT_TRUE(tools::WriteFileAtomically((sub / "f").string(), "x", 1, later, error)) << error;
  ASSERT_EQ(chmod(sub.c_str(), 0111), 0);
  bool dropped = false;
  bool synced = true;
  std::thread([&] {
    dropped = DropPermissionOverride();
    if (dropped) synced = later.SyncAll(error);
  }).join();
  chmod(sub.c_str(), 0755);
  if (!dropped) GTEST_SKIP() << "cannot give up overriding file permissions here";
  EXPECT_FALSE(synced);
  EXPECT_EQ(error,
            "cannot write out the directory " + sub.string() + "/: " + std::strerror(EACCES));
}

}  // namespace
