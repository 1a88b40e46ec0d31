/*
 * Runs the preparation of a test case against real files in a scratch directory and compares the
 * return value, screen text, message and recorded time. The Preparation fixture keeps the
 * contestant's directory apart from the checker's, so a file looked for in the wrong one is not
 * found. RunCaught lets a program stop be examined as a value, its exit code and screen text,
 * within the same process.
 */
#include "harness/test_preparation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "harness/messages.h"
#include "textio/real6.h"
#include "textio/testing.h"

namespace harness {
namespace {

using textio::testing::RunCaught;
using textio::testing::RunEnd;
using textio::testing::ScratchDir;

TEST(TestSuffix, DigitsThenSmallLetters) {
  const char expected[] = "123456789abcdefghijk";
  for (int t = 1; t <= 20; ++t) EXPECT_EQ(TestSuffix(t), expected[t - 1]) << t;
}

TEST(TestSuffix, OutsideOneToTwentyStopsWith201) {
  // The values just outside both ends, and a negative one that would be a huge index if it were
  // converted untested.
  for (int32_t t : {0, 21, -1}) {
    RunEnd end = RunCaught([t] { TestSuffix(t); });
    EXPECT_EQ(end.exitCode, 201) << t;
    EXPECT_EQ(end.screen, textio::testing::StopLine(201, {0x0023, 1})) << t;
  }
}

// The four bytes of a number as the time file holds them, lowest first: 18 gives 12 00 00 00 in
// hex. The shift is done on the unsigned value so that -1 gives four bytes FF.
std::string Le32(int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// Test case 2 of PELDA with a time limit of 1 s, run in a contestant's
// directory; the test data lies in the checker's own directory.
struct Preparation {
  ScratchDir dir;
  std::unique_ptr<HarnessState> h = std::make_unique<HarnessState>();
  Preparation() {
    std::filesystem::create_directory(dir.File("contest"));
    std::filesystem::create_directory(dir.File("entry"));
    h->programDir = textio::String255(dir.File("contest/"));
    h->taskName = textio::String255("PELDA");
    h->entry.timeLimit = textio::Real6FromInt(1);
    h->currentTest = 2;
  }
  // PrepareTest leaves files open on success and on some failures, so the fixture has to release
  // them whatever the case did.
  ~Preparation() {
    textio::AbandonText(h->contestantOutput);
    textio::AbandonText(h->testInput);
    textio::AbandonText(h->referenceOutput);
    if (h->timeFile.open) textio::CloseRecordFile(h->timeFile);
    // A pending error would carry over into the next fixture's file calls, so it is taken here.
    textio::TakeIoError();
  }
  RunEnd Run(bool& ready) {
    // The time file and the contestant's output are named without a directory, so the current
    // directory has to be the contestant's during the call.
    textio::testing::InDir here(dir.File("entry"));
    return RunCaught([&] { ready = PrepareTest(*h); });
  }
};

TEST(PrepareTest, EachMissingFileOrALongTimeHasItsMessage) {
  // 18 ticks are 0.989 s, within 1 s; 19 ticks are 1.044 s.
  struct Case {
    const char* name;
    std::string timeFile;  // none when empty
    bool output, input, reference;
    bool ready;
    std::string screen;
    std::string_view message;
    int32_t time;  // as recorded for test case 2
  };
  // Two records of four bytes: the elapsed ticks, then the flag, which marks the run when it is
  // negative.
  const std::string ok = Le32(18) + Le32(0);
  const std::string crlf = "\r\n";
  const Case cases[] = {
      {"all there", ok, true, true, true, true, "", "", 18},
      {"flagged run, within the limit", Le32(18) + Le32(-1), true, true, true, true, "", "", 999},
      {"no time file", "", true, true, true, false, std::string(kTimeFileLine) + crlf,
       kTimeFileMessage, 0},
      {"over the limit", Le32(19) + Le32(0), true, true, true, false, "", kTimeLimitMessage, 19},
      // The limit is tested on the ticks measured, not on 999.
      {"flagged and over the limit", Le32(19) + Le32(-1), false, false, false, false, "",
       kTimeLimitMessage, 999},
      {"no output", ok, false, true, true, false, "", kNoOutputMessage, 18},
      {"no test input", ok, true, false, true, false, std::string(kTestInputLine) + crlf,
       kTestInputMessage, 18},
      {"no reference output", ok, true, true, false, false, std::string(kReferenceLine) + crlf,
       kReferenceMessage, 18},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so no file, message or time of the case before can satisfy the
    // checks.
    Preparation p;
    // Suffix 2 belongs to test case 2, which the fixture sets as current.
    if (!c.timeFile.empty()) p.dir.Write("entry/PELDA.st2", c.timeFile);
    if (c.output) p.dir.Write("entry/PELDA.ki2", "14\r\n");
    if (c.input) p.dir.Write("contest/PELDA.be2", "1 1\r\n1 1 1\r\n");
    if (c.reference) p.dir.Write("contest/PELDA.ki2", "1\r\n");
    bool ready = false;
    RunEnd end = p.Run(ready);
    // A missing file or a long time is an ordinary outcome: PrepareTest has to return and not end
    // the program.
    EXPECT_FALSE(end.exitCode) << c.name;
    EXPECT_EQ(ready, c.ready) << c.name;
    EXPECT_EQ(end.screen, c.screen) << c.name;
    // Criterion 1 of test case 2; both indexes count from 0.
    EXPECT_EQ(p.h->messages[0][1].sv(), c.message) << c.name;
    EXPECT_EQ(p.h->times[1], c.time) << c.name;
  }
}

TEST(PrepareTest, AShortTimeFileStopsWith100) {
  Preparation p;
  // The first record alone, without the flag: the file opens, but the second read finds nothing.
  p.dir.Write("entry/PELDA.st2", Le32(18));
  bool ready = false;
  RunEnd end = p.Run(ready);
  EXPECT_EQ(end.exitCode, 100);
  EXPECT_EQ(end.screen, textio::testing::StopLine(100, {0x0023, 2}));
}

}  // namespace
}  // namespace harness
