/*
 * Builds the four file names of the current test case, reads its time record, judges the time and
 * opens the three text files, in that order. A file that cannot be opened or a time over the limit
 * stores a message under criterion 1 and returns false at once, so later files stay unopened.
 * JudgeTicks reports an arithmetic error as a value, and WithinTimeLimit turns it into a program
 * stop.
 */
#include "harness/test_preparation.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "harness/messages.h"
#include "harness/run_tables.h"
#include "textio/ioerror.h"
#include "textio/lenstring.h"
#include "textio/real6.h"
#include "textio/recordfile.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"
#include "textio/write.h"

namespace harness {
namespace {

using textio::String255;

using enum textio::stops::PreparationStep;

// TestSuffix tests against kTestPlaces but indexes this string, so the two sizes have to agree.
static_assert(kTestSuffixes.size() == kTestPlaces);

constexpr uint16_t kTimeRecordSize = 4;
constexpr int32_t kFlaggedTime = 999;

// 5.0 and 91.0 as their six bytes: seconds = ticks x 5 / 91.
constexpr std::array<uint8_t, 6> kFiveBytes = {0x83, 0x00, 0x00, 0x00, 0x00, 0x20};
constexpr std::array<uint8_t, 6> kNinetyOneBytes = {0x87, 0x00, 0x00, 0x00, 0x00, 0x36};

// The suffix byte follows the extension directly: "PELDA", ".ki" and "2" give "PELDA.ki2".
String255 FileName(const String255& stem, std::string_view extension, uint8_t suffix) {
  String255 name = textio::Join(stem, String255(extension));
  name.Append(std::span<const uint8_t>(&suffix, 1));
  return name;
}

void StoreMessage(HarnessState& h, std::string_view text) {
  MessagePlace(h, 1, h.currentTest, Site(kMessagePlace)) = textio::String80(text);
}

void ScreenLine(std::string_view text) {
  textio::WriteString(textio::Output(), text);
  textio::WriteLineEnd(textio::Output());
  textio::CheckStep(Site(kScreenLine));
}

int32_t FromLittleEndian(const std::array<uint8_t, 4>& b) {
  // Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more shifted by 24
  // would not fit a signed int. Bytes 12 00 00 00 (hex) give 18, four bytes FF give -1.
  uint32_t u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  return static_cast<int32_t>(u);  // two's complement
}

bool WithinTimeLimit(const HarnessState& h, int32_t ticks) {
  const TimeJudgement j = JudgeTicks(ticks, h.entry.timeLimit);
  if (j.error != 0) textio::RunStop(j.error, Site(kTimeArithmetic));
  return j.within;
}

}  // namespace

TimeJudgement JudgeTicks(int32_t ticks, textio::Real6 limit) {
  const textio::Real6Result product =
      textio::Real6Mul(textio::Real6FromInt(ticks), textio::Real6FromBytes(kFiveBytes));
  // An error ends the judgement with within false, so no later step works on a failed value.
  if (product.error != 0) return {false, product.error};
  const textio::Real6Result seconds =
      textio::Real6Div(product.value, textio::Real6FromBytes(kNinetyOneBytes));
  if (seconds.error != 0) return {false, seconds.error};
  // A time equal to the limit is within it: 182 ticks x 5 / 91 are 10 s and pass a limit of 10.
  return {textio::Real6Compare(seconds.value, limit) <= 0, 0};
}

uint8_t TestSuffix(int32_t test) {
  if (test < 1 || test > kTestPlaces) textio::RunStop(textio::kErrorRange, Site(kSuffix));
  return static_cast<uint8_t>(kTestSuffixes[static_cast<std::size_t>(test - 1)]);
}

TestFileNames TestFiles(const HarnessState& h) {
  // Stops the program with 201 when CurrentTest is outside 1..20, before a name is built.
  const uint8_t s = TestSuffix(h.currentTest);
  TestFileNames n;
  n.time = FileName(h.taskName, ".st", s);
  n.output = FileName(h.taskName, ".ki", s);
  n.input = textio::Join(h.programDir, FileName(h.taskName, ".be", s));
  // The same name as the contestant's output, in the checker's directory.
  n.reference = textio::Join(h.programDir, n.output);
  return n;
}

bool PrepareTest(HarnessState& h) {
  const TestFileNames names = TestFiles(h);

  textio::OpenRecordFile(h.timeFile, names.time, kTimeRecordSize);
  if (textio::TakeIoError() != 0) {
    ScreenLine(kTimeFileLine);
    StoreMessage(h, kTimeFileMessage);
    return false;
  }
  std::array<uint8_t, 4> elapsedBytes{};
  std::array<uint8_t, 4> flagBytes{};
  textio::ReadRecord(h.timeFile, elapsedBytes);
  textio::ReadRecord(h.timeFile, flagBytes);
  // One check covers both reads: a file of four bytes fills the first record, fails on the second
  // and stops the program here.
  textio::CheckStep(Site(kTimeRecords));
  int32_t elapsedTicks = FromLittleEndian(elapsedBytes);
  int32_t runFlag = FromLittleEndian(flagBytes);

  // Recorded before the limit is judged, so the grade file shows the time of a test case that
  // fails below as well.
  TimePlace(h, h.currentTest, Site(kTimePlace)) = runFlag < 0 ? kFlaggedTime : elapsedTicks;
  // The limit is tested on the measured ticks even when 999 was recorded.
  if (!WithinTimeLimit(h, elapsedTicks)) {
    StoreMessage(h, kTimeLimitMessage);
    return false;
  }

  // Opened before the jury's files, so when several are missing the message names the contestant's
  // output. Nothing goes to the screen for it.
  textio::OpenRead(h.contestantOutput, names.output);
  if (textio::TakeIoError() != 0) {
    StoreMessage(h, kNoOutputMessage);
    return false;
  }
  textio::OpenRead(h.testInput, names.input);
  if (textio::TakeIoError() != 0) {
    ScreenLine(kTestInputLine);
    StoreMessage(h, kTestInputMessage);
    return false;
  }
  textio::OpenRead(h.referenceOutput, names.reference);
  if (textio::TakeIoError() != 0) {
    ScreenLine(kReferenceLine);
    StoreMessage(h, kReferenceMessage);
    return false;
  }
  return true;
}

}  // namespace harness
