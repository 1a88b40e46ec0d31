/*
 * Turns the outcome of a test run into one line of JSON and reads such lines back, with a second
 * file of the same shape for stderr text. The writers escape strings through RecordString, so a
 * newline inside a message cannot split a line. The readers share ReadLines, which hands each line
 * that is not blank to a lambda; that parses it, checks its test number and stores it through Keep
 * at index test - 1. A bad line is noted in problems and the lines after it are still read.
 */
#include "common/runrecord.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/textdecode.h"

namespace tools {

namespace {

std::string Quoted(std::string_view bytes) { return RecordString(bytes); }

template <typename T>
std::string OrNull(const std::optional<T>& v) {
  return RecordInteger(v);
}

// A record file this large is no runner's: read no further.
constexpr std::size_t kMaxRecordBytes = 1 << 20;
// Every kept byte of every test case escaped (\u00XX), and room for the rest.
constexpr std::size_t kMaxStderrFileBytes =
    static_cast<std::size_t>(24 * (6 * kStderrKeptBytes + 100));

// A file of JSON lines: `take(lineNo, line)` for each line that is not
// blank. No file: false, nothing else. An unreadable file, or one larger
// than `max`: true, with that one problem.
template <typename Take>
bool ReadLines(const std::string& path, std::size_t max, std::vector<std::string>& problems,
               Take take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return false;
    problems.push_back(std::string("cannot be read: ") + std::strerror(errno));
    return true;
  }
  std::string text;
  // One byte more than allowed is asked for, so that a file of exactly max bytes is told from a
  // larger one without reading further.
  text.resize(max + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > max) {
    problems.push_back("larger than " + std::to_string(max) + " bytes; not read");
    return true;
  }
  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without LF counts too; start then lands past the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    // The view points into the local text, so take must copy whatever it keeps.
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // Counted before the blank check, so that the numbers in problems match the lines of the file.
    ++lineNo;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    take(lineNo, line);
  }
  return true;
}

// A slot of a test case's line; says so when it is taken twice.
template <typename T>
void Keep(std::vector<std::optional<T>>& byTest, int test, int lineNo, T&& value,
          std::vector<std::string>& problems) {
  // No range check here: the caller must have made sure that test lies in 1..byTest.size().
  auto& slot = byTest[static_cast<std::size_t>(test - 1)];
  if (slot) {
    problems.push_back("line " + std::to_string(lineNo) + ": test " + std::to_string(test) +
                       " again; this line taken");
  }
  slot = std::move(value);
}

// Digits alone, at most six of them, so n stays within 999999 and cannot overflow. A sign, point
// or exponent is refused, and out is then left untouched.
bool SmallInteger(const JsonValue& v, int& out) {
  if (v.kind != JsonValue::Kind::kNumber || v.text.empty() || v.text.size() > 6) return false;
  int n = 0;
  for (char c : v.text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  out = n;
  return true;
}

// Judged by the token's text: -5 passes, 1e3 and 2.0 do not. The size is not limited here.
bool IsInteger(const JsonValue& v) {
  return v.kind == JsonValue::Kind::kNumber && v.text.find_first_of(".eE") == std::string::npos;
}

// The kinds each known field may take; other fields pass as they are.
bool KindFits(std::string_view field, const JsonValue& v) {
  using Kind = JsonValue::Kind;
  // These two come before the null check because they may not be null.
  if (field == "suffix" || field == "status") return v.kind == Kind::kString;
  // From here on null is accepted for each field but "test", so the checks below see real values.
  if (v.kind == Kind::kNull) return field != "test";
  if (field == "message") return v.kind == Kind::kString;
  if (field == "sandbox" || field == "output_file") return v.kind == Kind::kBool;
  if (field == "cpu_s" || field == "wall_s" || field == "cpu_limit_s")
    return v.kind == Kind::kNumber;
  // What is still undecided must be an integer if it is a listed field, so a listed field of
  // another kind has to be settled above this loop.
  for (std::string_view known : kRunFields) {
    if (field == known) return IsInteger(v);
  }
  return true;
}

}  // namespace

// The same codes are written by FormatRecordLine and matched by ParseRunRecord, so changing one
// makes records already written unreadable. A value outside the enum gives XX.
const char* StatusCode(RunStatus status) {
  switch (status) {
    case RunStatus::kOk:
      return "OK";
    case RunStatus::kRuntimeError:
      return "RE";
    case RunStatus::kSignalled:
      return "SG";
    case RunStatus::kTimedOut:
      return "TO";
    case RunStatus::kMemoryLimit:
      return "ML";
    case RunStatus::kOutputLimit:
      return "OL";
    case RunStatus::kRunnerFailure:
      return "XX";
  }
  return "XX";
}

std::string RecordString(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes, JsonEscapes::kControls);
  return out;
}

// Rounds to the nearest millisecond and pads the fraction to three digits: 5'400'000 ns becomes 5
// ms and "0.005", 999'600'000 ns becomes 1000 ms and "1.000". Negative times count as 0.
std::string SecondsText(int64_t nanos) {
  if (nanos < 0) nanos = 0;
  const int64_t millis = (nanos + 500'000) / 1'000'000;
  std::string frac = std::to_string(millis % 1000);
  return std::to_string(millis / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

// An optional that is not set is written as null, which KindFits accepts on the way back. The
// closing newline is part of the result, so lines can be written one after another.
std::string FormatRecordLine(const RunRecordLine& l) {
  auto seconds = [](const std::optional<int64_t>& n) { return n ? SecondsText(*n) : "null"; };
  return std::string("{\"test\": ") + std::to_string(l.test) +
         ", \"suffix\": " + Quoted(std::string_view(&l.suffix, 1)) +
         ", \"status\": " + Quoted(StatusCode(l.status)) + ", \"exitcode\": " + OrNull(l.exitCode) +
         ", \"signal\": " + OrNull(l.signal) + ", \"cpu_s\": " + seconds(l.cpuNanos) +
         ", \"wall_s\": " + seconds(l.wallNanos) + ", \"max_rss_kib\": " + OrNull(l.maxRssKiB) +
         ", \"output_bytes\": " + std::to_string(l.outputBytes) +
         ", \"output_file\": " + (l.outputFile ? "true" : "false") +
         ", \"ticks\": " + OrNull(l.ticks) + ", \"run_flag\": " + std::to_string(l.runFlag) +
         ", \"sandbox\": " + (l.sandboxed ? "true" : "false") +
         ", \"cpu_limit_s\": " + seconds(l.cpuLimitNanos) +
         ", \"memory_limit_bytes\": " + OrNull(l.memoryLimitBytes) +
         ", \"output_limit_bytes\": " + OrNull(l.outputLimitBytes) +
         ", \"message\": " + Quoted(l.message) + "}\n";
}

// Reading.

const JsonValue* RunRecord::Field(std::string_view name) const {
  // If a name occurs twice the first one is found. The pointer leads into fields and holds only
  // while that vector is unchanged.
  for (const auto& [key, value] : fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<RunRecord> ParseRunRecord(std::string_view line, int tests, std::string& error) {
  std::optional<JsonObject> obj = ParseFlatObject(line, error);
  if (!obj) return std::nullopt;
  RunRecord r;
  r.fields = std::move(*obj);
  // Kinds are checked for the whole line first, so one ill-typed known field refuses the record
  // even where nothing below reads it.
  for (const auto& [key, value] : r.fields) {
    if (!KindFits(key, value)) {
      error = "\"" + DisplayName(key) + "\" has a value of the wrong kind";
      return std::nullopt;
    }
  }
  const JsonValue* test = r.Field("test");
  // SmallInteger fills r.test before the range is compared, so the order of these conditions
  // matters.
  if (test == nullptr || !SmallInteger(*test, r.test) || r.test < 1 || r.test > tests) {
    error = "no test number in 1.." + std::to_string(tests);
    return std::nullopt;
  }
  const JsonValue* status = r.Field("status");
  if (status != nullptr && status->kind == JsonValue::Kind::kString) {
    for (RunStatus known :
         {RunStatus::kOk, RunStatus::kRuntimeError, RunStatus::kSignalled, RunStatus::kTimedOut,
          RunStatus::kMemoryLimit, RunStatus::kOutputLimit, RunStatus::kRunnerFailure}) {
      // r.status stays empty unless a known code matches, which is what the check after the loop
      // relies on.
      if (status->text == StatusCode(known)) r.status = StatusCode(known);
    }
  }
  if (r.status.empty()) {
    error = "no known status";
    return std::nullopt;
  }
  return r;
}

RunRecords ReadRunRecords(const std::string& path, int tests) {
  RunRecords rr;
  // One slot for each test, empty until a line fills it; a negative count is taken as 0.
  rr.byTest.resize(static_cast<std::size_t>(tests > 0 ? tests : 0));
  rr.present =
      ReadLines(path, kMaxRecordBytes, rr.problems, [&](int lineNo, std::string_view line) {
        std::string error;
        std::optional<RunRecord> r = ParseRunRecord(line, tests, error);
        if (!r) {
          rr.problems.push_back("line " + std::to_string(lineNo) + ": " + error);
          return;
        }
        const int test = r->test;
        Keep(rr.byTest, test, lineNo, std::move(*r), rr.problems);
      });
  // Without a file byTest is empty, so look at present or the size before indexing. A file that
  // cannot be read keeps its empty slots and has a problem noted instead.
  if (!rr.present) rr.byTest.clear();
  return rr;
}

// A run with status RE and message "x" gives "RE: x"; with the message missing, null or empty it
// gives the bare code.
std::string NoOutputReason(const RunRecord& run) {
  if (run.status == StatusCode(RunStatus::kOk)) return "no output";
  const JsonValue* message = run.Field("message");
  if (message == nullptr || message->kind != JsonValue::Kind::kString || message->text.empty())
    return run.status;
  return run.status + ": " + message->text;
}

std::string FormatStderrLine(const StderrLine& l) {
  return "{\"test\": " + std::to_string(l.test) + ", \"bytes\": " + std::to_string(l.bytes) +
         ", \"text\": " + Quoted(l.text) + "}\n";
}

StderrRecords ReadStderrRecords(const std::string& path, int tests) {
  StderrRecords sr;
  sr.byTest.resize(static_cast<std::size_t>(tests > 0 ? tests : 0));
  sr.present =
      ReadLines(path, kMaxStderrFileBytes, sr.problems, [&](int lineNo, std::string_view line) {
        std::string error;
        std::optional<JsonObject> obj = ParseFlatObject(line, error);
        StderrLine l;
        bool hasText = false;
        if (obj) {
          for (const auto& [key, value] : *obj) {
            int n = 0;
            if (key == "test" && SmallInteger(value, n)) l.test = n;
            // Fewer than 19 characters means a value below 10^18, which stoll can hold without
            // throwing. A negative, fractional or longer number leaves l.bytes as it was and does
            // not refuse the line.
            if (key == "bytes" && IsInteger(value) && !value.text.empty() &&
                value.text.size() < 19 && value.text[0] != '-')
              l.bytes = std::stoll(value.text);
            if (key == "text" && value.kind == JsonValue::Kind::kString) {
              l.text = value.text;
              hasText = true;
            }
          }
          // Run only after a successful parse, so that the parser's own error is not overwritten.
          // A missing "bytes" is let through; a missing "text" is not.
          if (l.test < 1 || l.test > tests || !hasText)
            error = "no test number in 1.." + std::to_string(tests) + " with its text";
        }
        if (!error.empty()) {
          sr.problems.push_back("line " + std::to_string(lineNo) + ": " + error);
          return;
        }
        const int test = l.test;
        Keep(sr.byTest, test, lineNo, std::move(l), sr.problems);
      });
  if (!sr.present) sr.byTest.clear();
  return sr;
}

}  // namespace tools
