#include "common/runrecord.h"

namespace tools {

namespace {

// A JSON string: quotes, backslash and control bytes escaped; other bytes
// as they are (messages are ASCII, paths may not be).
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

template <typename T>
std::string OrNull(const std::optional<T>& v) {
  return v ? std::to_string(*v) : "null";
}

}  // namespace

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

std::string SecondsText(int64_t nanos) {
  if (nanos < 0) nanos = 0;
  const int64_t millis = (nanos + 500'000) / 1'000'000;
  std::string frac = std::to_string(millis % 1000);
  return std::to_string(millis / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string FormatRecordLine(const RunRecordLine& l) {
  auto seconds = [](const std::optional<int64_t>& n) { return n ? SecondsText(*n) : "null"; };
  return std::string("{\"test\": ") + std::to_string(l.test) + ", \"suffix\": \"" + l.suffix +
         "\", \"status\": \"" + StatusCode(l.status) + "\", \"exitcode\": " + OrNull(l.exitCode) +
         ", \"signal\": " + OrNull(l.signal) + ", \"cpu_s\": " + seconds(l.cpuNanos) +
         ", \"wall_s\": " + seconds(l.wallNanos) + ", \"max_rss_kib\": " + OrNull(l.maxRssKiB) +
         ", \"output_bytes\": " + std::to_string(l.outputBytes) +
         ", \"ticks\": " + OrNull(l.ticks) + ", \"run_flag\": " + std::to_string(l.runFlag) +
         ", \"sandbox\": " + (l.sandboxed ? "true" : "false") +
         ", \"message\": " + Quoted(l.message) + "}\n";
}

}  // namespace tools
