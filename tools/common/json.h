// The little JSON the tools need: writing strings, and reading the flat
// one-line objects of a run record.
//
// A string here is bytes, and JSON text is UTF-8, so one rule says how bytes
// that are not UTF-8 pass through JSON; every JSON the tools write (the run
// record, the standings, regrade's comparison) follows it, and the reader
// below reads it back:
//
//   Every well-formed UTF-8 sequence of a string is written as it is (or as
//   the JSON escape of a quote, backslash or control character, which reads
//   back as the same bytes). Each byte that belongs to no well-formed
//   sequence (always one of 80..FF) is written as the escape \udcXX, XX its
//   value in hex: the lone low surrogate U+DC80..U+DCFF, which no UTF-8
//   text can hold. The reader takes each such escape back as its byte.
//
// So a real U+00B5 (C2 B5 in UTF-8) stays C2 B5, while a lone byte B5 is
// \udcb5: the two never meet. The form is Python's "surrogateescape" (PEP
// 383): json.loads gives '\udcb5', and .encode("utf-8", "surrogateescape")
// the byte B5 again; readers that refuse lone surrogates, or show U+FFFD for
// them, say there was a byte they cannot show rather than misread it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// What AppendJsonString escapes besides quote, backslash and the bytes that
// are not UTF-8 (which it always escapes, by the rule above).
enum class JsonEscapes {
  // \n, \r and \t as such, every other control character and DEL as \u00XX,
  // and "<", ">" and "&" as \u003c, \u003e and \u0026, so that the text is
  // safe inside an HTML script element too.
  kHtmlSafe,
  // Every control character and DEL as \u00XX, nothing else: the run record.
  kControls,
};

// Appends `bytes` as a JSON string, by the rule above.
void AppendJsonString(std::string& out, std::string_view bytes,
                      JsonEscapes escapes = JsonEscapes::kHtmlSafe);

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString } kind = Kind::kNull;
  // A number's token, "true"/"false", or a string's bytes with its escapes
  // read (UTF-8 wherever the writer's bytes were).
  std::string text;
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// One object of string keys and scalar values (no arrays or objects inside),
// with nothing but blanks around it; nullopt with `error` set otherwise.
// Strings are read by the rule above: \udc80..\udcff alone is its byte, any
// other lone surrogate is refused. One leniency, named: a raw byte that
// forms no UTF-8 is taken as itself, so that the records of runners older
// than the rule, which wrote such bytes raw, are read whole.
std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string& error);

// The value as JSON text again (a string by AppendJsonString, kHtmlSafe).
std::string JsonText(const JsonValue& v);

}  // namespace tools
