/*
 * Checks the splitting of a list in memory, then the reading of one from a temporary file,
 * including the refusals and their messages.
 */
#include "common/namelist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tools {
namespace {

using Names = std::vector<std::string>;

TEST(SplitNameList, TakesEveryByteButTheSeparator) {
  struct Case {
    std::string bytes;
    char separator;
    Names names;
  };
  // The explicit length 12 keeps the NULs, at which a plain literal would end.
  const Case cases[] = {
      {"a\nb c\n-x\n", '\n', {"a", "b c", "-x"}},
      {"a\n\n\nb", '\n', {"a", "b"}},  // empty lines skipped, a last one without LF kept
      {"a\r\n", '\n', {"a\r"}},        // a CR is a byte of the name
      {std::string("new\nline\0 \0\0", 12), '\0', {"new\nline", " "}},
      {"", '\n', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitNameList(c.bytes, c.separator), c.names) << c.bytes;
}

TEST(ReadNameList, RefusesWhatNoListMeans) {
  // mkstemp writes the chosen name into this array, so it cannot be a constant.
  char path[] = "/tmp/namelist-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Read with NUL as separator these four bytes are "a" and "b\n"; without it the NUL makes the
  // list refused.
  ASSERT_EQ(write(fd, "a\0b\n", 4), 4);
  close(fd);
  Names names{"given"};
  std::string error;
  EXPECT_FALSE(ReadNameList({path, false}, names, error));
  EXPECT_NE(error.find("-0"), std::string::npos) << error;
  EXPECT_TRUE(ReadNameList({path, true}, names, error));
  EXPECT_EQ(names, (Names{"given", "a", "b\n"}));
  EXPECT_FALSE(ReadNameList({"", true}, names, error));
  EXPECT_FALSE(ReadNameList({std::string(path) + ".none", false}, names, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  unlink(path);
}

}  // namespace
}  // namespace tools
