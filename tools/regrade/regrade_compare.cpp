/*
 * Reads two streams byte by byte in step, keeping the part of the current line on which both
 * agree. At the first disagreement each side is read on alone to its own line end, so the caller
 * gets both versions of that one line. The helpers turn each byte into 0 to 255 and the end of a
 * stream into -1, so a plain comparison of integers also covers one side ending early. The search
 * for a report's total is separate and takes a stream from its current position.
 */
#include "regrade/regrade_compare.h"

#include <iterator>
#include <string_view>

#include "summary/texts.h"

namespace tools {

namespace {

int Get(std::istream& in) {
  std::istream::int_type c = in.get();
  return std::istream::traits_type::eq_int_type(c, std::istream::traits_type::eof())
             ? -1
             : static_cast<unsigned char>(std::istream::traits_type::to_char_type(c));
}

int Peek(std::istream& in) {
  std::istream::int_type c = in.peek();
  return std::istream::traits_type::eq_int_type(c, std::istream::traits_type::eof())
             ? -1
             : static_cast<unsigned char>(std::istream::traits_type::to_char_type(c));
}

void Keep(ComparedLine& line, int c) {
  // The flag is set only when a byte is dropped, so a line of exactly kShownLineMax bytes stays
  // uncut.
  if (line.text.size() < kShownLineMax) {
    line.text.push_back(static_cast<char>(c));
  } else {
    line.cut = true;
  }
}

// The line that `common` began, read on from the byte `c` (taken already, -1
// at the end) to its end.
ComparedLine FinishLine(std::istream& in, int c, const ComparedLine& common) {
  ComparedLine line = common;
  line.present = !common.text.empty() || c >= 0;
  for (;; c = Get(in)) {
    if (c < 0) break;
    if (c == '\r') {
      line.end = "\r";
      if (Peek(in) == '\n') {
        Get(in);
        line.end = "\r\n";
      }
      break;
    }
    if (c == '\n') {
      line.end = "\n";
      break;
    }
    Keep(line, c);
  }
  return line;
}

}  // namespace

Comparison CompareText(std::istream& stored, std::istream& fresh) {
  Comparison r;
  int64_t line = 1;
  ComparedLine common;  // the current line as far as both agree
  for (;;) {
    int a = Get(stored);
    int b = Get(fresh);
    if (a == b && a != '\r') {
      if (a < 0) return r;
      if (a == '\n') {
        ++line;
        common = {};
      } else {
        Keep(common, a);
      }
      continue;
    }
    if (a == b) {  // a CR on both sides: the line ends alike when an LF follows on both or neither
      bool lfStored = Peek(stored) == '\n';
      bool lfFresh = Peek(fresh) == '\n';
      if (lfStored) Get(stored);
      if (lfFresh) Get(fresh);
      if (lfStored == lfFresh) {
        ++line;
        common = {};
        continue;
      }
      r.same = false;
      r.line = line;
      // Only the line ends differ here, so the common text is the whole text; present is set by
      // hand because a blank line leaves it empty.
      r.stored = common;
      r.stored.present = true;
      r.stored.end = lfStored ? "\r\n" : "\r";
      r.fresh = common;
      r.fresh.present = true;
      r.fresh.end = lfFresh ? "\r\n" : "\r";
      return r;
    }
    r.same = false;
    r.line = line;
    r.stored = FinishLine(stored, a, common);
    r.fresh = FinishLine(fresh, b, common);
    return r;
  }
}

std::optional<int64_t> ReportTotal(std::istream& report) {
  // A report is a few pages; more than this is no report of summary's.
  constexpr std::size_t kReportMax = 16u << 20;
  std::string bytes;
  char buffer[65536];
  // The last, short block makes read fail but still counts its bytes, hence the test on gcount.
  while (bytes.size() < kReportMax && report.read(buffer, sizeof buffer).gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(report.gcount()));
  }
  std::size_t at = bytes.find(summary::kScoreTotalText1250);
  if (at == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(bytes).substr(at + summary::kScoreTotalText1250.size());
  std::size_t i = 0;
  bool negative = false;
  if (i < rest.size() && rest[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t total = 0;
  std::size_t digits = 0;
  // Eighteen digits always fit in int64_t, so the sum cannot overflow.
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && digits < 18; ++i, ++digits) {
    total = total * 10 + (rest[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  return negative ? -total : total;
}

}  // namespace tools
