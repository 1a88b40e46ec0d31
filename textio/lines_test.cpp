#include "lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ioerror.h"
#include "testing.h"

namespace textio {
namespace {

using testing::MemoryReader;

struct Got {
  LineRead status;
  std::string line;
  bool operator==(const Got&) const = default;
};

void PrintTo(const Got& g, std::ostream* os) {
  *os << static_cast<int>(g.status) << " \"" << g.line << "\"";
}

// Every line of `bytes` until kEnd, and one more read after it.
std::vector<Got> AllLines(std::string_view bytes, std::size_t keep, std::size_t chunk) {
  MemoryReader r(bytes, chunk);
  std::vector<Got> got;
  std::string line;
  for (LineRead s = LineRead::kLine; s != LineRead::kEnd;) {
    s = ReadLine(r.file, line, keep);
    got.push_back({s, line});
  }
  got.push_back({ReadLine(r.file, line, keep), line});
  return got;
}

constexpr LineRead kL = LineRead::kLine;
constexpr LineRead kT = LineRead::kTooLong;
constexpr LineRead kE = LineRead::kEnd;

TEST(ReadLine, LineEndsAndLongLines) {
  struct Case {
    std::string bytes;
    std::size_t keep;
    std::vector<Got> lines;
  };
  const Case cases[] = {
      // LF, CR LF and a missing last end read alike; no empty line after the last end.
      {"12 3\n4\n", 10, {{kL, "12 3"}, {kL, "4"}, {kE, ""}, {kE, ""}}},
      {"12 3\r\n4\r\n", 10, {{kL, "12 3"}, {kL, "4"}, {kE, ""}, {kE, ""}}},
      {"12 3\n4", 10, {{kL, "12 3"}, {kL, "4"}, {kE, ""}, {kE, ""}}},
      {"", 10, {{kE, ""}, {kE, ""}}},
      {"\n\r\n\n", 10, {{kL, ""}, {kL, ""}, {kL, ""}, {kE, ""}, {kE, ""}}},
      // A lone CR and Ctrl-Z are the line's bytes; only the CR before LF goes.
      {"a\rb\r\r\nc\x1A"
       "d\r",
       10,
       {{kL, "a\rb\r"},
        {kL,
         "c\x1A"
         "d\r"},
        {kE, ""},
        {kE, ""}}},
      // Longer than keep: the first keep bytes, the rest passed over.
      {"abcdef\nxy\n", 3, {{kT, "abc"}, {kL, "xy"}, {kE, ""}, {kE, ""}}},
      {"abc\r\nabcd\r\n", 3, {{kL, "abc"}, {kT, "abc"}, {kE, ""}, {kE, ""}}},
      {"abc\r", 3, {{kT, "abc"}, {kE, ""}, {kE, ""}}},
      {std::string(200000, 'x') + "\n5", 4, {{kT, "xxxx"}, {kL, "5"}, {kE, ""}, {kE, ""}}},
  };
  for (const Case& c : cases) {
    // Whole, and a byte at a refill, so that a line end falls between refills.
    for (std::size_t chunk : {c.bytes.size() + 1, std::size_t{1}}) {
      EXPECT_EQ(AllLines(c.bytes, c.keep, chunk), c.lines)
          << "bytes \"" << c.bytes.substr(0, 40) << "\" keep " << c.keep << " chunk " << chunk;
    }
  }
}

// Gives its bytes, then fails.
class FailingSource final : public TextSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Chunk Read(std::span<uint8_t> buffer) override {
    if (given_) return {0, 100};
    given_ = true;
    std::copy(bytes_.begin(), bytes_.end(), buffer.begin());
    return {bytes_.size(), 0};
  }

 private:
  std::string bytes_;
  bool given_ = false;
};

TEST(ReadLine, ReadFailureReadsAsTheEndAndIsTaken) {
  FailingSource source("1\n2");
  TextFile f;
  OpenRead(f, source);
  std::string line;
  EXPECT_EQ(ReadLine(f, line), LineRead::kLine);
  EXPECT_EQ(line, "1");
  EXPECT_EQ(ReadLine(f, line), LineRead::kLine);
  EXPECT_EQ(line, "2");
  EXPECT_EQ(PendingIoError(), 0);
  EXPECT_EQ(ReadLine(f, line), LineRead::kEnd);
  AbandonText(f);
  // A file not open for reading, and an error left pending by another read.
  EXPECT_EQ(ReadLine(f, line), LineRead::kEnd);
  SetIoError(106);
  MemoryReader r("5\n");
  SetIoError(106);
  EXPECT_EQ(ReadLine(r.file, line), LineRead::kEnd);
  EXPECT_EQ(PendingIoError(), 0);
}

TEST(Words, SplitOnWhiteSpaceOnly) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(Words(""), V{});
  EXPECT_EQ(Words(" \t\v\f\r\n "), V{});
  EXPECT_EQ(Words("  1 -2\t\tx,y \r"), (V{"1", "-2", "x,y"}));
  EXPECT_EQ(Words(std::string_view("a\0b c", 5)), (V{std::string_view("a\0b", 3), "c"}));
}

TEST(ParseInteger, WholeDecimalWordsWithin64Bits) {
  const std::pair<std::string_view, std::optional<int64_t>> cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+17", 17},
      {"007", 7},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"--5", std::nullopt},
      {"++5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12db", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"$1F", std::nullopt},
      {"0x1F", std::nullopt},
  };
  for (const auto& [word, value] : cases) EXPECT_EQ(ParseInteger(word), value) << word;
}

}  // namespace
}  // namespace textio
