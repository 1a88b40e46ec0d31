// Standings of a graded contest: every contestant's grade files loaded and
// weighed by summary's own code, so that each figure is summary's, checked
// against each EREDMENY.TXT, ranked, and written as text, CSV, JSON or HTML.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/compilerecord.h"
#include "common/runrecord.h"
#include "common/textdecode.h"
#include "standings/standings_ranking.h"

namespace tools {

inline constexpr int kStandingsFormatVersion = 3;

struct StandingsTask {
  std::string name;      // bytes as in verseny.dat
  DecodedLine shown;     // UTF-8 in the fallback page
  double timeLimit = 0;  // seconds, as summary holds it
  int tests = 0;
  int criteria = 0;
  int max = 0;
  std::vector<int> points;  // [test * criteria + criterion], both 0-based
  // The criteria's names from the task settings (UTF-8), one a criterion;
  // empty when the settings name none.
  std::vector<std::string> criterionNames;
};

struct StandingsContest {
  std::string given;  // the directory as given
  std::string dir;    // made absolute
  std::vector<StandingsTask> tasks;
  int maxTotal = 0;
};

// A message line as the grade file holds it, decoded; kept once however
// many test cases share it.
struct StandingsMessage {
  std::string bytes;
  DecodedLine shown;
};

enum class TaskState {
  kGraded,      // read as summary reads it
  kMissing,     // no grade file that summary can open
  kIncomplete,  // the grade file ends before its last line
  kStopped,     // summary stops reading it
};

struct TaskOutcome {
  TaskState state = TaskState::kMissing;
  std::string reason;             // empty when graded and whole
  int score = 0;                  // graded or incomplete: summary's task score
  std::vector<int> earned;        // [test * criteria + criterion]
  std::vector<uint32_t> message;  // the same places, into Standings::messages
  std::vector<int32_t> ticks;     // [test]
  RunRecords runs;
  // The programs' standard error (TASK.err), kept only for runs that did
  // not end well: the jury's clue to why.
  StderrRecords stderrs;
  // TASK.compile, left by the compiler where the program was built from a
  // source: a program that did not build is shown by why, with its log.
  std::optional<CompileRecord> compile;
};

// A compile record's log as the outputs show it: its first lines, at most
// kLogExcerptBytes, in UTF-8 (odd bytes and controls but the line ends as
// \xNN), with a last line saying what was left out.
inline constexpr std::size_t kLogExcerptBytes = 2000;
std::string LogExcerpt(const CompileRecord& r);

// "CE: the compiler ended with exit code 1" for a record of a program that
// was not built; empty for one that was.
std::string CompileNote(const CompileRecord& r);

struct Contestant {
  std::string dir;    // as given
  std::string name;   // the directory's own name, bytes
  std::string shown;  // DisplayName(name)
  std::vector<TaskOutcome> tasks;
  std::optional<int> total;        // summary's, when every task was read whole
  std::optional<int> reportTotal;  // what EREDMENY.TXT says
  bool hasReport = false;
  std::vector<std::string> problems;  // why there is no rank, and notes
  bool mismatch = false;              // the report's figure differs: an error
  bool rankable = false;              // every task read whole, the report agreeing
  int rank = 0;                       // 0: none
  std::size_t byName = 0;             // place in the name order, from 0
};

// The language of the page's own words.
enum class PageLanguage { kHungarian, kEnglish };

// "hu" or "en"; false for anything else.
bool ParsePageLanguage(std::string_view text, PageLanguage& language);

struct Standings {
  StandingsContest contest;
  std::string title;  // the contest's name in the outputs, UTF-8
  NameOrder names;    // the order of names among equal totals and by name
  PageLanguage language = PageLanguage::kHungarian;
  CodePage fallback = CodePage::k1250;
  // Where the screen captures are (DIR/NAME.txt, as grade-all --screen
  // leaves them), absolute; empty for none.
  std::string screensDir;
  std::vector<StandingsMessage> messages;
  std::unordered_map<std::string, uint32_t> messageIds;  // by bytes
  std::vector<Contestant> contestants;                   // in table order after Rank
};

// Loads the contest file as summary does; false with `error` set when
// summary would stop on it or the directory cannot be used.
bool LoadStandingsContest(const std::string& given, const std::string& contestDir, Standings& st,
                          std::string& error);

// Loads one contestant directory (`given` as named, `dir` made absolute) and
// appends it. Never stops: every problem is recorded on the contestant.
// Changes the current directory.
void LoadContestant(const std::string& given, const std::string& dir, Standings& st);

// Orders the contestants and sets their ranks (see ranking.h): a contestant
// ranks only with every task read whole and its report, if any, agreeing.
void RankContestants(Standings& st);

// Where a format goes: its text gathers in a buffer that is written out to a
// descriptor whenever it holds a mebibyte, so that the page of a large
// contest needs no memory of its size.
class Sink {
 public:
  explicit Sink(int fd) : fd_(fd) {}
  std::string& text() { return text_; }
  // Writes the buffer out once it is large (at a contestant's end).
  void Spill();
  // Writes out the rest; false when a write failed (errno tells why).
  bool Finish();

 private:
  void WriteOut();
  int fd_;
  bool failed_ = false;
  int error_ = 0;
  std::string text_;
};

// The formats, in UTF-8.
void WriteStandingsText(const Standings& st, Sink& sink);
void WriteStandingsCsv(const Standings& st, Sink& sink);
void WriteStandingsDetailCsv(const Standings& st, Sink& sink);
void WriteStandingsJson(const Standings& st, Sink& sink);
void WriteStandingsHtml(const Standings& st, Sink& sink);

// A time as summary's report shows it ("0.05", "54.89"); empty for a negative
// one, which the report shows as "------".
std::string TimeText(int32_t ticks);

// The last name of a directory's path ("/srv/contest/" gives "contest"),
// bytes.
std::string LastName(const std::string& path);

// Why the checker found no output of test case `test` (from 0) of a task,
// from its run record ("RE: exit code 3", "no output"), where the checker
// stored its "no output" message and the run is recorded; else nullopt.
std::optional<std::string> NoOutputReasonOf(const Standings& st, const StandingsTask& task,
                                            const TaskOutcome& o, int test);

// One word for a task's state: "graded", "missing", "incomplete", "stopped".
std::string_view TaskStateName(TaskState state);

}  // namespace tools
