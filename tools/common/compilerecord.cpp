/*
 * Turns a CompileRecord into one line of flat JSON and back. Formatting writes the fields in a
 * fixed order; parsing hands the text to ParseFlatObject, then assigns the members by key to a
 * fresh record, converting the number texts itself. Durations are nanoseconds in memory and
 * decimal seconds in the file. Both directions take the status codes from CompileStatusCode, so
 * the two cannot drift apart. ReadCompileRecord puts the file handling in front of the parser and
 * keeps a missing file apart from one that cannot be used.
 */
#include "common/compilerecord.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/runrecord.h"

namespace tools {

namespace {

std::string Quoted(std::string_view bytes) { return RecordString(bytes); }

template <typename T>
std::string OrNull(const std::optional<T>& v) {
  return RecordInteger(v);
}

std::string Seconds(const std::optional<int64_t>& n) { return n ? SecondsText(*n) : "null"; }

// A record is one line of a few fields and a log of at most 512 KiB, each
// byte at most six when escaped: a larger file is no compiler's.
constexpr std::size_t kMaxRecordBytes = 4 << 20;

// The codes that can be read back: CompileStatusFromCode searches this list alone, so a status
// added to the enum and to CompileStatusCode but not here would be written and then refused as
// unknown.
constexpr CompileStatus kStatuses[] = {CompileStatus::kOk,          CompileStatus::kCompileError,
                                       CompileStatus::kTimedOut,    CompileStatus::kMemoryLimit,
                                       CompileStatus::kOutputLimit, CompileStatus::kRunnerFailure};

// Reads a plain integer; a fraction or an exponent gives nullopt at its first character that is no
// digit. At most 18 characters keep the value below 10^18, so the sum cannot overflow int64_t.
std::optional<int64_t> Integer(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::kNumber || v.text.empty() || v.text.size() > 18) return {};
  int64_t n = 0;
  std::size_t i = v.text[0] == '-' ? 1 : 0;
  if (i == v.text.size()) return {};
  for (; i < v.text.size(); ++i) {
    if (v.text[i] < '0' || v.text[i] > '9') return {};
    n = n * 10 + (v.text[i] - '0');
  }
  return v.text[0] == '-' ? -n : n;
}

// Seconds with up to three decimals, as written, in nanoseconds.
std::optional<int64_t> SecondsValue(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::kNumber) return {};
  const std::size_t dot = v.text.find('.');
  // Without a dot, find gives npos and substr takes the whole text, so "2" and "2.0" give the same
  // result.
  JsonValue whole{JsonValue::Kind::kNumber, v.text.substr(0, dot)};
  std::optional<int64_t> s = Integer(whole);
  // A billion seconds is 10^18 ns, which with a fraction below 10^9 still fits int64_t (about 9.2
  // * 10^18).
  if (!s || *s < 0 || *s > 1'000'000'000) return {};
  int64_t nanos = *s * 1'000'000'000;
  if (dot != std::string::npos) {
    // The first decimal is worth 10^8 ns: "0.312" adds 300,000,000, 10,000,000 and 2,000,000,
    // which makes 312,000,000. From the tenth decimal on the scale is 0, so further digits are
    // checked but add nothing.
    int64_t scale = 100'000'000;
    for (std::size_t i = dot + 1; i < v.text.size(); ++i, scale /= 10) {
      if (v.text[i] < '0' || v.text[i] > '9') return {};
      nanos += (v.text[i] - '0') * scale;
    }
  }
  return nanos;
}

}  // namespace

const char* CompileStatusCode(CompileStatus status) {
  switch (status) {
    case CompileStatus::kOk:
      return "OK";
    case CompileStatus::kCompileError:
      return "CE";
    case CompileStatus::kTimedOut:
      return "TO";
    case CompileStatus::kMemoryLimit:
      return "ML";
    case CompileStatus::kOutputLimit:
      return "OL";
    case CompileStatus::kRunnerFailure:
      return "XX";
  }
  // Reached only by a value outside the enum; with no default label above, a compiler can warn
  // when a new status has no case.
  return "XX";
}

std::optional<CompileStatus> CompileStatusFromCode(std::string_view code) {
  for (CompileStatus s : kStatuses)
    if (code == CompileStatusCode(s)) return s;
  return std::nullopt;
}

std::string FormatCompileRecord(const CompileRecord& r) {
  return std::string("{\"task\": ") + Quoted(r.task) + ", \"source\": " + Quoted(r.source) +
         ", \"language\": " + Quoted(r.language) + ", \"command\": " + Quoted(r.command) +
         ", \"status\": " + Quoted(CompileStatusCode(r.status)) +
         ", \"exitcode\": " + OrNull(r.exitCode) + ", \"signal\": " + OrNull(r.signal) +
         ", \"cpu_s\": " + Seconds(r.cpuNanos) + ", \"wall_s\": " + Seconds(r.wallNanos) +
         ", \"max_rss_kib\": " + OrNull(r.maxRssKiB) +
         ", \"program_bytes\": " + OrNull(r.programBytes) +
         ", \"sandbox\": " + (r.sandboxed ? "true" : "false") +
         ", \"message\": " + Quoted(r.message) + ", \"log_cut\": " + (r.logCut ? "true" : "false") +
         ", \"log\": " + Quoted(r.log) + "}\n";
}

std::optional<CompileRecord> ParseCompileRecord(std::string_view text, std::string& error) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  std::optional<JsonObject> obj = ParseFlatObject(text, error);
  if (!obj) return std::nullopt;
  CompileRecord r;
  // A fresh record already holds kRunnerFailure, so without this flag a missing status would pass
  // for a real one.
  bool hasStatus = false;
  using Kind = JsonValue::Kind;
  // Named, not bound: clang before 16 lets no lambda capture a binding.
  for (const auto& field : *obj) {
    const std::string& key = field.first;
    const JsonValue& v = field.second;
    auto wrong = [&] {
      error = "\"" + key + "\" has a value of the wrong kind";
      return std::nullopt;
    };
    auto string = [&](std::string& into) {
      if (v.kind != Kind::kString) return false;
      into = v.text;
      return true;
    };
    // Null leaves the field as it was, which in a fresh record means absent; it is not an error.
    auto integer = [&](auto& into) {
      if (v.kind == Kind::kNull) return true;
      std::optional<int64_t> n = Integer(v);
      if (!n) return false;
      into = static_cast<std::remove_reference_t<decltype(*into)>>(*n);
      return true;
    };
    auto seconds = [&](std::optional<int64_t>& into) {
      if (v.kind == Kind::kNull) return true;
      into = SecondsValue(v);
      return into.has_value();
    };
    auto flag = [&](bool& into) {
      if (v.kind != Kind::kBool) return false;
      into = v.text == "true";
      return true;
    };
    bool fits = true;
    if (key == "task") {
      fits = string(r.task);
    } else if (key == "source") {
      fits = string(r.source);
    } else if (key == "language") {
      fits = string(r.language);
    } else if (key == "command") {
      fits = string(r.command);
    } else if (key == "message") {
      fits = string(r.message);
    } else if (key == "log") {
      fits = string(r.log);
    } else if (key == "status") {
      std::string code;
      fits = string(code);
      const std::optional<CompileStatus> known = CompileStatusFromCode(code);
      // For a record's one status member, an unknown code ends the loop with hasStatus still false
      // and is reported as "no known status"; a status that is no string goes on to the wrong-kind
      // error instead.
      if (fits && !known) break;
      if (known) r.status = *known;
      hasStatus = known.has_value();
    } else if (key == "exitcode") {
      fits = integer(r.exitCode);
    } else if (key == "signal") {
      fits = integer(r.signal);
    } else if (key == "max_rss_kib") {
      fits = integer(r.maxRssKiB);
    } else if (key == "program_bytes") {
      fits = integer(r.programBytes);
    } else if (key == "cpu_s") {
      fits = seconds(r.cpuNanos);
    } else if (key == "wall_s") {
      fits = seconds(r.wallNanos);
    } else if (key == "sandbox") {
      fits = flag(r.sandboxed);
    } else if (key == "log_cut") {
      fits = flag(r.logCut);
    }
    // A key that matches none of the names leaves `fits` true, so a record with additional fields
    // still parses.
    if (!fits) return wrong();
  }
  if (!hasStatus) {
    error = "no known status";
    return std::nullopt;
  }
  return r;
}

// `present` tells the nullopt results apart: false, with `error` untouched, when nothing exists at
// the path; true, with `error` set, when something is there but gives no record.
std::optional<CompileRecord> ReadCompileRecord(const std::string& path, bool& present,
                                               std::string& error) {
  present = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::nullopt;
    present = true;
    error = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  present = true;
  std::string text;
  text.resize(kMaxRecordBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // One byte more than the limit was asked for, so a file of exactly 4 MiB still passes and a
  // longer one is noticed without reading it to its end. A full log with six bytes for each of its
  // own takes 3 MiB, which leaves room for the other fields.
  if (text.size() > kMaxRecordBytes) {
    error = "larger than any compile record";
    return std::nullopt;
  }
  return ParseCompileRecord(text, error);
}

}  // namespace tools
