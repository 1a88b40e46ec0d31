/*
 * Checks that a compile record survives formatting and parsing, bytes outside UTF-8 included, and
 * that the parser refuses unusable texts with an error set.
 */
#include "common/compilerecord.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(CompileRecord, RoundTripKeepsEveryByteOfTheLog) {
  CompileRecord r;
  r.task = "P\xb5";
  r.source = "P\xb5.c";
  r.language = "C";
  r.command = "/usr/bin/gcc -o /box/P.exe /src/P.c";
  r.status = CompileStatus::kCompileError;
  r.exitCode = 1;
  r.cpuNanos = 1'234'000'000;
  r.wallNanos = 2'000'000;
  r.message = "the compiler ended with exit code 1";
  r.log = "a.c:1: error: \xe9\"x\"\n\x01\xc3\xa9";
  r.logCut = true;
  const std::string line = FormatCompileRecord(r);
  // The log holds a line end of its own; unless it is escaped, find stops before the last byte.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_NE(line.find("\"task\": \"P\\udcb5\""), std::string::npos) << line;
  // The line end and the byte 01 are escaped, while C3 A9 is well-formed UTF-8 and stays as it is.
  EXPECT_NE(line.find("\\u000a\\u0001\xc3\xa9"), std::string::npos) << line;
  std::string error;
  std::optional<CompileRecord> back = ParseCompileRecord(line, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->task, r.task);
  EXPECT_EQ(back->log, r.log);
  EXPECT_EQ(back->status, CompileStatus::kCompileError);
  EXPECT_EQ(back->exitCode, 1);
  EXPECT_FALSE(back->signal);
  EXPECT_EQ(back->cpuNanos, 1'234'000'000);
  EXPECT_EQ(back->wallNanos, 2'000'000);
  EXPECT_TRUE(back->logCut);
}

TEST(CompileRecord, RefusesWhatNoCompilerWrites) {
  // In turn: a code not in the list, no status at all, a number for a string, a string for a
  // number, and an array at the top.
  for (const char* text :
       {R"({"status": "RE"})", R"({"task": "P"})", R"({"status": "OK", "log": 3})",
        R"({"status": "OK", "cpu_s": "1"})", "[1]"}) {
    std::string error;
    EXPECT_FALSE(ParseCompileRecord(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace tools
