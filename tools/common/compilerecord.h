// The compile record TASK.compile, written by the compiler beside the
// program it built (or failed to build) and read by the standings: one
// JSON object on one line, ending in LF, every field always present:
//
//   {"task": "POLC", "source": "POLC.c", "language": "C", "command":
//    "/usr/bin/gcc -std=c17 -O2 -o /box/POLC.exe /src/POLC.c -lm",
//    "status": "OK", "exitcode": 0, "signal": null, "cpu_s": 0.312,
//    "wall_s": 0.401, "max_rss_kib": 30212, "program_bytes": 16048,
//    "sandbox": true, "message": "", "log_cut": false,
//    "log": ""}
//
// Strings follow json.h's rule, as the run record's do (the same writer):
// bytes that are not UTF-8 as \udcXX, control bytes as \u00XX (a line end
// of the log is \u000a), nothing else escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tools {

enum class CompileStatus {
  kOk,             // the program was built
  kCompileError,   // CE: the compiler refused the source (it ended with an error)
  kTimedOut,       // TO: its CPU limit or wall-clock guard
  kMemoryLimit,    // ML
  kOutputLimit,    // OL: the program (or a file on the way to it) over its size limit
  kRunnerFailure,  // XX: the box or the copy out failed, never the source's fault
};

const char* CompileStatusCode(CompileStatus status);
std::optional<CompileStatus> CompileStatusFromCode(std::string_view code);

struct CompileRecord {
  std::string task;
  std::string source;    // the source's file name
  std::string language;  // the table's name of its language
  std::string command;   // as run, one line (languages.h's CommandText)
  CompileStatus status = CompileStatus::kRunnerFailure;
  std::optional<int> exitCode;
  std::optional<int> signal;
  std::optional<int64_t> cpuNanos;
  std::optional<int64_t> wallNanos;
  std::optional<int64_t> maxRssKiB;
  std::optional<int64_t> programBytes;  // the built program, when there is one
  bool sandboxed = true;
  std::string message;  // what happened in words, empty for OK
  std::string log;      // what the compiler wrote, at most the log limit
  bool logCut = false;  // it wrote more, which was dropped
};

// The line, ending in LF.
std::string FormatCompileRecord(const CompileRecord& r);

// A file's text as a record; nullopt with `error` set when it is none (not
// one flat JSON object, no known status, a known field of the wrong kind).
std::optional<CompileRecord> ParseCompileRecord(std::string_view text, std::string& error);

// The record at `path`: nullopt when there is no file; else the record, or
// nullopt with `error` set.
std::optional<CompileRecord> ReadCompileRecord(const std::string& path, bool& present,
                                               std::string& error);

// The file name beside the program: TASK.compile.
inline constexpr std::string_view kCompileRecordExtension = ".compile";

}  // namespace tools
