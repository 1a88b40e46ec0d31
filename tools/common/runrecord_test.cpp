#include "common/runrecord.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/testing.h"

namespace tools {
namespace {

// Writing.

TEST(RunRecordLine, ALineHoldsEveryFieldAndEscapesTheMessage) {
  RunRecordLine ok;
  ok.test = 10;
  ok.suffix = 'a';
  ok.status = RunStatus::kOk;
  ok.exitCode = 0;
  ok.cpuNanos = 411'500'000;  // a half millisecond rounds up
  ok.wallNanos = 433'000'001;
  ok.maxRssKiB = 2048;
  ok.outputBytes = 12;
  ok.ticks = 8;
  ok.runFlag = 0;
  EXPECT_EQ(FormatRecordLine(ok),
            "{\"test\": 10, \"suffix\": \"a\", \"status\": \"OK\", \"exitcode\": 0, \"signal\": "
            "null, \"cpu_s\": 0.412, \"wall_s\": 0.433, \"max_rss_kib\": 2048, \"output_bytes\": "
            "12, \"ticks\": 8, \"run_flag\": 0, \"sandbox\": true, \"message\": \"\"}\n");

  RunRecordLine failed;
  failed.test = 1;
  failed.suffix = '1';
  failed.sandboxed = false;
  failed.message = "bwrap: \"x\"\\y\n\x01\x7f";
  EXPECT_EQ(FormatRecordLine(failed),
            "{\"test\": 1, \"suffix\": \"1\", \"status\": \"XX\", \"exitcode\": null, \"signal\": "
            "null, \"cpu_s\": null, \"wall_s\": null, \"max_rss_kib\": null, \"output_bytes\": 0, "
            "\"ticks\": null, \"run_flag\": -1, \"sandbox\": false, \"message\": "
            "\"bwrap: \\\"x\\\"\\\\y\\u000a\\u0001\\u007f\"}\n");
}

TEST(RunRecordLine, EveryStatusHasItsCode) {
  const std::pair<RunStatus, const char*> codes[] = {
      {RunStatus::kOk, "OK"},           {RunStatus::kRuntimeError, "RE"},
      {RunStatus::kSignalled, "SG"},    {RunStatus::kTimedOut, "TO"},
      {RunStatus::kMemoryLimit, "ML"},  {RunStatus::kOutputLimit, "OL"},
      {RunStatus::kRunnerFailure, "XX"}};
  for (const auto& [status, code] : codes) EXPECT_STREQ(StatusCode(status), code);
}

// Reading.

constexpr const char* kLine =
    R"({"test": 3, "suffix": "3", "status": "TO", "exitcode": null, "signal": 9,)"
    R"( "cpu_s": 1.25, "wall_s": 1.3e0, "max_rss_kib": 2048, "output_bytes": 0,)"
    R"( "ticks": 23, "run_flag": -1, "message": "killed at the \"limit\" \u00e1"})";

TEST(RunRecord, ReadsTheRunnersLine) {
  std::string error;
  std::optional<RunRecord> r = ParseRunRecord(kLine, 12, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->test, 3);
  EXPECT_EQ(r->status, "TO");
  EXPECT_EQ(JsonText(*r->Field("exitcode")), "null");
  EXPECT_EQ(JsonText(*r->Field("wall_s")), "1.3e0");
  EXPECT_EQ(r->Field("message")->text, "killed at the \"limit\" \xC3\xA1");
  EXPECT_EQ(JsonText(*r->Field("message")), R"("killed at the \"limit\" á")");
}

TEST(RunRecord, RefusesWhatIsNoRecord) {
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {R"({"test": 1, "status": "OK")", "no ',' between members"},
      {R"({"test": 1, "status": "OK"} x)", "text after the object"},
      {R"({"test": 0, "status": "OK"})", "no test number in 1..12"},
      {R"({"test": 13, "status": "OK"})", "no test number in 1..12"},
      {R"({"test": "1", "status": "OK"})", "\"test\" has a value of the wrong kind"},
      {R"({"test": 1, "status": "ok"})", "no known status"},
      {R"({"test": 1, "status": "OK", "x": [1]})", "bad value of \"x\""},
      {"{\"test\": 1, \"status\": \"OK\", \"m\": \"\xE1\"}", "bad value of \"m\""},
      {R"({"test": 1, "status": "OK", "m": "\ud800"})", "bad value of \"m\""},
      {R"({"test": 01, "status": "OK"})", "no ',' between members"},
      {R"([1])", "not an object"},
      {R"({"test": 1, "status": "OK", "exitcode": 0.5})",
       "\"exitcode\" has a value of the wrong kind"},
      {R"({"test": 1, "status": "OK", "cpu_s": "1"})", "\"cpu_s\" has a value of the wrong kind"},
      {R"({"test": 1, "status": null})", "\"status\" has a value of the wrong kind"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseRunRecord(c.line, 12, error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(RunRecords, ByTestWithProblemsNamed) {
  textio::testing::ScratchDir dir;
  std::string path = dir.Write("POLC.run",
                               "{\"test\": 2, \"status\": \"OK\"}\n"
                               "not json\n"
                               "\n"
                               "{\"test\": 2, \"status\": \"RE\"}\r\n");
  RunRecords rr = ReadRunRecords(path, 3);
  EXPECT_TRUE(rr.present);
  ASSERT_EQ(rr.byTest.size(), 3u);
  EXPECT_FALSE(rr.byTest[0]);
  ASSERT_TRUE(rr.byTest[1]);
  EXPECT_EQ(rr.byTest[1]->status, "RE");
  ASSERT_EQ(rr.problems.size(), 2u);
  EXPECT_EQ(rr.problems[0], "line 2: not an object");
  EXPECT_EQ(rr.problems[1], "line 4: test 2 again; this line taken");

  RunRecords none = ReadRunRecords(dir.File("VASAR.run"), 3);
  EXPECT_FALSE(none.present);
  EXPECT_TRUE(none.problems.empty());
}

}  // namespace
}  // namespace tools
