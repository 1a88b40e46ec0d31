#include "oserror.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace textio {
namespace {

TEST(ErrorNumbers, OfAFailedOpen) {
  struct Case {
    int err;
    const char* path;
    uint16_t number;
  };
  const Case cases[] = {
      {ENOENT, "/", 2},  // the directory exists
      {ENOENT, "/no-such-directory-here/x", 3},
      {ENOTDIR, "/x", 3},
      {EMFILE, "/x", 4},
      {ENFILE, "/x", 4},
      {EACCES, "/x", 5},
      {EPERM, "/x", 5},
      {EROFS, "/x", 5},
      {ETXTBSY, "/x", 5},
      {EISDIR, "/x", 5},
      // No block is written out by an open: a full disk there keeps its own
      // number, as every other error does.
      {ENOSPC, "/x", ENOSPC},
      {EDQUOT, "/x", EDQUOT},
      {ENAMETOOLONG, "/x", ENAMETOOLONG},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenErrorNumber(c.err, c.path), c.number) << c.err;
}

TEST(ErrorNumbers, OfAFailedWrite) {
  EXPECT_EQ(IoErrorNumber(ENOSPC), kErrorDiskFull);
  EXPECT_EQ(IoErrorNumber(EDQUOT), kErrorDiskFull);
  EXPECT_EQ(IoErrorNumber(EPIPE), EPIPE);
}

}  // namespace
}  // namespace textio
