/*
 * Checks how length-prefixed strings cut on storing and joining, how they compare, and how
 * substrings and upper-casing treat their edge cases.
 */
#include "lenstring.h"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

TEST(LenString, StoringCutsToCapacityWithoutError) {
  std::string hundred(100, 'x');
  String80 s(hundred);
  EXPECT_EQ(s.len, 80);
  String255 wide(std::string(300, 'y'));
  EXPECT_EQ(wide.len, 255);
  String80 narrowed(wide);
  EXPECT_EQ(narrowed.sv(), std::string(80, 'y'));
}

TEST(LenString, JoiningKeeps255Bytes) {
  String255 a(std::string(200, 'a'));
  String255 b(std::string(100, 'b'));
  String255 j = Join(a, b);
  EXPECT_EQ(j.len, 255);
  // The 200 bytes of a leave room for 55, so the last 45 of b are lost.
  EXPECT_EQ(j.sv(), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(LenString, ComparesUnsignedBytesThenLength) {
  EXPECT_LT(Compare(String255("ab"), String255("abc")), 0);
  EXPECT_GT(Compare(String255("b"), String255("abc")), 0);
  EXPECT_EQ(Compare(String255("abc"), String80("abc")), 0);
  // 0xE1 is above every ASCII byte.
  EXPECT_GT(Compare(String255("\xE1"), String255("z")), 0);
  // A trailing blank counts: equal bytes but different lengths are not equal.
  EXPECT_FALSE(String255("PELDA") == String255("PELDA "));
}

TEST(LenString, SubStringClampsStartAndCount) {
  String255 s("abcdef");
  EXPECT_EQ(SubString(s, 2, 3).sv(), "bcd");
  EXPECT_EQ(SubString(s, 0, 2).sv(), "ab");
  EXPECT_EQ(SubString(s, -5, 2).sv(), "ab");
  EXPECT_EQ(SubString(s, 7, 2).sv(), "");
  EXPECT_EQ(SubString(s, 3, -1).sv(), "");
  // Two bytes remain from position 5, so the count of 100 becomes 2.
  EXPECT_EQ(SubString(s, 5, 100).sv(), "ef");
}

TEST(LenString, UpCaseTouchesOnlyAsciiLetters) {
  // The backquote and the brace are the ASCII neighbours of a and z, so a range one too wide would
  // change them.
  EXPECT_EQ(UpCase(String255("pelda.exe \xE1\xA0{`z")).sv(), "PELDA.EXE \xE1\xA0{`Z");
}

}  // namespace
}  // namespace textio
