// The in-buffer fast paths of ReadInteger and SkipLine give what the general
// path gives: each input is read once as a short file (general path) and once
// with a tail that leaves the fast paths room to run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioerror.h"
#include "read.h"
#include "testing.h"

namespace textio {
namespace {

using testing::Reader;

// Integer reads, a line skip, then the rest of the next line without its
// trailing blanks: values, errors and the position the reads left.
std::vector<std::string> Trace(const std::string& bytes, int reads) {
  Reader r(bytes);
  std::vector<std::string> trace;
  for (int i = 0; i < reads; ++i) {
    int32_t v = ReadInteger(r.file);
    trace.push_back(std::to_string(v) + "/" + std::to_string(TakeIoError()));
  }
  SkipLine(r.file);
  std::string rest(ReadString<80>(r.file).sv());
  rest.erase(rest.find_last_not_of(' ') + 1);
  trace.push_back(rest + "/" + std::to_string(TakeIoError()));
  return trace;
}

TEST(ReadFastPath, SameAsTheGeneralPath) {
  // Blanks: past the input both files read as ended.
  const std::string tail(40, ' ');
  const std::vector<std::string> inputs = {
      "1 1\r\n2",
      "  12\r\n3",
      "123456789 x\r\n4",
      "1234567890 y\r\n5",  // ten digits
      "2147483647 2147483648\r\n",
      "12abc 7\r\n8",
      "-5 +5 $1F\r\n9",
      "\x1A"
      "5\r\n",
      " 5\x1A"
      "6\r\n",
      std::string(15, ' ') + "7 8\r\n9",
      std::string(16, ' ') + "7 8\r\n9",
      "000000000012 1\r\n",
      "\t\n7\x01 8\r\n",
      "1,5 2\r\n",
      "9\r\r\n5",
      "4\rdef\r\n",
      "3 a\x1A"
      "b\r\n",
      "77",
  };
  for (const std::string& in : inputs) {
    ASSERT_LT(in.size(), 32u);
    for (int reads = 0; reads <= 3; ++reads) {
      EXPECT_EQ(Trace(in + tail, reads), Trace(in, reads))
          << "input " << ::testing::PrintToString(in) << ", " << reads << " reads";
    }
  }
}

TEST(ReadFastPath, LineSkipAroundTheWindow) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string line(n, 'x');
    const std::string tail(40, ' ');
    struct Case {
      std::string bytes;
      int32_t next;
    };
    const Case cases[] = {
        {line + "\r\n7\r\n" + tail, 7},
        {line + "\r7\r\n" + tail, 7},       // a lone CR ends the line
        {line + "\n8\r\n9\r\n" + tail, 9},  // a lone LF does not
        {line +
             "\x1A"
             "7\r\n" +
             tail,
         0},  // Ctrl-Z ends the file
    };
    for (const Case& c : cases) {
      Reader r(c.bytes);
      SkipLine(r.file);
      EXPECT_EQ(ReadInteger(r.file), c.next) << ::testing::PrintToString(c.bytes);
      EXPECT_EQ(TakeIoError(), 0);
    }
  }
}

TEST(ReadFastPath, TokenAcrossABufferRefill) {
  const std::size_t buffer = TextFile{}.buffer.size();
  for (std::size_t k = 1; k <= 8; ++k) {
    Reader r(std::string(buffer - k, ' ') + "12345 6\r\n" + std::string(40, ' '));
    EXPECT_EQ(ReadInteger(r.file), 12345) << k;
    EXPECT_EQ(ReadInteger(r.file), 6) << k;
    SkipLine(r.file);
    EXPECT_TRUE(TextEnded(r.file) || ReadInteger(r.file) == 0);
    EXPECT_EQ(TakeIoError(), 0);
  }
}

}  // namespace
}  // namespace textio

namespace textio {
namespace {

// Random files and random sequences of reads: the inline readers and the
// general paths alone must agree on every value, error and position. The
// bytes favour what the fast paths look at: digits, blanks, CR, LF, Ctrl-Z,
// signs and "$"; the files straddle the buffer's size so refills fall inside
// tokens and line ends.
TEST(ReadFastPath, AgreesWithTheGeneralPathOnRandomFiles) {
  const std::string alphabet = "0123456789      \r\n\r\n\t\x1A+-$x,";
  const std::size_t buffer = TextFile{}.buffer.size();
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int round = 0; round < 60; ++round) {
    const std::size_t size = buffer - 200 + next() % 400;
    std::string bytes(size, ' ');
    for (char& c : bytes) c = alphabet[next() % alphabet.size()];
    // Long digit runs and blank runs now and then, to reach the limits.
    for (int k = 0; k < 20; ++k) {
      std::size_t at = next() % size;
      std::size_t len = next() % 40;
      char fill = (k % 2) ? '7' : ' ';
      for (std::size_t i = at; i < std::min(size, at + len); ++i) bytes[i] = fill;
    }
    Reader fast(bytes);
    Reader general(bytes);
    for (int op = 0; op < 4000 && !TextEnded(general.file); ++op) {
      if (next() % 3 == 0) {
        SkipLine(fast.file);
        SkipLineGeneral(general.file);
      } else {
        int32_t a = ReadInteger(fast.file);
        uint16_t ea = TakeIoError();
        int32_t b = ReadIntegerGeneral(general.file);
        uint16_t eb = TakeIoError();
        ASSERT_EQ(a, b) << "round " << round << " op " << op;
        ASSERT_EQ(ea, eb) << "round " << round << " op " << op;
      }
      ASSERT_EQ(TakeIoError(), 0);
      ASSERT_EQ(fast.file.pos, general.file.pos) << "round " << round << " op " << op;
      ASSERT_EQ(fast.file.end, general.file.end) << "round " << round << " op " << op;
    }
  }
}

}  // namespace
}  // namespace textio
