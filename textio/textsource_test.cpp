// Reading through a source: memory in chunks of any size reads as the same
// bytes in a file; a failing source reads as the end with its error; a file
// source takes paths of any length; an abandoned file keeps nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ioerror.h"
#include "oserror.h"
#include "read.h"
#include "runstop.h"
#include "testing.h"
#include "write.h"

namespace textio {
namespace {

using testing::MemoryReader;
using testing::Reader;

// A fixed mix of reads over the whole file: values, errors, the rest of some
// lines, each error taken so the reads go on.
std::vector<std::string> Trace(TextFile& f) {
  std::vector<std::string> trace;
  for (int op = 0; op < 400 && !TextEnded(f); ++op) {
    switch (op % 5) {
      case 0:
      case 1:
        trace.push_back(std::to_string(ReadInteger(f)));
        break;
      case 2:
        trace.push_back(std::string(ReadString<20>(f).sv()));
        break;
      case 3:
        SkipLine(f);
        trace.push_back("skip");
        break;
      default: {
        std::string bytes;
        for (uint8_t b : Real6ToBytes(ReadReal(f))) bytes += std::to_string(b) + ",";
        trace.push_back(bytes);
        break;
      }
    }
    trace.back() += "/" + std::to_string(TakeIoError());
  }
  return trace;
}

TEST(TextSource, MemoryInAnyChunkReadsAsTheFile) {
  std::vector<std::string> inputs = {
      "1 2\r\nrest of line\r\n3 4 1.5\r\n",
      "12345678901 $7FFFFFFF -$1\r\nx\ry\nz\r\n\x1A 9\r\n",
      std::string(70, '1') + " " + std::string(40, ' ') + "2.5E3 7\r\n",
      "\t\t 5\r\n\r\n\r\n6 1e99 0.000001\r\n" + std::string(100, '\n') + "8",
  };
  // One across the buffer's size, so the file's own refill falls inside.
  std::string big;
  for (int i = 0; big.size() < TextFile{}.buffer.size() + 500; ++i)
    big += std::to_string(i * 7919 % 100003) + (i % 3 ? " " : "\r\n");
  inputs.push_back(big);
  for (const std::string& in : inputs) {
    Reader file(in);
    const std::vector<std::string> want = Trace(file.file);
    ASSERT_FALSE(want.empty());
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{31},
                              std::size_t{32}, std::size_t{33}, std::size_t{4096}, SIZE_MAX}) {
      MemoryReader memory(in, chunk);
      EXPECT_EQ(Trace(memory.file), want)
          << "chunk " << chunk << " of " << ::testing::PrintToString(in.substr(0, 40));
    }
  }
}

// Gives its bytes, then fails with `error`.
class FailingSource final : public TextSource {
 public:
  FailingSource(std::string bytes, uint16_t error) : bytes_(std::move(bytes)), error_(error) {}
  Chunk Read(std::span<uint8_t> buffer) override {
    if (given_) return {0, error_};
    given_ = true;
    std::copy(bytes_.begin(), bytes_.end(), buffer.begin());
    return {bytes_.size(), 0};
  }

 private:
  std::string bytes_;
  uint16_t error_;
  bool given_ = false;
};

TEST(TextSource, AFailedReadIsTheEndWithItsError) {
  FailingSource source("12 ab", kErrorAccessDenied);
  TextFile f;
  TakeIoError();
  OpenRead(f, source);
  EXPECT_EQ(ReadInteger(f), 12);
  EXPECT_EQ(TakeIoError(), 0);
  // The string looks past its last byte, where the refill fails.
  EXPECT_EQ(ReadString<10>(f).sv(), " ab");
  EXPECT_EQ(TakeIoError(), kErrorAccessDenied);
  EXPECT_TRUE(TextEnded(f));
  EXPECT_EQ(ReadInteger(f), 0);  // and stays the end
  EXPECT_EQ(TakeIoError(), 0);
  CloseText(f);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(f.source, nullptr);
}

TEST(TextSource, ReopeningOrWritingLeavesTheSource) {
  MemorySource source("7\r\n");
  TextFile f;
  TakeIoError();
  OpenRead(f, source);
  testing::ScratchDir dir;
  CreateWrite(f, String255(dir.File("out")));
  WriteInteger(f, 5);
  CloseText(f);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(testing::ScratchDir::Read(dir.File("out")), "5");
  EXPECT_EQ(f.source, nullptr);
}

TEST(FileSource, PathsOfAnyLengthAndOpenErrors) {
  testing::ScratchDir dir;
  std::string deep = dir.File(std::string(200, 'd'));
  std::filesystem::create_directory(deep);
  const std::string path = deep + "/" + std::string(200, 'f');
  ASSERT_GT(path.size(), 255u);
  std::ofstream(path, std::ios::binary) << "41 42\r\n";
  FileSource source(path);
  ASSERT_EQ(source.OpenErrno(), 0);
  TextFile f;
  TakeIoError();
  OpenRead(f, source);
  EXPECT_EQ(ReadInteger(f), 41);
  EXPECT_EQ(ReadInteger(f), 42);
  SkipLine(f);
  EXPECT_TRUE(TextEnded(f));
  EXPECT_EQ(TakeIoError(), 0);

  FileSource missing(dir.File("missing"));
  EXPECT_EQ(missing.OpenErrno(), ENOENT);
  OpenRead(f, missing);
  EXPECT_TRUE(TextEnded(f));
  EXPECT_NE(TakeIoError(), 0);  // reading a file that never opened fails
}

TEST(AbandonText, DropsWhatTheBufferHeldAndCloses) {
  testing::ScratchDir dir;
  TextFile f;
  TakeIoError();
  CreateWrite(f, String255(dir.File("out")));
  WriteString(f, std::string(200, 'x'));  // one block written out, the rest held
  AbandonText(f);
  EXPECT_EQ(f.mode, FileMode::kClosed);
  EXPECT_EQ(testing::ScratchDir::Read(dir.File("out")).size(), kWriteBlock);
  AbandonText(f);  // a closed file stays closed, without an error
  CloseText(f);
  EXPECT_EQ(TakeIoError(), kErrorFileNotOpen);
}

TEST(RunCaught, AStopOrAnEndIsCaughtWithTheScreen) {
  testing::RunEnd stop = testing::RunCaught([] {
    WriteString(Output(), "before");
    RunStop(106, {0x0021, 3});
  });
  EXPECT_EQ(stop.exitCode, 106);
  EXPECT_EQ(stop.screen, "before" + testing::StopLine(106, {0x0021, 3}));
  EXPECT_EQ(stop.screen, "beforeRuntime error 106 at 0021:0003.\r\n");

  testing::RunEnd end = testing::RunCaught([] { EndProgram(256 + 7); });
  EXPECT_EQ(end.exitCode, 7);
  testing::RunEnd returned = testing::RunCaught([] { WriteString(Output(), "held"); });
  EXPECT_FALSE(returned.exitCode);
  EXPECT_EQ(returned.screen, "held");  // what the buffer held is written out
}

}  // namespace
}  // namespace textio
