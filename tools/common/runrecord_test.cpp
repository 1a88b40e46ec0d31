#include "common/runrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/textdecode.h"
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
  ok.cpuLimitNanos = 1'500'000'000;
  ok.memoryLimitBytes = 536'870'912;
  ok.outputLimitBytes = 65'536;
  EXPECT_EQ(FormatRecordLine(ok),
            "{\"test\": 10, \"suffix\": \"a\", \"status\": \"OK\", \"exitcode\": 0, \"signal\": "
            "null, \"cpu_s\": 0.412, \"wall_s\": 0.433, \"max_rss_kib\": 2048, \"output_bytes\": "
            "12, \"output_file\": true, \"ticks\": 8, \"run_flag\": 0, \"sandbox\": true, "
            "\"cpu_limit_s\": 1.500, \"memory_limit_bytes\": 536870912, \"output_limit_bytes\": "
            "65536, \"message\": \"\"}\n");

  RunRecordLine failed;
  failed.test = 1;
  failed.suffix = '1';
  failed.sandboxed = false;
  failed.outputFile = false;
  failed.message = "bwrap: \"x\"\\y\n\x01\x7f";
  EXPECT_EQ(FormatRecordLine(failed),
            "{\"test\": 1, \"suffix\": \"1\", \"status\": \"XX\", \"exitcode\": null, \"signal\": "
            "null, \"cpu_s\": null, \"wall_s\": null, \"max_rss_kib\": null, \"output_bytes\": 0, "
            "\"output_file\": false, \"ticks\": null, \"run_flag\": -1, \"sandbox\": false, "
            "\"cpu_limit_s\": null, \"memory_limit_bytes\": null, \"output_limit_bytes\": null, "
            "\"message\": \"bwrap: \\\"x\\\"\\\\y\\u000a\\u0001\\u007f\"}\n");
}

TEST(RunRecordLine, EveryStatusHasItsCode) {
  const std::pair<RunStatus, const char*> codes[] = {
      {RunStatus::kOk, "OK"},           {RunStatus::kRuntimeError, "RE"},
      {RunStatus::kSignalled, "SG"},    {RunStatus::kTimedOut, "TO"},
      {RunStatus::kMemoryLimit, "ML"},  {RunStatus::kOutputLimit, "OL"},
      {RunStatus::kRunnerFailure, "XX"}};
  for (const auto& [status, code] : codes) EXPECT_STREQ(StatusCode(status), code);
}

// A line of test case `test` (1..9) that says `status`, measuring nothing.
RunRecordLine Line(int32_t test, RunStatus status, std::string message = "") {
  RunRecordLine l;
  l.test = test;
  l.suffix = static_cast<char>('0' + test);
  l.status = status;
  if (status == RunStatus::kOk) l.exitCode = 0;
  l.message = std::move(message);
  return l;
}

// The one rule for bytes that are not UTF-8, through the record and out
// again as the standings write it: each row the bytes, the record's JSON
// string and the standings' (JsonText: < > & escaped too, short escapes).
struct RoundTripCase {
  std::string bytes;
  std::string record;
  std::string standings;
};

const RoundTripCase kRoundTrips[] = {
    // ASCII, as it always was.
    {"", R"("")", R"("")"},
    {"not run: cannot open x/PELDA.be2", R"("not run: cannot open x/PELDA.be2")",
     R"("not run: cannot open x/PELDA.be2")"},
    // A byte that forms no UTF-8: a task name of P and the byte B5, as in the fault.
    {"cannot open c/P\xB5.be2", R"("cannot open c/P\udcb5.be2")", R"("cannot open c/P\udcb5.be2")"},
    {"\x80\xFF", R"("\udc80\udcff")", R"("\udc80\udcff")"},
    // Well-formed UTF-8 as it is, of every length; U+00B5 stays apart from B5.
    {"\xC2\xB5", "\"\xC2\xB5\"", "\"\xC2\xB5\""},
    {"\xC2\xB5\xB5", "\"\xC2\xB5\\udcb5\"", "\"\xC2\xB5\\udcb5\""},
    {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA1", "\"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA1\"",
     "\"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA1\""},
    // Sequences that are not well-formed: each of their bytes escaped alone.
    {"\xE2\x82", R"("\udce2\udc82")", R"("\udce2\udc82")"},                  // cut short
    {"\xC0\xAF", R"("\udcc0\udcaf")", R"("\udcc0\udcaf")"},                  // overlong
    {"\xED\xA0\x80", R"("\udced\udca0\udc80")", R"("\udced\udca0\udc80")"},  // a surrogate
    {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")",
     R"("\udcf4\udc90\udc80\udc80")"},                             // past U+10FFFF
    {"\xE1rv\xC3", R"("\udce1rv\udcc3")", R"("\udce1rv\udcc3")"},  // 1250 text
    // Control bytes and DEL.
    {std::string("\0\x01\t\n\r\x1F\x7F", 7), R"("\u0000\u0001\u0009\u000a\u000d\u001f\u007f")",
     R"("\u0000\u0001\t\n\r\u001f\u007f")"},
    // Quote and backslash; text that looks like the escape is no escape.
    {R"(say "\")", R"("say \"\\\"")", R"("say \"\\\"")"},
    {R"(\udcb5)", R"("\\udcb5")", R"("\\udcb5")"},
    {"<a&b>", R"("<a&b>")", R"("\u003ca\u0026b\u003e")"},
};

TEST(RunRecordLine, EveryByteComesBackAsItWas) {
  for (const RoundTripCase& c : kRoundTrips) {
    const std::string shown = DisplayName(c.bytes);
    const RunRecordLine written = Line(2, RunStatus::kRunnerFailure, c.bytes);
    const std::string line = FormatRecordLine(written);
    EXPECT_TRUE(IsValidUtf8(line)) << shown;
    const std::size_t at = line.find("\"message\": ");
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_EQ(line.substr(at + 11), c.record + "}\n") << shown;

    std::string error;
    std::optional<RunRecord> read = ParseRunRecord(line, 2, error);
    ASSERT_TRUE(read) << shown << ": " << error;
    EXPECT_EQ(read->status, "XX");
    const JsonValue* message = read->Field("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, c.bytes) << shown;

    const std::string standings = JsonText(*message);
    EXPECT_TRUE(IsValidUtf8(standings)) << shown;
    EXPECT_EQ(standings, c.standings) << shown;
    // What the standings write reads back the same.
    std::optional<JsonObject> again = ParseFlatObject("{\"m\": " + standings + "}", error);
    ASSERT_TRUE(again) << shown << ": " << error;
    EXPECT_EQ(again->at(0).second.text, c.bytes) << shown;
  }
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
  // A record of a runner before the limits were recorded lacks them.
  EXPECT_EQ(r->Field("cpu_limit_s"), nullptr);

  RunRecordLine limited;
  limited.test = 1;
  limited.cpuLimitNanos = 250'000'000;
  limited.memoryLimitBytes = 4 << 20;
  limited.outputLimitBytes = 0;
  std::optional<RunRecord> back = ParseRunRecord(FormatRecordLine(limited), 1, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(JsonText(*back->Field("cpu_limit_s")), "0.250");
  EXPECT_EQ(JsonText(*back->Field("memory_limit_bytes")), "4194304");
  EXPECT_EQ(JsonText(*back->Field("output_limit_bytes")), "0");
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
      {R"({"test": 1, "status": "OK", "m": "\ud800"})", "bad value of \"m\""},
      {R"({"test": 01, "status": "OK"})", "no ',' between members"},
      {R"([1])", "not an object"},
      {R"({"test": 1, "status": "OK", "exitcode": 0.5})",
       "\"exitcode\" has a value of the wrong kind"},
      {R"({"test": 1, "status": "OK", "cpu_s": "1"})", "\"cpu_s\" has a value of the wrong kind"},
      {R"({"test": 1, "status": null})", "\"status\" has a value of the wrong kind"},
      {R"({"test": 1, "status": "OK", "cpu_limit_s": "1"})",
       "\"cpu_limit_s\" has a value of the wrong kind"},
      {R"({"test": 1, "status": "OK", "memory_limit_bytes": 1.5})",
       "\"memory_limit_bytes\" has a value of the wrong kind"},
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

// JSON texts that no writer of ours leaves, read by the rule: only
// \udc80..\udcff alone is a byte; every other escape means what JSON says.
TEST(RunRecord, ReadsEscapesByTheRule) {
  const struct {
    std::string json;
    std::optional<std::string> bytes;  // nullopt: refused
  } cases[] = {
      {R"("\udcb5")", "\xB5"},
      {R"("\uDCB5")", "\xB5"},
      {R"("\udcc3\udca1")", "\xC3\xA1"},          // bytes that form UTF-8 are those bytes still
      {R"("\u00b5")", "\xC2\xB5"},                // a real U+00B5
      {R"("\ud800\udcb5")", "\xF0\x90\x82\xB5"},  // a pair: U+100B5
      {R"("\udc7f")", std::nullopt},              // a lone surrogate that is no byte of ours
      {R"("\udc00")", std::nullopt},
      {R"("\udd80")", std::nullopt},
      {R"("\udfff")", std::nullopt},
      {R"("\ud800")", std::nullopt},
      {R"("\ud800x")", std::nullopt},
      // The named leniency: raw bytes, as runners before the rule wrote them.
      {"\"P\xB5\"", "P\xB5"},
      {"\"\xE1\"", "\xE1"},
      {"\"\xC2\xB5\"", "\xC2\xB5"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<JsonObject> obj = ParseFlatObject("{\"m\": " + c.json + "}", error);
    if (!c.bytes) {
      EXPECT_FALSE(obj) << DisplayName(c.json);
      EXPECT_EQ(error, "bad value of \"m\"") << DisplayName(c.json);
      continue;
    }
    ASSERT_TRUE(obj) << DisplayName(c.json) << ": " << error;
    EXPECT_EQ(obj->at(0).second.text, *c.bytes) << DisplayName(c.json);
  }
}

// The fault that made the rule: a task named with the byte B5 and a missing
// test input. The runner wrote the message's B5 raw, the reader refused the
// line, and test 2, the one a jury needed, had no status. The line as the
// runner writes it now, and as it wrote it before, are both read.
TEST(RunRecords, ALineIsNeverLostForItsBytes) {
  const RunRecordLine ok = Line(1, RunStatus::kOk);
  const RunRecordLine missing =
      Line(2, RunStatus::kRunnerFailure,
           "not run: cannot open contest/P\xB5.be2: No such file or directory");
  const std::string now = FormatRecordLine(ok) + FormatRecordLine(missing);
  EXPECT_NE(now.find("contest/P\\udcb5.be2"), std::string::npos) << now;
  std::string before = now;
  before.replace(before.find("\\udcb5"), 6, "\xB5");

  textio::testing::ScratchDir dir;
  for (const std::string& text : {now, before}) {
    RunRecords rr = ReadRunRecords(dir.Write("P\xB5.run", text), 2);
    EXPECT_EQ(rr.problems, std::vector<std::string>{});
    ASSERT_TRUE(rr.byTest[1]) << DisplayName(text);
    EXPECT_EQ(rr.byTest[1]->status, "XX");
    EXPECT_EQ(rr.byTest[1]->Field("message")->text, missing.message);
  }
}

// Standard error is any bytes: each comes back, and a line that is no
// test case's is named, not taken.
TEST(StderrRecords, EveryByteComesBackAndABadLineIsNamed) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const std::string text = FormatStderrLine({1, 70'000, every}) + FormatStderrLine({3, 0, ""}) +
                           "{\"test\": 9, \"bytes\": 1, \"text\": \"x\"}\n";
  EXPECT_TRUE(IsValidUtf8(text));
  textio::testing::ScratchDir dir;
  StderrRecords sr = ReadStderrRecords(dir.Write("POLC.err", text), 3);
  EXPECT_TRUE(sr.present);
  ASSERT_EQ(sr.byTest.size(), 3u);
  ASSERT_TRUE(sr.byTest[0]);
  EXPECT_EQ(sr.byTest[0]->text, every);
  EXPECT_EQ(sr.byTest[0]->bytes, 70'000);
  EXPECT_FALSE(sr.byTest[1]);
  ASSERT_TRUE(sr.byTest[2]);
  EXPECT_EQ(sr.byTest[2]->text, "");
  EXPECT_EQ(sr.problems, std::vector<std::string>{"line 3: no test number in 1..3 with its text"});
  EXPECT_FALSE(ReadStderrRecords(dir.File("VASAR.err"), 3).present);
}

TEST(RunRecord, NoOutputReasonIsTheStatusAndWhatHappened) {
  struct Case {
    const char* line;
    const char* want;
  };
  const Case cases[] = {
      {R"({"test": 1, "status": "OK", "output_bytes": 0, "message": ""})", "no output"},
      {R"({"test": 1, "status": "RE", "exitcode": 3, "message": "exit code 3"})",
       "RE: exit code 3"},
      {R"({"test": 1, "status": "OL", "message": "killed: output over 10 bytes, cut"})",
       "OL: killed: output over 10 bytes, cut"},
      {R"({"test": 1, "status": "ML"})", "ML"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<RunRecord> r = ParseRunRecord(c.line, 1, error);
    ASSERT_TRUE(r) << c.line << ": " << error;
    EXPECT_EQ(NoOutputReason(*r), c.want) << c.line;
  }
}

}  // namespace
}  // namespace tools
