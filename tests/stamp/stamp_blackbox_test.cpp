// The built stamp program: its line, its parameters and its exit code.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "blackbox.h"

namespace {

// Runs the built program as a child process and checks the one line it prints. SecondsOfDay splits
// that line in two: the head, which is compared byte for byte, and the clock time, which must lie
// between two readings of the local clock taken around the run. Expected heads are put together
// from kIndent, the label and kText.
const std::string kIndent(21, ' ');

// Splits "...(Idő= HH:MM:SS)...\r\n" into the part before the time and the
// seconds since midnight; -1 when the line does not have that shape.
int SecondsOfDay(const std::string& line, std::string& head) {
  // The head returned to the caller ends with this marker, so it must hold the same bytes as
  // kText.
  const std::string marker = ". tesztesetre. (Id\x8B= ";
  std::size_t at = line.find(marker);
  if (at == std::string::npos) return -1;
  head = line.substr(0, at + marker.size());
  std::string rest = line.substr(at + marker.size());
  // The length is tested first, which keeps the fixed positions 2, 5 and 8 within the string.
  if (rest.size() != 8 + 6 || rest.substr(8) != ")...\r\n" || rest[2] != ':' || rest[5] != ':')
    return -1;
  auto field = [&](std::size_t i) {
    std::string f = rest.substr(i, 2);
    if (f[0] == ' ') f = f.substr(1);  // padded with a blank, never a zero
    // Only digits may reach std::stoi, which would throw on others; the -1 is caught by the range
    // check below.
    if (f.empty() || f.find_first_not_of("0123456789") != std::string::npos) return -1;
    // So " 7" gives 7 and " 0" gives 0, while "07" is refused.
    if (f.size() == 2 && f[0] == '0') return -1;
    return std::stoi(f);
  };
  int h = field(0), m = field(3), s = field(6);
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600 + m * 60 + s;
}

int NowSecondsOfDay() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string head;  // the line up to the time
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StampLine : public ::testing::TestWithParam<Case> {};

TEST_P(StampLine, LabelIsParameterTwo) {
  const Case& c = GetParam();
  int before = NowSecondsOfDay();
  blackbox::RunResult r = blackbox::Run(STAMP_PROGRAM, {.args = c.args});
  int after = NowSecondsOfDay();
  EXPECT_EQ(r.exitCode, 0);
  std::string head;
  int t = SecondsOfDay(r.out, head);
  ASSERT_GE(t, 0) << blackbox::Escape(r.out);
  EXPECT_EQ(head, c.head) << blackbox::Escape(r.out);
  // A run from 23:59:59 to 00:00:01 gives before = 86399 and after = 1, a range no time could
  // meet.
  if (before <= after) {  // not across midnight
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
  }
}

const std::string kText = ". tesztesetre. (Id\x8B= ";

// GoogleTest builds test names from the first field, so each must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Parameters, StampLine,
    ::testing::Values(Case{"None", {}, kIndent + kText}, Case{"OnlyFirst", {"x"}, kIndent + kText},
                      Case{"Label", {"x", "3"}, kIndent + "3" + kText},
                      Case{"FurtherIgnored", {"x", "12", "y", "z"}, kIndent + "12" + kText},
                      // Argument words are joined and split again at blanks.
                      Case{"BlankInsideArgument", {"x 7 y"}, kIndent + "7" + kText},
                      Case{"EmptyArgumentsVanish", {"", "", "x", "", "9"}, kIndent + "9" + kText},
                      Case{"QuotesAreBytes", {"x", "\"a", "b\""}, kIndent + "\"a" + kText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stamp, FailedWritePassesUnnoticed) {
  // On Linux each write to /dev/full fails with "no space left".
  blackbox::RunResult r =
      blackbox::Run(STAMP_PROGRAM, {.args = {"x", "5"}, .stdoutPath = "/dev/full"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.signal, 0);
}

TEST(Stamp, LongLabelIsWrittenWhole) {
  std::string label(200, 'L');
  blackbox::RunResult r = blackbox::Run(STAMP_PROGRAM, {.args = {"x", label}});
  std::string head;
  ASSERT_GE(SecondsOfDay(r.out, head), 0);
  EXPECT_EQ(head, kIndent + label + kText);
}

}  // namespace
