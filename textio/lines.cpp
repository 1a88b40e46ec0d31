#include "lines.h"

#include <charconv>
#include <system_error>

#include "ioerror.h"

namespace textio {

LineRead ReadLine(TextFile& f, std::string& line, std::size_t keep) {
  line.clear();
  // The reads of read.h do nothing while an error is pending; neither does this.
  if (PendingIoError() != 0 || PeekByte(f) < 0) {
    TakeIoError();
    return LineRead::kEnd;
  }
  // One byte more than `keep` is kept, so that the CR of a CR LF never makes
  // a line of `keep` bytes too long.
  const std::size_t cap = keep < line.max_size() ? keep + 1 : keep;
  bool dropped = false;
  bool endedByLf = false;
  while (f.pos < f.end || PeekByte(f) >= 0) {  // PeekByte refills the buffer
    const uint8_t* begin = f.buffer.data() + f.pos;
    const uint8_t* stop = f.buffer.data() + f.end;
    const uint8_t* lf = begin;
    while (lf != stop && *lf != '\n') ++lf;
    const std::size_t n = static_cast<std::size_t>(lf - begin);
    const std::size_t room = cap - line.size();
    if (n > room) dropped = true;
    line.append(reinterpret_cast<const char*>(begin), n < room ? n : room);
    f.pos += n;
    if (lf != stop) {
      ++f.pos;
      endedByLf = true;
      break;
    }
  }
  // A failed refill reads as the end; the line so far stands.
  TakeIoError();
  if (endedByLf && !dropped && !line.empty() && line.back() == '\r') line.pop_back();
  if (!dropped && line.size() <= keep) return LineRead::kLine;
  line.resize(keep);
  return LineRead::kTooLong;
}

std::vector<std::string_view> Words(std::string_view line) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  std::vector<std::string_view> words;
  std::size_t i = line.find_first_not_of(kSpace);
  while (i != std::string_view::npos) {
    std::size_t j = line.find_first_of(kSpace, i);
    if (j == std::string_view::npos) j = line.size();
    words.push_back(line.substr(i, j - i));
    i = line.find_first_not_of(kSpace, j);
  }
  return words;
}

std::optional<int64_t> ParseInteger(std::string_view word) {
  // from_chars takes "-" but not "+", and no sign before a sign.
  std::string_view digits = word;
  if (!word.empty() && word.front() == '+') {
    word.remove_prefix(1);
    digits = word;
  } else if (!word.empty() && word.front() == '-') {
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace textio
