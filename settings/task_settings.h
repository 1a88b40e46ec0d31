// The task settings: CONTESTDIR/grading.yaml, what verseny.dat cannot say
// about a task (its kind of check, its run limits, its criteria's names).
// The one reader of that file; every tool and every check that needs a
// setting includes this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace settings {

// The file's name inside the contest directory.
inline constexpr std::string_view kFileName = "grading.yaml";

enum class CheckKind { kPlacement, kDefault, kTestlib, kKattis, kProgram };

// "placement", "default", "testlib", "kattis", "program".
std::string_view KindName(CheckKind kind);

// What the standard output check compares, from validator_flags.
struct CompareFlags {
  bool caseSensitive = false;
  bool spaceChangeSensitive = false;
  std::optional<double> absoluteTolerance;  // float_tolerance or float_absolute_tolerance
  std::optional<double> relativeTolerance;  // float_tolerance or float_relative_tolerance
};

// The limits a jury's own checker program runs under, once per test case.
struct CheckerLimits {
  int64_t cpuMillis = 10'000;              // checker_cpu (seconds in the file)
  int64_t wallMillis = 30'000;             // checker_wall (seconds in the file)
  int64_t memoryBytes = int64_t{1} << 30;  // checker_memory
};

// How an OK run that wrote nothing is judged.
enum class EmptyOutput {
  kMissing,  // as no output (the default)
  kAnswer,   // as an output of its own, for a task whose answer may be empty
};

// One task's settings. A task the file does not name has these defaults,
// which grade every contest as it graded before the file existed.
struct TaskSettings {
  std::string task;  // the name line of verseny.dat it belongs to
  CheckKind check = CheckKind::kPlacement;
  // testlib, kattis, program: the program as written, and as resolved (a
  // name relative to the contest directory, or an absolute path).
  std::string program;
  std::filesystem::path programPath;
  // validator_flags as written, one word an element: handed to a kattis
  // checker as its arguments; parsed into `compare` for a default check.
  std::vector<std::string> validatorFlags;
  CompareFlags compare;
  std::optional<int64_t> memoryBytes;  // memory: the runner's --memory
  std::optional<int64_t> outputBytes;  // output: the runner's --max-output
  CheckerLimits checkerLimits;
  EmptyOutput emptyOutput = EmptyOutput::kMissing;
  std::vector<std::string> criteria;  // criteria: one name a criterion, or none
  int32_t line = 0;                   // where the task's entry begins; 0 when absent
};

// A task of verseny.dat as the reader checks the settings against it.
struct ContestTask {
  std::string name;  // the name line
  int16_t criterionCount = 0;
};

struct ContestSettings {
  bool present = false;             // grading.yaml exists
  std::filesystem::path file;       // CONTESTDIR/grading.yaml
  std::vector<TaskSettings> tasks;  // one per ContestTask, in their order
  // languages: the contest's language table for compiling, resolved like a
  // checker program; empty when not set.
  std::filesystem::path languages;
  // What grades but cannot be meant: a task left to the placement check by
  // default whose criterion count is not 2 (its third criterion is never
  // met). Old archives hold such tasks, so it is no error.
  std::vector<std::string> warnings;

  // The settings of the task named `name` (the name line, or any spelling
  // that upper-cases to it as the checker upper-cases its own name), or
  // nullptr when verseny.dat has no such task.
  const TaskSettings* Find(std::string_view name) const;
};

// Why the settings cannot be graded: the file, the line, the task and the
// key it is about (either may be empty), and what is wrong.
struct SettingsError {
  std::filesystem::path file;
  int32_t line = 0;
  std::string task;
  std::string key;
  std::string what;
  // "FILE:LINE: task T, key K: WHAT", leaving out what is not known.
  std::string Text() const;
};

using ReadResult = std::variant<ContestSettings, SettingsError>;

// Reads CONTESTDIR/grading.yaml for the tasks of verseny.dat. An absent
// file gives every task its defaults. A YAML fault, an unknown key, kind or
// flag, a task verseny.dat does not list, a missing or non-executable
// program, or a setting that cannot be graded (an external checker with more
// than one criterion, a placement task whose criterion count is not 2,
// criteria names not one per criterion) is an error.
ReadResult ReadSettings(const std::filesystem::path& contestDir,
                        std::span<const ContestTask> tasks);

// For a check at run time: the settings of its own task alone. The other
// tasks' entries are not checked (the validator and the drivers check the
// whole file); their YAML must still read.
std::variant<TaskSettings, SettingsError> ReadTaskSettings(const std::filesystem::path& contestDir,
                                                           const ContestTask& task);

// "16M", "512m", "1G", "65536", "64K": bytes, binary units; nullopt for
// anything else or for more than 2^50.
std::optional<int64_t> ParseBytes(std::string_view text);

// The run limits the runner takes and the settings may set, with their
// bounds: one home for both.
inline constexpr int64_t kMiB = int64_t{1} << 20;
inline constexpr int64_t kDefaultMemory = 256 * kMiB;
inline constexpr int64_t kMinMemory = 4 * kMiB;
inline constexpr int64_t kMaxMemory = int64_t{1} << 44;
inline constexpr int64_t kDefaultMaxOutput = 16 * kMiB;
inline constexpr int64_t kMaxOutput = int64_t{1} << 40;

}  // namespace settings
