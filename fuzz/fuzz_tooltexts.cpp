// The texts the tools read from contestants' directories or show from them:
// run-record lines, grade-file, report and screen lines, directory names.
// Whatever the bytes, every decoded text is well-formed UTF-8 free of control
// bytes, and a JSON string written from any bytes is well-formed UTF-8 that
// reads back as those bytes and is written again the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/runrecord.h"
#include "common/textdecode.h"

namespace {

bool Safe(std::string_view s, bool tabAllowed) {
  if (!tools::IsValidUtf8(s)) return false;
  for (char c : s) {
    uint8_t b = static_cast<uint8_t>(c);
    if ((b < 0x20 && !(tabAllowed && b == '\t')) || b == 0x7F) return false;
  }
  return true;
}

void RoundTrip(std::string_view bytes) {
  for (tools::JsonEscapes escapes :
       {tools::JsonEscapes::kHtmlSafe, tools::JsonEscapes::kControls}) {
    std::string line = "{\"m\":";
    tools::AppendJsonString(line, bytes, escapes);
    line += '}';
    if (!tools::IsValidUtf8(line)) __builtin_trap();
    std::string error;
    std::optional<tools::JsonObject> back = tools::ParseFlatObject(line, error);
    if (!back || back->size() != 1 || (*back)[0].second.text != bytes) __builtin_trap();
    if (escapes == tools::JsonEscapes::kHtmlSafe &&
        "{\"m\":" + tools::JsonText((*back)[0].second) + "}" != line)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)tools::ParseRunRecord(bytes, 15, error);

  for (tools::CodePage page : {tools::CodePage::k852, tools::CodePage::k1250}) {
    for (auto decode : {tools::DecodeGradeLine, tools::DecodeReportLine, tools::DecodeScreenLine}) {
      tools::DecodedLine d = decode(bytes, page);
      if (!Safe(d.utf8, true)) __builtin_trap();
      RoundTrip(d.utf8);
    }
  }
  std::string name = tools::DisplayName(bytes);
  if (!Safe(name, false)) __builtin_trap();
  RoundTrip(bytes);
  return 0;
}
