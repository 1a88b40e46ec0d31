// Reading the runner's record TASK.run (written by runrecord.h): one JSON
// object per line, one line per test case, with the run's status and
// measurements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tools {

// The fields a standings shows, in this order; a record may hold more.
inline constexpr std::string_view kRunFields[] = {
    "test",        "suffix",       "status", "exitcode", "signal",  "cpu_s",  "wall_s",
    "max_rss_kib", "output_bytes", "ticks",  "run_flag", "sandbox", "message"};

struct RunRecord {
  int test = 0;        // 1-based
  std::string status;  // the code of a RunStatus
  JsonObject fields;   // the whole line as read
  const JsonValue* Field(std::string_view name) const;
};

struct RunRecords {
  bool present = false;                          // the file exists
  std::vector<std::optional<RunRecord>> byTest;  // [test - 1]
  std::vector<std::string> problems;             // lines that could not be taken, and why
};

// One line; nullopt with `error` set when it is no record: not a flat JSON
// object, no integer "test" in 1..tests, no status the runner writes, a
// known field of the wrong kind.
std::optional<RunRecord> ParseRunRecord(std::string_view line, int tests, std::string& error);

// Reads `path` when it exists. A test case recorded twice keeps its last
// line and says so; an unreadable file is one problem.
RunRecords ReadRunRecords(const std::string& path, int tests);

}  // namespace tools
