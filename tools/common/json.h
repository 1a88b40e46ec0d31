// The little JSON the tools need: writing strings, and reading the flat
// one-line objects of a run record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// Appends `utf8` as a JSON string: quotes, backslash and every control
// character escaped, and "<", ">" and "&" as \u escapes so that the text is
// safe inside an HTML script element too.
void AppendJsonString(std::string& out, std::string_view utf8);

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString } kind = Kind::kNull;
  std::string text;  // a number's token, a string's UTF-8, "true"/"false"
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// One object of string keys and scalar values (no arrays or objects inside),
// with nothing but blanks around it; nullopt with `error` set otherwise.
// Strings must be valid UTF-8 after their escapes are read.
std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string& error);

// The value as JSON text again.
std::string JsonText(const JsonValue& v);

}  // namespace tools
