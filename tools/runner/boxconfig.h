// The machine's box settings, in one place: which users the boxes run as,
// how many boxes there are, and where the runners of one machine take their
// box numbers. One file per machine sets them, /etc/grading/box.conf unless
// GRADING_BOX_CONFIG or the runner's --box-config names another; without
// the file, the defaults below hold.
//
//   # lines "KEY = VALUE"; blank lines and lines starting with # are skipped
//   first_uid = 60000
//   boxes = 1000
//   lock_dir = /run/grading
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tools {

struct BoxConfig {
  // Box N (0 <= N < boxes) runs as uid firstUid + N, with a group of the
  // same number.
  uid_t firstUid = 60000;
  int boxes = 1000;
  // Where the runners of one machine take their box numbers: an flock on
  // lockDir/box-N.lock. An absolute path.
  std::string lockDir = "/run/grading";

  uid_t UidOf(int box) const { return firstUid + static_cast<uid_t>(box); }
};

// The machine's file, and the variable that names another in its place.
inline constexpr const char* kBoxConfigPath = "/etc/grading/box.conf";
inline constexpr const char* kBoxConfigVariable = "GRADING_BOX_CONFIG";
// Limits of the values: uid 0 is root, and (uid_t)-1 means "no uid" to the
// kernel, so the range of box users lies in 1 .. kMaxBoxUid.
inline constexpr int kMaxBoxCount = 100'000;
inline constexpr uid_t kMaxBoxUid = 4'294'967'294;

// Reads the text of a box config file; `file` names it in the messages.
// Strict: every line is blank, a comment or "KEY = VALUE" with a known key
// given once, numbers are decimal digits, the uid range fits, the lock
// directory is absolute. On an error, nullopt and `error` as
// "FILE: line N: KEY: what is wrong".
std::optional<BoxConfig> ParseBoxConfig(std::string_view text, const std::string& file,
                                        std::string& error);

// The configuration this runner uses: the file `given` (--box-config) when
// not empty, else the one $GRADING_BOX_CONFIG names when set and not empty,
// else kBoxConfigPath. Only kBoxConfigPath may be missing (the defaults
// then); a named file that is missing or unreadable is an error.
std::optional<BoxConfig> LoadBoxConfig(const std::string& given, std::string& error);

}  // namespace tools
