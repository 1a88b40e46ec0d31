#include "common/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
