#include "common/json.h"

#include <cstdint>

#include "common/textdecode.h"

namespace tools {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, unsigned c) {
  out += "\\u00";
  out += kHex[(c >> 4) & 0xF];
  out += kHex[c & 0xF];
}

class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  std::optional<JsonObject> Object(std::string& error) {
    JsonObject obj;
    Blanks();
    if (!Take('{')) return Fail(error, "not an object");
    Blanks();
    if (!Take('}')) {
      for (;;) {
        Blanks();
        std::string key;
        if (!String(key)) return Fail(error, "bad key");
        Blanks();
        if (!Take(':')) return Fail(error, "no ':' after a key");
        Blanks();
        JsonValue v;
        if (!Value(v)) return Fail(error, "bad value of \"" + DisplayName(key) + "\"");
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
    if (Peek() != c || !More()) return false;
    ++i_;
    return true;
  }
  void Blanks() {
    while (More() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
  }
  bool Word(std::string_view w) {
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
      if (c == '"') return IsValidUtf8(out);
      if (c < 0x20) return false;
      if (c != '\\') {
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
    v.kind = JsonValue::Kind::kNumber;
    return Number(v.text);
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

bool Plain(char ch) {
  uint8_t c = static_cast<uint8_t>(ch);
  return c >= 0x20 && c != 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    std::size_t run = i;
    while (run < utf8.size() && Plain(utf8[run])) ++run;
    out.append(utf8.substr(i, run - i));
    if (run == utf8.size()) break;
    i = run;
    char ch = utf8[i];
    uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
          AppendUnicodeEscape(out, c);
        } else {
          out += ch;
        }
    }
  }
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
      AppendJsonString(s, v.text);
      return s;
    }
    default:
      return v.text;
  }
}

}  // namespace tools
