// The run record TASK.run, written by the runner and read by the tools that
// show how each run went (standings; the drivers through a helper on
// ReadRunRecords): one flat JSON object per line, one line per test case, in
// test order, each line ending in LF:
//
//   {"test": 1, "suffix": "1", "status": "OK", "exitcode": 0, "signal": null,
//    "cpu_s": 0.412, "wall_s": 0.433, "max_rss_kib": 2048, "output_bytes": 12,
//    "output_file": true, "ticks": 8, "run_flag": 0, "sandbox": true,
//    "cpu_limit_s": 1.000, "memory_limit_bytes": 268435456,
//    "output_limit_bytes": 16777216, "message": ""}
//
// (on one line). The limits are those the test case ran under; records
// written before they were recorded lack them. Strings are written and read by json.h, by its one
// rule for bytes that are not UTF-8: each well-formed UTF-8 sequence as it is, each byte that forms
// no UTF-8 (a task name or path with the byte B5, say) as \udcXX (here \udcb5), which the reader
// takes back as that byte; so a line is never lost for its bytes, and a real U+00B5 stays C2 B5.
// Quote and backslash are escaped as \" and \\, every control byte and DEL as \u00XX (a line end in
// a message is \u000a); nothing else is escaped, so a record of ASCII text is ASCII as it was.
//
// The reader takes more than the runner writes: fields in any order, some
// missing, others added, blanks anywhere JSON allows them, a CR before the
// LF, and raw bytes that form no UTF-8 (as runners before the rule wrote
// them), each as itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tools {

// How one test case's run ended, as the record names it.
enum class RunStatus {
  kOk,             // exit code 0
  kRuntimeError,   // RE: a non-zero exit code, or the program could not be started
  kSignalled,      // SG: ended by a signal of its own
  kTimedOut,       // TO: CPU limit or wall-clock guard
  kMemoryLimit,    // ML
  kOutputLimit,    // OL
  kRunnerFailure,  // XX: the runner's own failure, never the program's
};

const char* StatusCode(RunStatus status);

// Writing.

struct RunRecordLine {
  int32_t test = 0;
  char suffix = '?';
  RunStatus status = RunStatus::kRunnerFailure;
  std::optional<int> exitCode;
  std::optional<int> signal;
  std::optional<int64_t> cpuNanos;
  std::optional<int64_t> wallNanos;
  std::optional<int64_t> maxRssKiB;
  int64_t outputBytes = 0;
  bool outputFile = true;  // TASK.ki<s> was left for the checker
  std::optional<int32_t> ticks;
  int32_t runFlag = -1;
  bool sandboxed = true;
  // The limits it ran under: CPU time (without the grace), memory, output.
  std::optional<int64_t> cpuLimitNanos;
  std::optional<int64_t> memoryLimitBytes;
  std::optional<int64_t> outputLimitBytes;
  std::string message;  // any bytes
};

// One line, ending in LF, every field present in the order above.
std::string FormatRecordLine(const RunRecordLine& line);

// Seconds with three decimals, from nanoseconds, by integer arithmetic.
std::string SecondsText(int64_t nanos);

// The records' fields (this one's and the compile record's): a string by
// json.h's rule, controls as \u00XX and nothing else escaped; a number or
// null.
std::string RecordString(std::string_view bytes);
template <typename T>
std::string RecordInteger(const std::optional<T>& v) {
  return v ? std::to_string(*v) : "null";
}

// Reading.

// The fields a standings shows, in this order; a record may hold more.
inline constexpr std::string_view kRunFields[] = {"test",
                                                  "suffix",
                                                  "status",
                                                  "exitcode",
                                                  "signal",
                                                  "cpu_s",
                                                  "wall_s",
                                                  "max_rss_kib",
                                                  "output_bytes",
                                                  "output_file",
                                                  "ticks",
                                                  "run_flag",
                                                  "sandbox",
                                                  "cpu_limit_s",
                                                  "memory_limit_bytes",
                                                  "output_limit_bytes",
                                                  "message"};

struct RunRecord {
  int test = 0;        // 1-based
  std::string status;  // the code of a RunStatus
  JsonObject fields;   // the whole line as read; a string's text is its bytes again
  const JsonValue* Field(std::string_view name) const;
};

struct RunRecords {
  bool present = false;                          // the file exists
  std::vector<std::optional<RunRecord>> byTest;  // [test - 1]; empty when there is no record
  std::vector<std::string> problems;             // lines that could not be taken, and why
};

// One line without its LF; nullopt with `error` set when it is no record:
// not a flat JSON object, no integer "test" in 1..tests, no status the
// runner writes, a known field of the wrong kind.
std::optional<RunRecord> ParseRunRecord(std::string_view line, int tests, std::string& error);

// The record at `path` of a task of `tests` test cases (its count in
// verseny.dat). No file: present false, nothing else. An unreadable file, or
// one larger than any runner writes: present, with that one problem. Else
// each line is taken or named in `problems` ("line N: why"); blank lines are
// skipped; a test case recorded twice keeps its last line and says so.
RunRecords ReadRunRecords(const std::string& path, int tests);

// Why the checker found no output of a run, as its record tells (the
// runner leaves none for a run that did not end well, nor for an empty
// one): "RE: exit code 3", "ML: killed: ...", or "no output" for a run that
// ended well.
std::string NoOutputReason(const RunRecord& run);

// The programs' standard error, TASK.err beside the run record: one line
// per test case, in test order, rewritten with the record,
//
//   {"test": 1, "bytes": 70000, "text": "..."}
//
// `bytes` what the program wrote to standard error, `text` the first
// kStderrKeptBytes of it, a string by json.h's rule (as the record's).
inline constexpr std::string_view kStderrExtension = ".err";
inline constexpr int64_t kStderrKeptBytes = 64 * 1024;

struct StderrLine {
  int32_t test = 0;
  int64_t bytes = 0;
  std::string text;  // any bytes
};

std::string FormatStderrLine(const StderrLine& line);

struct StderrRecords {
  bool present = false;
  std::vector<std::optional<StderrLine>> byTest;  // [test - 1]
  std::vector<std::string> problems;
};

// As ReadRunRecords, for TASK.err.
StderrRecords ReadStderrRecords(const std::string& path, int tests);

}  // namespace tools
