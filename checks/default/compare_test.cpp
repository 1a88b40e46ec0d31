/*
 * Runs the comparison over texts held in memory or made while read, and checks the verdicts it
 * leaves. The Judge helpers join the messages of one run into a single string, which the table
 * cases, the long tokens and the failing source compare with exact expected text. The random cases
 * compare only met, not met or jury fault, against a slow model that works on whole strings. The
 * last tests feed NumberScanner and LineCounter directly, with no files between.
 */
#include "checks/default/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "checks/default/messages.h"
#include "checks/default/rules.h"
#include "textio/ioerror.h"

namespace defaultcheck {
namespace {

using settings::CompareFlags;
using namespace std::string_literals;

// A chunk size no input reaches, so that the limit itself never splits the bytes.
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

// A tolerance left out and a tolerance of 0.0 differ: with both left out numbers compare as words,
// while 0.0 already has them read as values, so that 1.0 matches 1.
CompareFlags Flags(bool caseSensitive, bool space, std::optional<double> abs = std::nullopt,
                   std::optional<double> rel = std::nullopt) {
  CompareFlags f;
  f.caseSensitive = caseSensitive;
  f.spaceChangeSensitive = space;
  f.absoluteTolerance = abs;
  f.relativeTolerance = rel;
  return f;
}
const CompareFlags kPlain = Flags(false, false);
const CompareFlags kCase = Flags(true, false);
// Flags here, although compare.cpp has a table of the same name; both sit in unnamed namespaces of
// separate source files and do not clash.
const CompareFlags kSpace = Flags(false, true);

// Opens both sources from their beginning, as CompareOutputs needs, and gives it as many verdicts
// as there are criteria. LongTokenSource and FailingSource remember how far they were read, so
// each call needs new ones.
std::vector<Verdict> Verdicts(textio::TextSource& ref, textio::TextSource& out,
                              const CompareFlags& flags, std::size_t criteria) {
  auto refFile = std::make_unique<textio::TextFile>();
  auto outFile = std::make_unique<textio::TextFile>();
  textio::OpenRead(*refFile, ref);
  textio::OpenRead(*outFile, out);
  std::vector<Verdict> verdicts(criteria);
  CompareOutputs(*refFile, *outFile, flags, verdicts);
  return verdicts;
}

// The verdicts as one line: each criterion's message, " | " between them.
std::string Judge(textio::TextSource& ref, textio::TextSource& out, const CompareFlags& flags,
                  std::size_t criteria) {
  const std::vector<Verdict> verdicts = Verdicts(ref, out, flags, criteria);
  std::string line;
  for (const Verdict& v : verdicts) {
    // The separator depends on the text so far, so an empty first message would leave no trace in
    // the line; the count of separators is right only while messages have text.
    if (!line.empty()) line += " | ";
    line += v.message.sv();
    // Ties both flags to the text: met goes with kCorrect alone and juryFault with
    // kFewLinesMessage alone. Tests that compare only the joined string therefore check the flags
    // as well.
    EXPECT_EQ(v.met, v.message.sv() == kCorrect) << line;
    EXPECT_EQ(v.juryFault, v.message.sv() == kFewLinesMessage) << line;
  }
  return line;
}

std::string Judge(std::string_view ref, std::string_view out, const CompareFlags& flags,
                  std::size_t criteria, std::size_t chunk) {
  textio::MemorySource r(ref, chunk);
  textio::MemorySource o(out, chunk);
  return Judge(r, o, flags, criteria);
}

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// Code page 1250 texts of the messages, for the table.
const std::string kOk(kCorrect);
// The wording is spelled out in bytes, so a change to the program's messages shows as a failure. A
// hex escape swallows every hex digit after it, so the next character must not be 0-9 or a-f; the
// Ctrl-Z row splits its literal before "cd" for this reason.
std::string At(int line, int token) {
  return "HIBA: " + std::to_string(line) + ". sor " + std::to_string(token) + ". sz\xF3";
}
std::string Mismatch(int line, int token, const std::string& expected, const std::string& found) {
  return At(line, token) + ": v\xE1rt " + expected + ", kapott " + found;
}
std::string Missing(int line, int token, const std::string& expected) {
  return At(line, token) + ": hi\xE1nyzik, v\xE1rt " + expected;
}
// Here the surplus token is itself counted: the 3 in "1 2 3" against "1 2" is token 3.
std::string Extra(int line, int token, const std::string& found) {
  return At(line, token) + ": f\xF6l\xF6sleges, kapott " + found;
}
// The token is the last one begun on the output's line before the white space differs. With none
// begun yet the message takes the form of SpacingAtStart.
std::string SpacingAfter(int line, int token) {
  return At(line, token) + " ut\xE1n: elt\xE9r\xF5 t\xE9rk\xF6z";
}
std::string SpacingAtStart(int line) {
  return "HIBA: " + std::to_string(line) + ". sor elej\xE9n: elt\xE9r\xF5 t\xE9rk\xF6z";
}
// Expected only under spaceChangeSensitive, in a criterion before the last, when the reference has
// an empty line and the output has already ended.
std::string LineMissing(int line) { return "HIBA: " + std::to_string(line) + ". sor hi\xE1nyzik"; }
const std::string kFault(kFewLinesMessage);

// The verdicts field is the whole joined string as Judge returns it, with one message for each of
// the criteria.
struct Case {
  const char* what;
  CompareFlags flags;
  std::size_t criteria;
  std::string ref;
  std::string out;
  std::string verdicts;
};

TEST(DefaultCompare, TableOfCasesInEveryChunking) {
  const std::string many = Repeat("a bb c\n", 1000);
  const std::string manyCrLf = Repeat("a bb c\r\n", 1000);
  // 0.25 is exact in binary, so 1.25 - 1 is exactly the tolerance and tests that the limit itself
  // is included.
  const CompareFlags abs = Flags(false, false, 0.25);
  // A quarter of the reference's value: 4 against 5 differs by 1, which is just allowed, but 3
  // against 4 differs by 1 where only 0.75 is.
  const CompareFlags rel = Flags(false, false, std::nullopt, 0.25);
  // One passing test is enough. 100 against 149 differs by 49, over the absolute 0.5 but under the
  // relative 50; with a reference of 0 the relative allowance is 0, so only the absolute one can
  // help.
  const CompareFlags both = Flags(false, false, 0.5, 0.5);
  const CompareFlags zero = Flags(false, false, 0.0, 0.0);
  const Case cases[] = {
      // Case.
      {"case folds", kPlain, 1, "Abc x\n", "aBC X\n", kOk},
      {"case_sensitive", kCase, 1, "Abc\n", "aBC\n", Mismatch(1, 1, "Abc", "aBC")},
      {"only ASCII folds", kPlain, 1, "\xC1\n", "\xE1\n", Mismatch(1, 1, "\xC1", "\xE1")},
      // White space.
      {"blanks only separate", kPlain, 1, "1 2\n3\n", "\n\t1\n\n  2 3 \r\n\n", kOk},
      {"space_change_sensitive: same", kSpace, 1, "1  2\t3\n\n4\n", "1  2\t3\n\n4\n", kOk},
      {"space_change_sensitive: two blanks", kSpace, 1, "1 2\n", "1  2\n", SpacingAfter(1, 1)},
      {"space_change_sensitive: tab for blank", kSpace, 1, "a\tb\n", "a b\n", SpacingAfter(1, 1)},
      {"space_change_sensitive: blank at the line's start", kSpace, 1, "1\n2\n", "1\n 2\n",
       SpacingAtStart(2)},
      {"space_change_sensitive: an extra empty line", kSpace, 1, "1\n", "1\n\n", SpacingAtStart(2)},
      {"space_change_sensitive: a blank before the line end", kSpace, 1, "1\n", "1 \n",
       SpacingAfter(1, 1)},
      // Line ends.
      {"CR LF against LF", kSpace, 1, "1 2\r\n3\r\n", "1 2\n3\n", kOk},
      {"LF against CR LF", kSpace, 1, "1 2\n3\n", "1 2\r\n3\r\n", kOk},
      {"no last line end in the output", kSpace, 1, "1 2\r\n", "1 2", kOk},
      {"no last line end in the reference", kSpace, 1, "1 2", "1 2\r\n", kOk},
      {"a lone CR is a blank", kPlain, 1, "1 2\n", "1\r2\n", kOk},
      {"a lone CR is not a line end", kSpace, 1, "1\n2\n", "1\r2\n", SpacingAfter(1, 1)},
      {"a lone CR against CR LF", kSpace, 1, "x\r\n", "x\r\r\n", SpacingAfter(1, 1)},
      {"CR LF against a lone CR", kSpace, 2, "a\r\xF1\n", "a\r\n",
       SpacingAfter(1, 1) + " | " + kOk},
      // Numbers: absolute tolerance and its boundary.
      {"abs: just within", abs, 1, "1\n", "1.25\n", kOk},
      {"abs: just within below", abs, 1, "1\n", "0.75\n", kOk},
      {"abs: beyond", abs, 1, "1\n", "1.2500001\n", Mismatch(1, 1, "1", "1.2500001")},
      // Relative tolerance: of the reference's value.
      {"rel: just within", rel, 1, "4\n", "5\n", kOk},
      {"rel: just within, negative", rel, 1, "-4\n", "-3\n", kOk},
      {"rel: beyond", rel, 1, "4\n", "5.0000001\n", Mismatch(1, 1, "4", "5.0000001")},
      {"rel: of the reference, not the output", rel, 1, "3\n", "4\n", Mismatch(1, 1, "3", "4")},
      {"float_tolerance: the relative test passes", both, 1, "100\n", "149\n", kOk},
      {"float_tolerance: the absolute test passes", both, 1, "0\n", "0.5\n", kOk},
      {"float_tolerance: neither", both, 1, "0\n", "0.5000001\n", Mismatch(1, 1, "0", "0.5000001")},
      // What reads as a number.
      {"no tolerance: numbers are words", kPlain, 1, "1.0\n", "1\n", Mismatch(1, 1, "1.0", "1")},
      {"tolerance 0: equal values", zero, 1, "1.0 +.5 5. -0 1e2 2E-1\n", "1 0.5 5 0 100 0.2\n",
       kOk},
      {"a word against a number", zero, 1, "1\n", "one\n", Mismatch(1, 1, "1", "one")},
      {"a word compares as a word", zero, 1, "inf NaN 1e x.5\n", "INF nan 1E X.5\n", kOk},
      {"hexadecimal is a word", zero, 1, "0x10\n", "16\n", Mismatch(1, 1, "0x10", "16")},
      {"the output must be a number too", zero, 1, "1\n", "0x1\n", Mismatch(1, 1, "1", "0x1")},
      {"a number must hold a digit", zero, 1, "1\n", ".\n", Mismatch(1, 1, "1", ".")},
      {"beyond a double: equal only to itself", abs, 1, "1e999 -1e999\n", "2e999 -1e400\n", kOk},
      {"beyond a double against a number", both, 1, "1e999\n", "1e308\n",
       Mismatch(1, 1, "1e999", "1e308")},
      // Trailing and missing output, empty files.
      {"trailing output", kPlain, 1, "1 2\n", "1 2 3\n", Extra(1, 3, "3")},
      {"trailing output on a later line", kPlain, 1, "1 2\n", "1 2\n\nx\n", Extra(3, 1, "x")},
      {"missing output", kPlain, 1, "1 2 3\n", "1 2\n", Missing(2, 1, "3")},
      {"empty against empty", kSpace, 1, "", "", kOk},
      {"blanks against empty", kPlain, 1, "", "\n \n", kOk},
      {"space_change_sensitive: blanks against empty", kSpace, 1, "", "\n", SpacingAtStart(1)},
      {"a token against empty", kPlain, 1, "", "x", Extra(1, 1, "x")},
      {"empty against a token", kPlain, 1, "7\n", "", Missing(1, 1, "7")},
      // C > 1: criterion c < C judges line c, criterion C the rest.
      {"each line alone", kPlain, 3, "1\n2\n3 4\n5\n", "1\n9\n3 4\n5\n",
       kOk + " | " + Mismatch(2, 1, "2", "9") + " | " + kOk},
      {"a line's fault stays in its line", kPlain, 2, "1 2\n3\n", "1\n2 3\n",
       Missing(1, 2, "2") + " | " + Mismatch(2, 1, "3", "2")},
      {"an extra token in a line", kPlain, 2, "1\n2\n", "1 5\n2\n", Extra(1, 2, "5") + " | " + kOk},
      {"extra lines go to the last criterion", kPlain, 2, "1\n2\n", "1\n2\n3\n",
       kOk + " | " + Extra(3, 1, "3")},
      {"missing lines", kPlain, 3, "1\n2\n3\n", "1\n",
       kOk + " | " + Missing(2, 1, "2") + " | " + Missing(2, 1, "3")},
      {"a missing line reads as empty", kPlain, 3, "1\n\n", "1", kOk + " | " + kOk + " | " + kOk},
      {"space_change_sensitive: a missing line", kSpace, 3, "1\n\n3\n", "1\n",
       kOk + " | " + LineMissing(2) + " | " + Missing(2, 1, "3")},
      {"the rest may be empty", kSpace, 2, "1\n", "1", kOk + " | " + kOk},
      {"line ends in lines", kSpace, 2, "1\r\n2\r\n", "1\n2", kOk + " | " + kOk},
      {"the reference lacks a line", kPlain, 3, "1\n", "1\n2\n3\n",
       kOk + " | " + kFault + " | " + kFault},
      // Places counted over long runs of equal lines, in either line end.
      {"a fault after many lines", kPlain, 1, many + "x y z\n", many + "x y w\n",
       Mismatch(1001, 3, "z", "w")},
      {"after many lines, CR LF against LF", kSpace, 1, manyCrLf + "x y z\r\n", many + "x y w\n",
       Mismatch(1001, 3, "z", "w")},
      {"after many lines, LF against CR LF", kSpace, 1, many + "x  y\n", manyCrLf + "x y\r\n",
       SpacingAfter(1001, 1)},
      {"after many lines, one line longer", kPlain, 2, "q\n" + many, "q\n" + many + "7",
       kOk + " | " + Extra(1002, 1, "7")},
      // What a message shows of the bytes.
      {"bytes kept as they are", kCase, 1, "a\n", "\x01\xFF\x00z\n"s,
       Mismatch(1, 1, "a", "\x01\xFF\x00z"s)},
      {"shown up to a Ctrl-Z, and marked cut", kPlain, 1, "x\n",
       "ab\x1A"
       "cd\n",
       Mismatch(1, 1, "x", "ab...")},
      {"a token longer than the message, cut", kPlain, 1, std::string(60, 'a'), "b",
       Mismatch(1, 1, std::string(41, 'a') + "...", "b")},
  };
  for (const Case& c : cases) {
    // Every row must give the same answer however the reads cut the text. Single bytes hand over a
    // CR apart from its LF and cut each longer token; whole reads let the word-wise paths run.
    for (std::size_t chunk : {kWhole, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      EXPECT_EQ(Judge(c.ref, c.out, c.flags, c.criteria, chunk), c.verdicts)
          << c.what << ", read " << chunk << " bytes at a time";
    }
  }
}

TEST(DefaultCompare, TwoLongTokensShareTheMessage) {
  // The fixed words take 35 of the 80 bytes, which leaves 45. Half of that, rounded down, is 22
  // for the first token, 19 letters and the dots; the second gets the other 23, 20 letters and the
  // dots.
  const std::string m = Judge(std::string(100, 'a'), std::string(100, 'b'), kPlain, 1, kWhole);
  EXPECT_EQ(m.size(), textio::String80::kCapacity);
  EXPECT_EQ(m, Mismatch(1, 1, std::string(19, 'a') + "...", std::string(20, 'b') + "..."));
  // A short one leaves its half to the other.
  EXPECT_EQ(Judge("x", std::string(100, 'b'), kPlain, 1, kWhole),
            Mismatch(1, 1, "x", std::string(41, 'b') + "..."));
}

// Bytes made as they are read: a token far longer than any buffer, never
// held whole.
class LongTokenSource final : public textio::TextSource {
 public:
  LongTokenSource(std::string head, char fill, std::size_t count, std::string tail)
      : head_(std::move(head)), tail_(std::move(tail)), fill_(fill), count_(count) {}
  Chunk Read(std::span<uint8_t> buffer) override {
    std::size_t n = 0;
    // Head, fill, tail: each part copied in one piece.
    const std::size_t ends[] = {head_.size(), head_.size() + count_,
                                head_.size() + count_ + tail_.size()};
    while (n < buffer.size() && at_ < ends[2]) {
      // An empty part is passed over, because its end equals the position already reached. The
      // chosen part thus has at least one byte left, so k is above 0 and the loop moves on.
      const std::size_t part = at_ < ends[0] ? 0 : at_ < ends[1] ? 1 : 2;
      const std::size_t k = std::min(buffer.size() - n, ends[part] - at_);
      if (part == 1) {
        std::memset(buffer.data() + n, fill_, k);
      } else {
        const std::string& from = part == 0 ? head_ : tail_;
        // The position counts from the start of the whole text, so the tail's offset is found by
        // taking away where the fill ends.
        std::memcpy(buffer.data() + n, from.data() + (at_ - (part == 0 ? 0 : ends[1])), k);
      }
      n += k;
      at_ += k;
    }
    // The zero reports no error. After the last byte n stays 0 as well, and that reads as the end
    // of the text.
    return {n, 0};
  }

 private:
  std::string head_;
  std::string tail_;
  char fill_;
  std::size_t count_;
  std::size_t at_ = 0;
};

TEST(DefaultCompare, LongTokensAreStreamed) {
  constexpr std::size_t kLong = std::size_t{16} << 20;  // 256 buffers
  {
    // Each x differs from its X as a byte, so the match rests on case folding being carried across
    // every refill of the buffers.
    LongTokenSource ref("", 'x', kLong, "\n");
    LongTokenSource out("", 'X', kLong, "\n");
    EXPECT_EQ(Judge(ref, out, kPlain, 1), kOk);
  }
  {
    // The tokens differ only in their last byte, far beyond what a message keeps, so both are
    // shown by the same letter. The dots come from the counted length, not from the bytes kept.
    LongTokenSource ref("", 'x', kLong, "\n");
    LongTokenSource out("", 'x', kLong, "y\n");
    EXPECT_EQ(Judge(ref, out, kPlain, 1),
              Mismatch(1, 1, std::string(19, 'x') + "...", std::string(20, 'x') + "..."));
  }
  // A number of 16 Mi digits reads as its value.
  {
    // The reference is 1 with a final digit 16 Mi places down, which only the sticky digit
    // records, and it rounds to 1. The 2 after it checks that the long token was taken to its end
    // while the output's one-byte token had ended at once.
    LongTokenSource ref("1.", '0', kLong, "1 2\n");
    LongTokenSource out("", '0', 0, "1 2\n");
    EXPECT_EQ(Judge(ref, out, Flags(false, false, 1e-9), 1), kOk);
  }
  {
    // The first 800 digits are nines in both, so the differing last digit never reaches the value
    // and both round to 1.
    LongTokenSource ref("0.", '9', kLong, "\n");
    LongTokenSource out("0.", '9', kLong - 1, "8\n");
    EXPECT_EQ(Judge(ref, out, Flags(false, false, std::nullopt, 1e-9), 1), kOk);
  }
}

// A source that fails after its bytes, as a disk that cannot be read.
class FailingSource final : public textio::TextSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Chunk Read(std::span<uint8_t> buffer) override {
    // The first read delivers the bytes without an error; each later one delivers none and reports
    // error 100. The failure is thus met only when the comparison asks for more than it was given.
    if (done_) return {0, 100};
    done_ = true;
    // All bytes are copied at once, so the text given must fit in the caller's buffer.
    std::memcpy(buffer.data(), bytes_.data(), bytes_.size());
    return {bytes_.size(), 0};
  }

 private:
  std::string bytes_;
  bool done_ = false;
};

TEST(DefaultCompare, AnOutputThatCannotBeReadIsNotMet) {
  textio::MemorySource ref("1\n2\n3\n");
  FailingSource out("1\n2");
  EXPECT_EQ(Judge(ref, out, kPlain, 3),
            kOk + " | " + std::string(kReadError) + " | " + std::string(kReadError));
  // The stream takes the error when it notes the failure; one left pending would be laid on a
  // later, unrelated step.
  EXPECT_EQ(textio::PendingIoError(), 0);
}

// ---- A plain model of the rules, for random cases --------------------------
// Whole strings, normalised first: what the check does in bounded memory,
// done the obvious way.

std::string Normalised(std::string s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a CR directly before an LF goes. In "x\r\r\n" the first CR stays and counts as a blank.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    r += s[i];
  }
  // An empty text stays empty, so it has no lines rather than one empty line.
  if (!r.empty() && r.back() != '\n') r += '\n';
  return r;
}

// strchr also finds the terminating zero of its string, so without the second test a zero byte
// would pass for white space.
bool ModelSpace(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }

// Runs of white space and of other bytes, in order.
std::vector<std::string> Runs(const std::string& s) {
  // "a  b\n" gives "a", two blanks, "b" and the LF. A run gets its first byte as soon as it is
  // made, so none is empty and its first byte tells its kind.
  std::vector<std::string> runs;
  for (char c : s) {
    if (runs.empty() || ModelSpace(runs.back().back()) != ModelSpace(c)) runs.emplace_back();
    runs.back() += c;
  }
  return runs;
}

std::optional<double> ModelNumber(const std::string& t) {
  std::size_t i = 0;
  // Moves i past the digits and returns how many there were, so a caller can tell that none stood
  // there.
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Digits on both sides of the dot are added up, so "5." and ".5" are numbers and a lone dot is
  // not.
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  // Anything left over makes the token a word: "0x10" stops at the x. strtod takes hexadecimal,
  // "inf" and "nan" too, so it may see only tokens that passed these checks.
  if (i != t.size()) return std::nullopt;
  return std::strtod(t.c_str(), nullptr);
}

bool ModelToken(const std::string& ref, const std::string& out, const CompareFlags& f) {
  auto fold = [&](std::string s) {
    if (!f.caseSensitive)
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  // Equal words match before anything is read as a number, as in Comparer::Tokens.
  if (fold(ref) == fold(out)) return true;
  if (!f.absoluteTolerance && !f.relativeTolerance) return false;
  const std::optional<double> b = ModelNumber(ref);
  if (!b) return false;
  const std::optional<double> a = ModelNumber(out);
  // The output's value goes first and the reference's second, since the relative allowance is
  // measured on the second. WithinTolerance is the tested code's own function, so the model does
  // not check its limits independently; the table does.
  return a && WithinTolerance(*a, *b, f);
}

bool ModelText(const std::string& ref, const std::string& out, const CompareFlags& f) {
  std::vector<std::string> r = Runs(ref);
  std::vector<std::string> o = Runs(out);
  // With the white-space runs removed, only the order of the tokens counts, and where they stood
  // no longer matters.
  if (!f.spaceChangeSensitive) {
    std::erase_if(r, [](const std::string& x) { return ModelSpace(x[0]); });
    std::erase_if(o, [](const std::string& x) { return ModelSpace(x[0]); });
  }
  if (r.size() != o.size()) return false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    // Equal counts do not mean equal kinds: " a" and "a " both have two runs, but in opposite
    // order.
    if (ModelSpace(r[i][0]) != ModelSpace(o[i][0])) return false;
    if (ModelSpace(r[i][0]) ? r[i] != o[i] : !ModelToken(r[i], o[i], f)) return false;
  }
  return true;
}

// Needs text that ends in an LF, as Normalised leaves it, since bytes after the last LF are
// dropped. The lines come without their LF.
std::vector<std::string> ModelLines(const std::string& normalised) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t i = 0; i < normalised.size(); ++i) {
    if (normalised[i] != '\n') continue;
    lines.push_back(normalised.substr(from, i - from));
    from = i + 1;
  }
  return lines;
}

// Per criterion: 'm' met, 'n' not met, 'j' the jury's fault.
std::string Model(const std::string& refBytes, const std::string& outBytes, const CompareFlags& f,
                  std::size_t criteria) {
  const std::string ref = Normalised(refBytes);
  const std::string out = Normalised(outBytes);
  if (criteria == 1) return ModelText(ref, out, f) ? "m" : "n";
  const std::vector<std::string> r = ModelLines(ref);
  const std::vector<std::string> o = ModelLines(out);
  std::string v;
  for (std::size_t c = 0; c + 1 < criteria; ++c) {
    // Once the reference lacks a line, this criterion and all later ones are the jury's fault:
    // three criteria on a one-line reference end in "jj".
    if (c >= r.size()) return v + std::string(criteria - c, 'j');
    if (c >= o.size()) {
      // A line the output lacks counts as empty when spacing is free, so it is met if the
      // reference's line holds no token. With exact spacing it is never met.
      v += !f.spaceChangeSensitive && ModelText(r[c], "", f) ? 'm' : 'n';
    } else {
      v += ModelText(r[c], o[c], f) ? 'm' : 'n';
    }
  }
  std::string restRef;
  std::string restOut;
  // The LFs that ModelLines removed are put back, because exact spacing compares them too.
  for (std::size_t i = criteria - 1; i < r.size(); ++i) restRef += r[i] + "\n";
  for (std::size_t i = criteria - 1; i < o.size(); ++i) restOut += o[i] + "\n";
  return v + (ModelText(restRef, restOut, f) ? 'm' : 'n');
}

TEST(DefaultCompare, AgreesWithAPlainModelOnRandomCases) {
  // A fixed seed repeats the same cases on each run of a build, so a failure can be met again.
  std::mt19937 random(20261219);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // The characters are chosen to form numbers, words and line ends often. The LF stands twice, so
  // short texts still break into several lines.
  const std::string alphabet = "aA1109.e-+ \t\r\n\n\x0B";
  for (int round = 0; round < 20000; ++round) {
    std::string ref;
    for (std::size_t n = below(40); n > 0; --n) ref += alphabet[below(alphabet.size())];
    // The output a few changes away from the reference, or its copy.
    std::string out = ref;
    // Up to three changes; with none the output is a copy of the reference.
    for (std::size_t n = below(4); n > 0; --n) {
      // The place may be one past the end: an insertion there appends, while an erasure or a
      // replacement does nothing.
      const std::size_t at = out.empty() ? 0 : below(out.size() + 1);
      switch (below(3)) {
        case 0:
          out.insert(at, 1, alphabet[below(alphabet.size())]);
          break;
        case 1:
          if (at < out.size()) out.erase(at, 1);
          break;
        default:
          if (at < out.size()) out[at] = alphabet[below(alphabet.size())];
      }
    }
    const CompareFlags f = Flags((random() & 1) != 0, (random() & 2) != 0,
                                 (random() & 4) != 0 ? std::optional(0.5) : std::nullopt,
                                 (random() & 8) != 0 ? std::optional(0.1) : std::nullopt);
    const std::size_t criteria = 1 + below(4);
    const std::string want = Model(ref, out, f, criteria);
    for (std::size_t chunk : {kWhole, std::size_t{3}}) {
      textio::MemorySource r(ref, chunk);
      textio::MemorySource o(out, chunk);
      std::string got;
      // The model has no messages, so a wrong place or wording in one does not show here; the
      // table covers those.
      for (const Verdict& v : Verdicts(r, o, f, criteria))
        got += v.juryFault ? 'j' : v.met ? 'm' : 'n';
      // Stops at the first disagreement and prints all that is needed to repeat it as a table row,
      // instead of going on through the remaining rounds.
      ASSERT_EQ(got, want) << "reference \"" << ref << "\" output \"" << out << "\" flags "
                           << f.caseSensitive << f.spaceChangeSensitive
                           << f.absoluteTolerance.has_value() << f.relativeTolerance.has_value()
                           << " chunk " << chunk;
    }
  }
}

double Read(const std::string& token) {
  NumberScanner n;
  for (char c : token) n.Feed(static_cast<uint8_t>(c));
  EXPECT_TRUE(n.Valid()) << token;
  return n.Value();
}

TEST(NumberScanner, ReadsTheNearestDouble) {
  EXPECT_EQ(Read("0.1"), 0.1);
  // The zeros before the dot are ignored and the three after it move point_ to -3. With the digits
  // 123 and exponent 3 this is 0.123 times 10^0.
  EXPECT_EQ(Read("-000.000123e3"), -0.123);
  EXPECT_EQ(Read("123456789012345678901234567890"), 123456789012345678901234567890.0);
  // The 1001 digits exceed the 800 kept, but those dropped are zeros: they move the point without
  // setting the sticky digit, and the exponent then brings the value back to 1.
  EXPECT_EQ(Read("1" + std::string(1000, '0') + "e-1000"), 1.0);
  EXPECT_EQ(Read("1e-400"), 0.0);
  EXPECT_EQ(Read("4.9e-324"), 4.9e-324);  // the least subnormal
  // The exponent is capped as it is read, so its twenty digits cannot overflow the counter, and
  // the value still comes out infinite.
  EXPECT_EQ(Read("1e99999999999999999999"), std::numeric_limits<double>::infinity());
  // 2^53 + 1 lies halfway between two doubles: ties go to even, but any
  // digit beyond the ones kept tips it up.
  EXPECT_EQ(Read("9007199254740993"), 9007199254740992.0);
  // The last 1 is digit 917, beyond the 800 kept, so only the sticky digit can lift the result
  // from ...992 to ...994.
  EXPECT_EQ(Read("9007199254740993." + std::string(900, '0') + "1"), 9007199254740994.0);
  // Two kinds of failure: "", "+", "-", ".", "1e" and "1e+" stop where a digit is still due, while
  // the others meet a byte that no number can have at that point.
  for (const char* word : {"", "+", "-", ".", "1e", "1e+", "e5", "1.2.3", "1x", "--1", "inf"}) {
    NumberScanner n;
    for (const char* p = word; *p != '\0'; ++p) n.Feed(static_cast<uint8_t>(*p));
    EXPECT_FALSE(n.Valid()) << word;
  }
}

// The last criterion takes whatever remains, even nothing, so n criteria need n - 1 lines.
TEST(ReferenceLines, EachCriterionBeforeTheLastNeedsItsLine) {
  EXPECT_EQ(NeededReferenceLines(1), 0);
  EXPECT_EQ(NeededReferenceLines(3), 2);
  struct Lines {
    std::string_view bytes;
    int64_t lines;
  };
  // A last line without an LF counts as a line, an empty text has none, and a lone CR ends no
  // line: "a\rb\n" is one.
  for (const Lines& l : {Lines{"", 0}, Lines{"\n", 1}, Lines{"a", 1}, Lines{"a\r\nb", 2},
                         Lines{"a\rb\n", 1}, Lines{"\n\n", 2}}) {
    LineCounter counter;
    counter.Feed({reinterpret_cast<const uint8_t*>(l.bytes.data()), l.bytes.size()});
    EXPECT_EQ(counter.Lines(), l.lines) << l.bytes;
  }
}

}  // namespace
}  // namespace defaultcheck
