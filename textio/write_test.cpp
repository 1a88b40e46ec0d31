/*
 * Checks field layout, the pending error and block-wise output by writing to files and reading
 * back the bytes that reached them. A read before the close shows what has already left the
 * buffer; one after it includes the held rest. The pending error outlives a single file, so it is
 * taken at the start to clear leftovers, and later to see what a step reported.
 */
#include "write.h"

#include <gtest/gtest.h>

#include <string>

#include "ioerror.h"
#include "runstop.h"
#include "testing.h"

namespace textio {
namespace {

using testing::ScratchDir;

// Writes through `body` to a fresh disk file and returns its bytes.
template <typename Body>
std::string Written(Body body) {
  ScratchDir dir;
  TextFile f;
  TakeIoError();
  CreateWrite(f, String255(dir.File("out")));
  body(f);
  CloseText(f);
  EXPECT_EQ(TakeIoError(), 0);
  return ScratchDir::Read(dir.File("out"));
}

TEST(WriteFields, RightAlignedNeverCut) {
  EXPECT_EQ(Written([](TextFile& f) { WriteInteger(f, -5, 3); }), " -5");
  EXPECT_EQ(Written([](TextFile& f) { WriteInteger(f, 12345, 3); }), "12345");
  EXPECT_EQ(Written([](TextFile& f) { WriteInteger(f, 0, 0); }), "0");
  // A negative width pads nothing, and this value has the longest text, 11 characters.
  EXPECT_EQ(Written([](TextFile& f) { WriteInteger(f, INT32_MIN, -4); }), "-2147483648");
  EXPECT_EQ(Written([](TextFile& f) { WriteString(f, "abc", 0); }), "abc");
  EXPECT_EQ(Written([](TextFile& f) { WriteString(f, "abc", 5); }), "  abc");
  EXPECT_EQ(Written([](TextFile& f) { WriteChar(f, '.', 1); }), ".");
  EXPECT_EQ(Written([](TextFile& f) { WriteChar(f, 0xE1, 3); }), "  \xE1");
  // The padding spans blocks: 128, 128 and 44 blanks, the last written out by the close.
  EXPECT_EQ(Written([](TextFile& f) { WriteString(f, "", 300); }), std::string(300, ' '));
  EXPECT_EQ(Written([](TextFile& f) { WriteLineEnd(f); }), "\r\n");
}

TEST(WriteFields, PendingErrorSilencesWritesUntilTaken) {
  ScratchDir dir;
  TextFile f;
  TakeIoError();
  CreateWrite(f, String255(dir.File("out")));
  WriteString(f, "a");
  SetIoError(106);
  WriteString(f, "b");
  WriteLineEnd(f);
  EXPECT_EQ(TakeIoError(), 106);
  WriteString(f, "c");
  CloseText(f);
  EXPECT_EQ(ScratchDir::Read(dir.File("out")), "ac");
}

TEST(WriteFields, NotOpenForWritingIs105) {
  TakeIoError();
  TextFile closed;
  WriteInteger(closed, 1, 0);
  EXPECT_EQ(TakeIoError(), 105);
}

TEST(WriteFields, DiskFullIs101) {
  TakeIoError();
  TextFile f;
  CreateWrite(f, String255("/dev/full"));
  ASSERT_EQ(TakeIoError(), 0);
  // A file the program opened itself gets whole blocks, even on a device.
  WriteString(f, std::string(127, 'x'));
  EXPECT_EQ(TakeIoError(), 0);
  // The 128th byte fills the block, so the first write to the device happens here and fails; the
  // block is dropped with its error.
  WriteString(f, "x");
  EXPECT_EQ(TakeIoError(), 101);
  // Waits in the emptied buffer until the close tries to write it, which sets 101 anew.
  WriteString(f, "x");
  CloseText(f);
  EXPECT_EQ(TakeIoError(), 101);
}

TEST(WriteBlocks, DiskFileGetsWholeBlocksAsTheyFill) {
  ScratchDir dir;
  TextFile f;
  TakeIoError();
  CreateWrite(f, String255(dir.File("out")));
  WriteString(f, std::string(127, 'a'));
  EXPECT_EQ(ScratchDir::Read(dir.File("out")).size(), 0u);
  // The b completes the block and the c starts the next, so one byte waits for the close.
  WriteString(f, "bc");
  EXPECT_EQ(ScratchDir::Read(dir.File("out")).size(), 128u);
  CloseText(f);
  EXPECT_EQ(ScratchDir::Read(dir.File("out")).size(), 129u);
}

TEST(WriteBlocks, RunStopLeavesTheLastWholeBlock) {
  ScratchDir dir;
  std::string path = dir.File("out");
  // The statement runs in a child process, so the stop ends only that. Of 300 bytes two blocks
  // have gone out; the other 44 are lost with the buffer.
  EXPECT_EXIT(
      {
        TextFile f;
        CreateWrite(f, String255(path));
        WriteString(f, std::string(300, 'z'));
        RunStop(101, {0x0001, 0x0002});
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(ScratchDir::Read(path), std::string(256, 'z'));
}

TEST(RunStopLine, ThreeDigitsAndLocation) {
  char line[40];
  int n = FormatStopLine(2, {0x0022, 0x000A}, line);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "Runtime error 002 at 0022:000A.\r\n");
  n = FormatStopLine(215, {0x0041, 0x00FF}, line);
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "Runtime error 215 at 0041:00FF.\r\n");
}

}  // namespace
}  // namespace textio
