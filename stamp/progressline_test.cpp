/*
 * Each case writes one line into a scratch file and compares the file's bytes with 21 blanks plus
 * the expected text, which pins the blank padding of the time, the 0x8B byte and the CR LF end.
 */
#include "progressline.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/ioerror.h"
#include "textio/testing.h"

namespace stamp {
namespace {

struct Case {
  const char* label;
  TimeOfDay time;
  const char* expected;  // after the 21 blanks of the indent
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.expected; }

class ProgressLine : public ::testing::TestWithParam<Case> {};

TEST_P(ProgressLine, IsByteExact) {
  const Case& c = GetParam();
  textio::testing::ScratchDir dir;
  textio::TextFile f;
  // Takes any error still pending in this process, so that the 0 asserted after the close speaks
  // for the create, the write and the close together.
  textio::TakeIoError();
  textio::CreateWrite(f, textio::String255(dir.File("out")));
  WriteProgressLine(f, textio::String255(c.label), c.time);
  textio::CloseText(f);
  ASSERT_EQ(textio::TakeIoError(), 0);
  EXPECT_EQ(textio::testing::ScratchDir::Read(dir.File("out")), std::string(21, ' ') + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ProgressLine,
    ::testing::Values(
        Case{"3", {9, 5, 7}, "3. tesztesetre. (Id\x8B=  9: 5: 7)...\r\n"},
        Case{"12", {14, 30, 45}, "12. tesztesetre. (Id\x8B= 14:30:45)...\r\n"},
        Case{"", {0, 0, 0}, ". tesztesetre. (Id\x8B=  0: 0: 0)...\r\n"},
        Case{"\"a b\"", {23, 59, 59}, "\"a b\". tesztesetre. (Id\x8B= 23:59:59)...\r\n"}));

}  // namespace
}  // namespace stamp
