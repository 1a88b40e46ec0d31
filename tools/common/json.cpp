/*
 * Writes byte strings as JSON strings and reads back one flat JSON object, whose values are
 * strings, numbers, true, false or null. A byte that forms no UTF-8 is written as a lone code unit
 * from U+DC80 to U+DCFF and becomes that byte again when read, so such bytes survive the trip.
 * ParseFlatObject runs a Parser over the text, which walks it once with a single position and
 * collects the members in order. Numbers stay as the text they were written in, for the caller to
 * convert.
 */
#include "common/json.h"

#include <cstdint>

#include "common/textdecode.h"

namespace tools {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";

// \uXXXX, in small letters.
void AppendUnicodeEscape(std::string& out, uint32_t c) {
  out += "\\u";
  // Takes four bits at a time from the top: 0xDCB5 gives d, c, b, 5.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

// The first code unit of the escapes that stand for single bytes: U+DC80 is
// byte 80, U+DCFF byte FF.
constexpr uint32_t kByteEscapeBase = 0xDC00;

// The methods read from i_ and move it past what they took. It stays at or below t_.size(), which
// substr and the subtraction in Hex4 rely on. After String, Number or Hex4 returns false it may
// stand in the middle of a token, so the caller must give up rather than try another reading.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  std::optional<JsonObject> Object(std::string& error) {
    JsonObject obj;
    Blanks();
    if (!Take('{')) return Fail(error, "not an object");
    Blanks();
    if (!Take('}')) {
      // After a comma another key must follow, so {"a": 1,} fails as a bad key.
      for (;;) {
        Blanks();
        std::string key;
        if (!String(key)) return Fail(error, "bad key");
        Blanks();
        if (!Take(':')) return Fail(error, "no ':' after a key");
        Blanks();
        JsonValue v;
        if (!Value(v)) return Fail(error, "bad value of \"" + DisplayName(key) + "\"");
        // A repeated key is kept as a further member; which one counts is up to the caller.
        obj.emplace_back(std::move(key), std::move(v));
        Blanks();
        if (Take('}')) break;
        if (!Take(',')) return Fail(error, "no ',' between members");
      }
    }
    Blanks();
    if (i_ != t_.size()) return Fail(error, "text after the object");
    return obj;
  }

 private:
  static std::optional<JsonObject> Fail(std::string& error, std::string what) {
    error = std::move(what);
    return std::nullopt;
  }
  bool More() const { return i_ < t_.size(); }
  char Peek() const { return More() ? t_[i_] : '\0'; }
  bool Take(char c) {
    // Peek gives a zero byte at the end of the text as well as for a real one, so More() has to
    // decide too.
    if (Peek() != c || !More()) return false;
    ++i_;
    return true;
  }
  void Blanks() {
    while (More() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
  }
  bool Word(std::string_view w) {
    // Only the prefix is compared: for "nullx" the leftover x fails in Object, where a comma or a
    // closing brace must come next.
    if (t_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool Hex4(uint32_t& v) {
    if (t_.size() - i_ < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      uint32_t d;
      if (c >= '0' && c <= '9') {
        d = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      v = v * 16 + d;
    }
    return true;
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (More()) {
      uint8_t c = static_cast<uint8_t>(t_[i_++]);
      if (c == '"') return true;
      // A raw control byte is refused inside a string, so a line end must come escaped.
      if (c < 0x20) return false;
      if (c != '\\') {
        // Taken as it is, whether or not it forms UTF-8: the named leniency
        // for records written before the rule.
        out += static_cast<char>(c);
        continue;
      }
      if (!More()) return false;
      char e = t_[i_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t v;
          if (!Hex4(v)) return false;
          if (v >= 0xD800 && v <= 0xDBFF) {
            uint32_t lo;
            if (!Word("\\u") || !Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
          } else if (v >= kByteEscapeBase + 0x80 && v <= kByteEscapeBase + 0xFF) {
            out += static_cast<char>(static_cast<uint8_t>(v - kByteEscapeBase));
            break;
          } else if (v >= 0xDC00 && v <= 0xDFFF) {
            return false;
          }
          AppendUtf8(out, static_cast<char32_t>(v));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  bool Digits() {
    std::size_t start = i_;
    while (More() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool Number(std::string& out) {
    std::size_t start = i_;
    Take('-');
    // Nothing more is taken after a leading 0, so "012" stops at the 1 and Object then misses its
    // comma.
    if (Peek() == '0') {
      ++i_;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Peek() == 'e' || Peek() == 'E') {
      ++i_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    out.assign(t_.substr(start, i_ - start));
    return true;
  }
  bool Value(JsonValue& v) {
    char c = Peek();
    if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      return String(v.text);
    }
    if (Word("null")) {
      v.kind = JsonValue::Kind::kNull;
      return true;
    }
    for (std::string_view word : {"true", "false"}) {
      if (Word(word)) {
        v.kind = JsonValue::Kind::kBool;
        v.text = word;
        return true;
      }
    }
    // Whatever is left must be a number; an array or a nested object fails here for want of a
    // digit, which keeps the object flat.
    v.kind = JsonValue::Kind::kNumber;
    return Number(v.text);
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Bytes written as they are, with no need to look further: ASCII that the
// style does not escape.
bool Plain(char ch, JsonEscapes escapes) {
  uint8_t c = static_cast<uint8_t>(ch);
  if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
  return escapes == JsonEscapes::kControls || (c != '<' && c != '>' && c != '&');
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes, JsonEscapes escapes) {
  const bool html = escapes == JsonEscapes::kHtmlSafe;
  out += '"';
  // Bytes kept as they are (plain ASCII, well-formed UTF-8) go out in one
  // append up to the next that is escaped.
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (Plain(bytes[i], escapes)) {
      ++i;
      continue;
    }
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    char32_t code = 0;
    // n stays 0 both for ASCII that must be escaped and for a byte that starts no well-formed
    // sequence; the branches below tell them apart by c.
    std::size_t n = c >= 0x80 ? Utf8Sequence(bytes.substr(i), code) : 0;
    if (n != 0) {
      i += n;
      continue;
    }
    // The run from kept up to i is still waiting; it goes out before the escape to hold the order,
    // and the next run starts after the escaped byte. For a"b this writes a, then \", and the
    // append after the loop writes b.
    out.append(bytes.substr(kept, i - kept));
    kept = ++i;
    if (c >= 0x80) {
      AppendUnicodeEscape(out, kByteEscapeBase + c);  // a byte that forms no UTF-8
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (html && c == '\n') {
      out += "\\n";
    } else if (html && c == '\r') {
      out += "\\r";
    } else if (html && c == '\t') {
      out += "\\t";
    } else {
      AppendUnicodeEscape(out, c);  // another control byte, DEL, or one of < > &
    }
  }
  out.append(bytes.substr(kept));
  out += '"';
}

std::optional<JsonObject> ParseFlatObject(std::string_view text, std::string& error) {
  return Parser(text).Object(error);
}

std::string JsonText(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Kind::kNull:
      return "null";
    case JsonValue::Kind::kString: {
      std::string s;
      // A string's text holds the decoded bytes, so it must be escaped and quoted again; numbers
      // and booleans still hold their written form.
      AppendJsonString(s, v.text);
      return s;
    }
    default:
      return v.text;
  }
}

}  // namespace tools
