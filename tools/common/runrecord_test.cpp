#include "common/runrecord.h"

#include <gtest/gtest.h>

namespace {

TEST(RunRecordLine, ALineHoldsEveryFieldAndEscapesTheMessage) {
  tools::RunRecordLine ok;
  ok.test = 10;
  ok.suffix = 'a';
  ok.status = tools::RunStatus::kOk;
  ok.exitCode = 0;
  ok.cpuNanos = 411'500'000;  // a half millisecond rounds up
  ok.wallNanos = 433'000'001;
  ok.maxRssKiB = 2048;
  ok.outputBytes = 12;
  ok.ticks = 8;
  ok.runFlag = 0;
  EXPECT_EQ(tools::FormatRecordLine(ok),
            "{\"test\": 10, \"suffix\": \"a\", \"status\": \"OK\", \"exitcode\": 0, \"signal\": "
            "null, \"cpu_s\": 0.412, \"wall_s\": 0.433, \"max_rss_kib\": 2048, \"output_bytes\": "
            "12, \"ticks\": 8, \"run_flag\": 0, \"sandbox\": true, \"message\": \"\"}\n");

  tools::RunRecordLine failed;
  failed.test = 1;
  failed.suffix = '1';
  failed.sandboxed = false;
  failed.message = "bwrap: \"x\"\\y\n\x01\x7f";
  EXPECT_EQ(tools::FormatRecordLine(failed),
            "{\"test\": 1, \"suffix\": \"1\", \"status\": \"XX\", \"exitcode\": null, \"signal\": "
            "null, \"cpu_s\": null, \"wall_s\": null, \"max_rss_kib\": null, \"output_bytes\": 0, "
            "\"ticks\": null, \"run_flag\": -1, \"sandbox\": false, \"message\": "
            "\"bwrap: \\\"x\\\"\\\\y\\u000a\\u0001\\u007f\"}\n");
}

TEST(RunRecordLine, EveryStatusHasItsCode) {
  using tools::RunStatus;
  const std::pair<RunStatus, const char*> codes[] = {
      {RunStatus::kOk, "OK"},           {RunStatus::kRuntimeError, "RE"},
      {RunStatus::kSignalled, "SG"},    {RunStatus::kTimedOut, "TO"},
      {RunStatus::kMemoryLimit, "ML"},  {RunStatus::kOutputLimit, "OL"},
      {RunStatus::kRunnerFailure, "XX"}};
  for (const auto& [status, code] : codes) EXPECT_STREQ(tools::StatusCode(status), code);
}

}  // namespace
