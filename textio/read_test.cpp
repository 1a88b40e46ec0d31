/*
 * Runs short texts through ReadInteger, ReadString, SkipLine and TextEnded, checking both the
 * result and where each call leaves the file, and then checks how OpenRead treats errors and
 * names. Errors share one pending number: the first one stays, and reads do nothing until
 * TakeIoError returns and clears it. That is why tests which expect a particular error, or none,
 * often call TakeIoError before they start.
 */
#include "read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ioerror.h"
#include "testing.h"
#include "write.h"

namespace textio {
namespace {

using testing::Reader;

// One read: the value it gives and the error it leaves (taken after it).
struct Step {
  int32_t value;
  uint16_t error;
};

struct IntegerCase {
  const char* name;
  std::string input;
  std::vector<Step> reads;
};

// googletest finds this through the parameter's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class ReadIntegerSequence : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerSequence, GivesValuesAndErrors) {
  const IntegerCase& c = GetParam();
  Reader r(c.input);
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    int32_t v = ReadInteger(r.file);
    // Taking the error on every pass lets the next read run. Left pending, the first 106 would
    // turn all later reads into 0 and the 7 that ends Malformed would never be reached.
    uint16_t e = TakeIoError();
    EXPECT_EQ(v, c.reads[i].value) << c.name << " read " << i;
    EXPECT_EQ(e, c.reads[i].error) << c.name << " read " << i;
  }
}

// A malformed token is consumed whole, so the seven tokens of Malformed give six errors and then
// 7. 2147483648 is one above INT32_MAX and fails, while $FFFFFFFF is taken as a 32-bit pattern and
// gives -1. Running out of tokens gives 0 without an error.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadIntegerSequence,
    ::testing::Values(
        IntegerCase{"Malformed",
                    "12abc 1,5 - $ --1 2147483648 7",
                    {{0, 106}, {0, 106}, {0, 106}, {0, 106}, {0, 106}, {0, 106}, {7, 0}}},
        IntegerCase{
            "Hex", "$1F -$10 $FFFFFFFF -2147483648", {{31, 0}, {-16, 0}, {-1, 0}, {INT32_MIN, 0}}},
        // 33 bytes: the first 32 make one token, the rest the next.
        IntegerCase{"LongRunSplits", std::string(31, '0') + "12", {{1, 0}, {2, 0}, {0, 0}}},
        IntegerCase{"Separators",
                    "1\t2\n\n3\r\n\r\n  4\x01\x1F 5",
                    {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        IntegerCase{"EndOfFile", "  9  ", {{9, 0}, {0, 0}, {0, 0}}},
        IntegerCase{"CtrlZEndsTheFile", "4 \x1A 5", {{4, 0}, {0, 0}, {0, 0}}},
        IntegerCase{"CtrlZEndsAToken",
                    "12\x1A"
                    "3",
                    {{12, 0}, {0, 0}}},
        IntegerCase{"HighBytesArePartOfAToken", "1\xFF 2", {{0, 106}, {2, 0}}},
        IntegerCase{"Empty", "", {{0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blank that ends the token is not consumed, so the string starts with it.
TEST(ReadInteger, LeavesTheFileJustAfterTheToken) {
  Reader r("12 rest\r\n");
  EXPECT_EQ(ReadInteger(r.file), 12);
  EXPECT_EQ(ReadString<80>(r.file).sv(), " rest");
}

TEST(ReadInteger, NotOpenForReadingIs104) {
  TakeIoError();
  TextFile closed;
  EXPECT_EQ(ReadInteger(closed), 0);
  EXPECT_EQ(TakeIoError(), 104);
}

// The 106 comes from "x". Had the SkipLine below taken effect, the final read would find "line"
// instead of the 5.
TEST(PendingIoError, SilencesEveryReadUntilTaken) {
  Reader r("x 5\r\nline\r\n");
  EXPECT_EQ(ReadInteger(r.file), 0);
  ASSERT_EQ(PendingIoError(), 106);
  // Nothing is read while it is pending: the 5 is still there afterwards.
  EXPECT_EQ(ReadInteger(r.file), 0);
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "");
  TextFile closed;
  ReadInteger(closed);  // would be 104, but the first error stays
  EXPECT_EQ(TakeIoError(), 106);
  EXPECT_EQ(ReadInteger(r.file), 5);
}

// A lone CR ends a line without swallowing the byte after it, so "c" survives the second SkipLine.
// The LF between c and d is ordinary text to ReadString.
TEST(SkipLine, LineEnds) {
  // CR LF, a lone CR, and a lone LF that ends nothing.
  Reader r("a\r\nb\rc\nd\re");
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "b");
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "c\nd");
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "e");
}

// With no CR in the text, one SkipLine after the 1 runs to the end of the file, past the 2 and the
// 3.
TEST(SkipLine, LfOnlyFileIsOneLine) {
  Reader r("1\n2\n3\n");
  EXPECT_EQ(ReadInteger(r.file), 1);
  SkipLine(r.file);
  EXPECT_EQ(ReadInteger(r.file), 0);
  EXPECT_TRUE(TextEnded(r.file));
}

// The literal is split because "d" is a hex digit and would otherwise extend the \x1A escape.
TEST(SkipLine, StopsBeforeCtrlZ) {
  Reader r(
      "abc\x1A"
      "def\r\nx");
  SkipLine(r.file);
  EXPECT_TRUE(TextEnded(r.file));
  EXPECT_EQ(ReadString<80>(r.file).sv(), "");
}

TEST(SkipLine, CrLfAcrossABufferRefill) {
  // The CR is the last byte of the first buffer fill, the LF the first of
  // the next.
  std::string text(sizeof(TextFile{}.buffer) - 1, 'x');
  text += "\r\n7";
  Reader r(text);
  // If the refill lost track of the CR, the LF would be left behind and the string would start
  // with it.
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "7");
}

// Index 79 holds the last byte that fits and index 80 the first one left over. SkipLine then drops
// that remainder along with the line end.
TEST(ReadString, CutsAtNAndLeavesTheRestForSkipLine) {
  std::string line(100, 'q');
  line[79] = 'L';
  line[80] = 'R';
  Reader r(line + "\r\nnext\r\n");
  String80 s = ReadString<80>(r.file);
  EXPECT_EQ(s.len, 80);
  EXPECT_EQ(s.bytes[79], 'L');
  SkipLine(r.file);
  EXPECT_EQ(ReadString<80>(r.file).sv(), "next");
}

// ReadString never steps over the CR, so a loop that reads lines needs a SkipLine after each one
// to advance.
TEST(ReadString, StopsBeforeCrSoASecondReadIsEmpty) {
  Reader r("ab\r\ncd");
  EXPECT_EQ(ReadString<255>(r.file).sv(), "ab");
  EXPECT_EQ(ReadString<255>(r.file).sv(), "");
  SkipLine(r.file);
  EXPECT_EQ(ReadString<255>(r.file).sv(), "cd");
  EXPECT_EQ(ReadString<255>(r.file).sv(), "");
}

TEST(ReadString, ReadsAcrossLineFeedsUpToN) {
  Reader r("a\nb\nc\n" + std::string(300, 'z'));
  EXPECT_EQ(ReadString<255>(r.file).len, 255);
}

TEST(TextEnded, AtEndAndBeforeCtrlZ) {
  Reader r("1 \x1A");
  EXPECT_FALSE(TextEnded(r.file));
  ReadInteger(r.file);
  EXPECT_FALSE(TextEnded(r.file));  // a blank is still there
  // No token is left, but this read still consumes the blank, which puts Ctrl-Z next.
  ReadInteger(r.file);
  EXPECT_TRUE(TextEnded(r.file));
}

TEST(OpenRead, ErrorNumbers) {
  testing::ScratchDir dir;
  TextFile f;
  TakeIoError();
  OpenRead(f, String255(dir.File("missing")));
  EXPECT_EQ(TakeIoError(), 2);
  OpenRead(f, String255(dir.File("nodir/missing")));
  EXPECT_EQ(TakeIoError(), 3);
  OpenRead(f, String255(dir.File("")));  // the directory itself
  EXPECT_EQ(TakeIoError(), 5);
  dir.Write("file", "x");
  OpenRead(f, String255(dir.File("file/inside")));
  EXPECT_EQ(TakeIoError(), 3);
  // Every open above failed, so f is not open and closing it gives 103.
  CloseText(f);
  EXPECT_EQ(TakeIoError(), 103);
}

TEST(OpenRead, ZeroByteEndsTheName) {
  testing::ScratchDir dir;
  std::string path = dir.Write("real", "42");
  // The zero byte is added as a counted string because a literal "\0junk" would be taken as empty.
  String255 name(path + std::string(1, '\0') + "junk");
  TextFile f;
  TakeIoError();
  OpenRead(f, name);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(ReadInteger(f), 42);
  CloseText(f);
}

TEST(OpenRead, ALongNameIsUsedWhole) {
  testing::ScratchDir dir;
  // Its first 79 bytes name another file, which must not be the one read.
  std::string longName = dir.File(std::string(100, 'n'));
  std::string cut = longName.substr(0, 79);
  // The 79-byte cut must still end inside the scratch directory, otherwise the decoy file could
  // not be created under that name. A very long directory path would break this.
  ASSERT_EQ(cut.find_last_of('/'), dir.File("").size() - 1);
  dir.Write(cut.substr(cut.find_last_of('/') + 1), "1");
  TextFile f;
  TakeIoError();
  CreateWrite(f, String255(longName));
  WriteInteger(f, 2);
  CloseText(f);
  OpenRead(f, String255(longName));
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(ReadInteger(f), 2);
  CloseText(f);
}

}  // namespace
}  // namespace textio
