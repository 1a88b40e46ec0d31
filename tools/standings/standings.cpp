#include "standings/standings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <variant>
#include <vector>

#include "harness/messages.h"
#include "settings/task_settings.h"
#include "standings/standings_ranking.h"
#include "summary/contest.h"
#include "summary/gradename.h"
#include "summary/grades.h"
#include "summary/report.h"
#include "summary/tables.h"
#include "summary/texts.h"
#include "textio/errors.h"
#include "textio/extended.h"
#include "textio/ioerror.h"
#include "textio/realformat.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// A run-time stop of summary's code, caught in this process.
struct SummaryStop {
  uint16_t error;
  textio::StopSite site;
};

[[noreturn]] void ThrowStop(uint16_t error, textio::StopSite site) {
  throw SummaryStop{error, site};
}

// Loading ends no program; should it, that is a stop of its own kind.
[[noreturn]] void ThrowEnd(int exitCode) {
  throw SummaryStop{static_cast<uint16_t>(exitCode), {0, 0}};
}

// One state for the whole run: the contest's tables stay, and each grade file
// overwrites its own task's. Static: it is large.
summary::SummaryState& State() {
  static summary::SummaryState s;
  return s;
}

// The stop line as summary would show it, without its full stop, and what
// the error and the step mean.
std::string StopText(const SummaryStop& stop) {
  char line[40];
  int n = textio::FormatStopLine(stop.error, stop.site, line);
  std::string text(line, static_cast<std::size_t>(n > 3 ? n - 3 : 0));
  std::string why;
  if (const textio::ErrorEntry* e = textio::FindError(stop.error)) why = e->name;
  if (std::optional<textio::stops::StopStep> step = textio::stops::FindStopStep(stop.site)) {
    why += (why.empty() ? "while " : ", while ") + std::string(step->step->meaning);
  }
  return why.empty() ? text : text + " (" + why + ")";
}

std::string OpenErrorText(uint16_t error) {
  const textio::ErrorEntry* e = textio::FindError(error);
  return "error " + std::to_string(error) + (e != nullptr ? ": " + std::string(e->name) : "");
}

void CloseQuietly(textio::TextFile& f) {
  if (f.mode != textio::FileMode::kClosed) textio::CloseText(f);
  textio::TakeIoError();
}

// The 6-byte real as a double, exactly: 40 significant bits fit in 53.
double Real6Value(const textio::Real6& r) {
  if (r.exponent == 0) return 0;
  double v = std::ldexp(static_cast<double>((uint64_t{1} << 39) | r.fraction),
                        static_cast<int>(r.exponent) - 129 - 39);
  return r.negative ? -v : v;
}

// The whole of a small file; false when it cannot be opened (errno set).
bool ReadSmallFile(int fd, std::string& out, std::size_t limit) {
  out.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > limit) return true;
  }
}

// Line ends as the programs read them: CR LF, or a lone CR.
int CountLineEnds(std::string_view bytes) {
  int n = 0;
  for (char c : bytes) n += c == '\r';
  return n;
}

// The grade file as the harness writes it: one line per criterion, one per
// test case and criterion, and the times.
int GradeFileLines(const StandingsTask& task) {
  return task.criteria + task.tests * task.criteria + 1;
}

// The largest grade file read into memory; summary reads a larger one itself.
constexpr std::size_t kHeldGradeFile = 1 << 20;

// A contestant's directory, read once: where each of its files is found,
// without regard to letter case as summary finds grade files. When it cannot
// be read, the files are opened by name as summary opens them.
struct Listing {
  bool read = false;
  summary::DirectoryNames names;
  // The name `file` (no "/" in it) is found under; nullopt when it is
  // certainly not there.
  std::optional<std::string> Find(const std::string& file) const {
    return read ? names.Find(file) : std::optional<std::string>(file);
  }
};

// How many lines end in the grade file `name` that summary opened, by the
// name it looked for when `exact` is false; -1 when it cannot be read again.
int GradeFileLineEnds(const textio::String255& name, bool exact) {
  static textio::TextFile g;
  if (exact) {
    textio::OpenRead(g, name);
    if (textio::TakeIoError() != 0) return -1;
  } else if (summary::OpenGradeFile(g, name) != 0) {
    return -1;
  }
  std::string bytes;
  bool ok = ReadSmallFile(g.fd, bytes, kHeldGradeFile);
  CloseQuietly(g);
  return ok ? CountLineEnds(bytes) : -1;
}

uint32_t InternMessage(Standings& st, std::string_view bytes) {
  auto [it, added] = st.messageIds.try_emplace(std::string(bytes), 0);
  if (added) {
    it->second = static_cast<uint32_t>(st.messages.size());
    st.messages.push_back({std::string(bytes), DecodeGradeLine(bytes, st.fallback)});
  }
  return it->second;
}

// The message after the harness's " 1.2 " when the line has it for its place.
// Formed by hand where it can be: a contest holds millions of places.
std::string_view MessageOf(std::string_view line, int test, int criterion) {
  char prefix[32];
  std::size_t n = 5;
  if (test >= 1 && test <= 99 && criterion >= 1 && criterion <= 9) {
    prefix[0] = test < 10 ? ' ' : static_cast<char>('0' + test / 10);
    prefix[1] = static_cast<char>('0' + test % 10);
    prefix[2] = '.';
    prefix[3] = static_cast<char>('0' + criterion);
    prefix[4] = ' ';
  } else {
    n = static_cast<std::size_t>(std::snprintf(prefix, sizeof prefix, "%2d.%1d ", test, criterion));
  }
  std::string_view p(prefix, n);
  return line.substr(0, p.size()) == p ? line.substr(p.size()) : line;
}

TaskOutcome LoadTask(Standings& st, std::size_t ti, const Listing& listing) {
  summary::SummaryState& s = State();
  const StandingsTask& task = st.contest.tasks[ti];
  std::string file = DisplayName(task.name) + ".GRD";
  // The name summary opens, and as the file system sees it: a zero byte ends
  // it. One with a "/" lies in another directory: summary's own search.
  const textio::String255 name = textio::Join(s.taskName[ti], textio::LenString<4>(".GRD"));
  std::string_view seen = name.sv().substr(0, name.sv().find('\0'));
  std::optional<textio::String255> found;
  if (listing.read && seen.find('/') == std::string_view::npos) {
    std::optional<std::string> spelling = listing.Find(std::string(seen));
    found = spelling ? textio::String255(*spelling) : name;
  }
  // Read once, here, for summary's code and for counting its lines; by name
  // again when it cannot be, so that summary's own open tells the error.
  std::string bytes;
  bool held = false;
  if (found) {
    int fd = open(std::string(found->sv()).c_str(), O_RDONLY | O_CLOEXEC);
    held = fd >= 0 && ReadSmallFile(fd, bytes, kHeldGradeFile) && bytes.size() <= kHeldGradeFile;
    if (fd >= 0) close(fd);
  }
  TaskOutcome o;
  try {
    uint32_t number = static_cast<uint32_t>(ti + 1);
    textio::MemorySource source(held ? std::string_view(bytes) : std::string_view());
    uint16_t error = held    ? summary::LoadGradeFileFrom(s, number, source)
                     : found ? summary::LoadGradeFileNamed(s, number, *found)
                             : summary::LoadGradeFile(s, number);
    if (error != 0) {
      o.state = TaskState::kMissing;
      o.reason = file + " cannot be opened (" + OpenErrorText(error) + ")";
      return o;
    }
  } catch (const SummaryStop& stop) {
    CloseQuietly(s.input);
    o.state = TaskState::kStopped;
    o.reason = "summary stops reading " + file + ": " + StopText(stop);
    return o;
  }
  o.state = TaskState::kGraded;
  o.score = s.taskScore[ti];
  std::size_t places = static_cast<std::size_t>(task.tests * task.criteria);
  o.earned.resize(places);
  o.message.resize(places);
  o.ticks.resize(static_cast<std::size_t>(task.tests));
  for (int j = 0; j < task.tests; ++j) {
    o.ticks[static_cast<std::size_t>(j)] = s.testTime[ti][static_cast<std::size_t>(j)];
    for (int k = 0; k < task.criteria; ++k) {
      std::size_t place = static_cast<std::size_t>(j * task.criteria + k);
      auto tj = static_cast<std::size_t>(j);
      auto ck = static_cast<std::size_t>(k);
      o.earned[place] = s.earned[ti][tj][ck];
      o.message[place] = InternMessage(st, MessageOf(s.messageLine[ti][tj][ck].sv(), j + 1, k + 1));
    }
  }
  int expected = GradeFileLines(task);
  int ends =
      held ? CountLineEnds(bytes) : GradeFileLineEnds(found ? *found : name, found.has_value());
  if (ends < expected) {
    o.state = TaskState::kIncomplete;
    o.reason = file + (ends < 0 ? " cannot be read again"
                                : " ends after " + std::to_string(ends) + " of its " +
                                      std::to_string(expected) +
                                      " lines: did its checker stop while writing it?");
  }
  return o;
}

// The report's totals line: after the three heading lines, every task's rows
// (one per criterion, at least one) and the rule.
std::size_t TotalsLineIndex(const StandingsContest& c) {
  std::size_t rows = 0;
  for (const StandingsTask& t : c.tasks) rows += static_cast<std::size_t>(std::max(t.criteria, 1));
  return 3 + rows + 1;
}

bool ParseNumber(std::string_view s, int& out) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos || s.size() - i > 6) return false;
  int v = 0;
  for (char c : s.substr(i)) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Reads the total and the maximum from the report's totals line.
bool ReportTotals(std::string_view report, std::size_t index, int& total, int& max) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string_view::npos) return false;
    start = end + 2;
  }
  std::size_t end = report.find("\r\n", start);
  if (end == std::string_view::npos) return false;
  std::string_view line = report.substr(start, end - start);
  constexpr std::string_view kMax = "   Max.(";
  std::size_t text = line.rfind(summary::kScoreTotalText1250);
  std::size_t close = line.find(')');
  if (line.substr(0, kMax.size()) != kMax || text == std::string_view::npos ||
      close == std::string_view::npos) {
    return false;
  }
  return ParseNumber(line.substr(kMax.size(), close - kMax.size()), max) &&
         ParseNumber(line.substr(text + summary::kScoreTotalText1250.size()), total);
}

void CheckReport(const Standings& st, Contestant& c, const Listing& listing) {
  std::optional<std::string> name = listing.Find("EREDMENY.TXT");
  int fd = name ? open(name->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    if (name && errno != ENOENT) {
      c.hasReport = true;
      c.mismatch = true;
      c.problems.push_back(std::string("EREDMENY.TXT cannot be read: ") + std::strerror(errno));
    }
    return;
  }
  c.hasReport = true;
  std::string report;
  bool ok = ReadSmallFile(fd, report, 16 << 20);
  close(fd);
  int total = 0;
  int max = 0;
  if (!ok || !ReportTotals(report, TotalsLineIndex(st.contest), total, max)) {
    c.mismatch = true;
    c.problems.push_back("EREDMENY.TXT holds no totals line where summary writes it");
    return;
  }
  c.reportTotal = total;
  if (!c.total) {
    c.mismatch = true;
    c.problems.push_back("EREDMENY.TXT says " + std::to_string(total) +
                         ", but summary would write no report from these grade files: is it "
                         "from an earlier run?");
  } else if (total != *c.total || max != st.contest.maxTotal) {
    c.mismatch = true;
    c.problems.push_back("EREDMENY.TXT says " + std::to_string(total) + " of " +
                         std::to_string(max) + ", the grade files give " +
                         std::to_string(*c.total) + " of " + std::to_string(st.contest.maxTotal));
  }
}

// The stops a contestant's screen capture shows: a program that stopped
// leaves its stop line there. A checker's stop is told with the one task
// whose grade file is missing or cut short, if there is just one; else, and
// for summary, it is a note of the contestant's.
std::vector<std::string> ReadScreen(const Standings& st, Contestant& c) {
  std::vector<std::string> notes;
  if (st.screensDir.empty()) return notes;
  int fd = open((st.screensDir + "/" + c.name + ".txt").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return notes;
  std::string screen;
  bool ok = ReadSmallFile(fd, screen, 16 << 20);
  close(fd);
  if (!ok) return notes;
  std::size_t start = 0;
  while (start < screen.size()) {
    std::size_t end = screen.find('\n', start);
    end = end == std::string::npos ? screen.size() : end + 1;
    std::string_view line(screen.data() + start, end - start);
    start = end;
    std::optional<textio::stops::StopLine> stop = textio::stops::ParseStopLine(line);
    if (!stop) continue;
    std::optional<textio::stops::StopStep> step = textio::stops::FindStopStep(stop->site);
    std::string program = step ? std::string(step->module->program) : "a program";
    std::string what = program + " stopped with " + StopText({stop->error, stop->site});
    std::vector<TaskOutcome*> unread;
    for (TaskOutcome& o : c.tasks) {
      if (o.state == TaskState::kMissing || o.state == TaskState::kIncomplete) unread.push_back(&o);
    }
    if (program == "checker" && unread.size() == 1) {
      unread[0]->reason +=
          "; the screen shows its checker stopped with " + StopText({stop->error, stop->site});
    } else {
      notes.push_back("the screen shows " + what);
    }
  }
  return notes;
}

std::string OwnName(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::string name = fs::path(d).filename().string();
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = fs::absolute(d, ec).lexically_normal().filename().string();
    if (name.empty()) name = fs::absolute(d, ec).lexically_normal().parent_path().filename();
  }
  return name;
}

}  // namespace

std::string CompileNote(const CompileRecord& r) {
  if (r.status == CompileStatus::kOk) return "";
  std::string note = CompileStatusCode(r.status);
  if (!r.message.empty()) note += ": " + DisplayName(r.message);
  return note;
}

std::string LogExcerpt(const CompileRecord& r) {
  std::string out;
  std::size_t at = 0;
  const std::string_view log = r.log;
  while (at < log.size()) {
    std::size_t nl = log.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? log.size() : nl;
    const std::string line = DisplayName(log.substr(at, end - at));
    if (out.size() + line.size() + 1 > kLogExcerptBytes) break;
    out += line;
    if (nl != std::string_view::npos) out += '\n';
    at = end + 1;
  }
  if (at < log.size() || r.logCut) {
    const std::size_t shown = std::min(at, log.size());
    out += "[" + std::to_string(r.log.size() - shown) + " more bytes of the log in the record" +
           (r.logCut ? ", the rest dropped at the compiler's limit" : "") + "]\n";
  }
  return out;
}

std::string_view TaskStateName(TaskState state) {
  switch (state) {
    case TaskState::kGraded:
      return "graded";
    case TaskState::kMissing:
      return "missing";
    case TaskState::kIncomplete:
      return "incomplete";
    case TaskState::kStopped:
      return "stopped";
  }
  return "?";
}

std::string TimeText(int32_t ticks) {
  if (ticks < 0) return {};
  // Few distinct times recur across a contest, and each costs an exact
  // division: each is worked out once.
  static std::unordered_map<int32_t, std::string> known;
  auto [it, added] = known.try_emplace(ticks);
  if (added) it->second = textio::FormatReal(textio::TicksToSeconds(ticks), 2);
  return it->second;
}

bool LoadStandingsContest(const std::string& given, const std::string& contestDir, Standings& st,
                          std::string& error) {
  st.contest.given = given;
  textio::SetStopHook(ThrowStop);
  textio::SetEndHook(ThrowEnd);
  std::error_code ec;
  std::string dir = fs::absolute(contestDir, ec).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (ec || dir.empty()) {
    error = "cannot find the contest directory " + DisplayName(contestDir);
    return false;
  }
  st.contest.dir = dir;
  constexpr std::string_view kContestFile = "/verseny.dat";
  if (dir.size() + kContestFile.size() > 255) {
    error = "the contest directory's path is longer than summary can take (" +
            std::to_string(255 - kContestFile.size()) + " bytes): " + DisplayName(dir);
    return false;
  }
  summary::SummaryState& s = State();
  s.contestDir = textio::String255(dir + "/");
  try {
    summary::LoadContestFile(s);
  } catch (const SummaryStop& stop) {
    CloseQuietly(s.input);
    std::string shown = DisplayName(given);
    error = "summary stops on " + shown + "/verseny.dat with " + StopText(stop) +
            (stop.site.step == 1 ? ": is " + shown + " the contest directory?" : "");
    return false;
  }
  st.contest.maxTotal = s.maxTotal;
  for (std::size_t i = 0; i < s.taskCount; ++i) {
    StandingsTask t;
    t.name = std::string(s.taskName[i].sv());
    t.shown = DecodeReportLine(t.name, st.fallback);
    t.timeLimit = Real6Value(s.timeLimit[i]);
    t.tests = s.testCount[i];
    t.criteria = s.criterionCount[i];
    t.max = s.taskMax[i];
    for (std::size_t j = 0; j < static_cast<std::size_t>(t.tests); ++j) {
      for (std::size_t k = 0; k < static_cast<std::size_t>(t.criteria); ++k) {
        t.points.push_back(s.points[i][j][k]);
      }
    }
    st.contest.tasks.push_back(std::move(t));
  }
  // The criteria's names from the task settings; settings that cannot be
  // graded are refused here as by every tool.
  std::vector<settings::ContestTask> named;
  for (const StandingsTask& t : st.contest.tasks)
    named.push_back({t.name, static_cast<int16_t>(t.criteria)});
  settings::ReadResult read = settings::ReadSettings(dir, named);
  if (const auto* bad = std::get_if<settings::SettingsError>(&read)) {
    error = bad->Text();
    return false;
  }
  const auto& all = std::get<settings::ContestSettings>(read);
  // Shown as names are: odd bytes and controls as \xNN, so every format
  // stays valid UTF-8 whatever the file holds.
  for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
    for (const std::string& name : all.tasks[i].criteria)
      st.contest.tasks[i].criterionNames.push_back(DisplayName(name));
  }
  return true;
}

namespace {

// The programs' standard error of the runs that did not end well; read
// only when there is such a run.
void LoadStderrs(const StandingsTask& task, const Listing& listing, TaskOutcome& o) {
  const auto ok = [](const std::optional<RunRecord>& r) {
    return !r || r->status == StatusCode(RunStatus::kOk);
  };
  if (std::all_of(o.runs.byTest.begin(), o.runs.byTest.end(), ok)) return;
  std::optional<std::string> file = listing.Find(task.name + std::string(kStderrExtension));
  if (!file) return;
  o.stderrs = ReadStderrRecords(*file, task.tests);
  for (std::size_t j = 0; j < o.stderrs.byTest.size(); ++j) {
    if (j >= o.runs.byTest.size() || ok(o.runs.byTest[j])) o.stderrs.byTest[j].reset();
  }
}

// "POLC: no output from test 3 (RE: exit code 3), test 5 (ML)": the runs
// that did not end well, where the checker found no output, as the text's
// and the page's note; nullopt when there are none.
std::optional<std::string> NoOutputNote(const Standings& st, const StandingsTask& task,
                                        const TaskOutcome& o) {
  std::string note;
  for (int j = 0; j < task.tests; ++j) {
    std::optional<std::string> reason = NoOutputReasonOf(st, task, o, j);
    if (!reason || o.runs.byTest[static_cast<std::size_t>(j)]->status == StatusCode(RunStatus::kOk))
      continue;
    note += note.empty() ? DisplayName(task.name) + ": no output from " : ", ";
    note += "test " + std::to_string(j + 1) + " (" + DisplayName(*reason) + ")";
  }
  if (note.empty()) return std::nullopt;
  return note;
}

}  // namespace

std::optional<std::string> NoOutputReasonOf(const Standings& st, const StandingsTask& task,
                                            const TaskOutcome& o, int test) {
  const std::size_t j = static_cast<std::size_t>(test);
  if ((o.state != TaskState::kGraded && o.state != TaskState::kIncomplete) ||
      j >= o.runs.byTest.size() || !o.runs.byTest[j] || task.criteria < 1)
    return std::nullopt;
  // The checker stores its message under the first criterion.
  const std::size_t place = j * static_cast<std::size_t>(task.criteria);
  if (place >= o.message.size() || st.messages[o.message[place]].bytes != harness::kNoOutputMessage)
    return std::nullopt;
  return NoOutputReason(*o.runs.byTest[j]);
}

void LoadContestant(const std::string& given, const std::string& dir, Standings& st) {
  Contestant c;
  c.dir = given;
  c.name = OwnName(dir);
  c.shown = DisplayName(c.name);
  std::error_code ec;
  std::string abs = fs::absolute(dir, ec).string();
  if (ec || chdir(abs.c_str()) != 0) {
    std::string why = std::strerror(errno);
    for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
      TaskOutcome o;
      o.reason = "not read";
      c.tasks.push_back(std::move(o));
    }
    c.problems.push_back("the directory cannot be entered: " + why);
    st.contestants.push_back(std::move(c));
    return;
  }
  Listing listing;
  listing.read = listing.names.Read(".");
  for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
    c.tasks.push_back(LoadTask(st, i, listing));
  }
  std::vector<std::string> screenNotes = ReadScreen(st, c);
  bool whole = true;
  bool read = true;
  for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
    TaskOutcome& o = c.tasks[i];
    const StandingsTask& task = st.contest.tasks[i];
    // The runner names its record by the name line; a name that leaves the
    // directory has no record.
    if (task.name.find_first_of(std::string_view("/\0", 2)) == std::string::npos) {
      if (std::optional<std::string> run = listing.Find(task.name + ".run")) {
        o.runs = ReadRunRecords(*run, task.tests);
      }
      LoadStderrs(task, listing, o);
    }
    if (task.name.find_first_of(std::string_view("/\0", 2)) == std::string::npos) {
      if (std::optional<std::string> file =
              listing.Find(task.name + std::string(kCompileRecordExtension))) {
        bool present = false;
        std::string error;
        o.compile = ReadCompileRecord(*file, present, error);
        if (!o.compile && present)
          c.problems.push_back(DisplayName(task.name) + std::string(kCompileRecordExtension) +
                               ": " + error);
        if (o.compile && o.compile->status != CompileStatus::kOk)
          c.problems.push_back(DisplayName(task.name) + ": not built, " + CompileNote(*o.compile));
      }
    }
    if (std::optional<std::string> note = NoOutputNote(st, task, o)) c.problems.push_back(*note);
    if (o.state != TaskState::kGraded) whole = false;
    if (o.state == TaskState::kMissing || o.state == TaskState::kStopped) read = false;
    if (!o.reason.empty()) c.problems.push_back(o.reason);
    for (const std::string& p : o.runs.problems) {
      c.problems.push_back(DisplayName(task.name) + ".run: " + p);
    }
  }
  c.problems.insert(c.problems.end(), screenNotes.begin(), screenNotes.end());
  if (read) {
    try {
      uint16_t total = 0;
      for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
        total = summary::AddTaskScore(State(), total, static_cast<uint32_t>(i + 1));
      }
      c.total = total;
    } catch (const SummaryStop& stop) {
      c.problems.push_back("summary stops summing the total: " + StopText(stop));
      whole = false;
    }
  }
  CheckReport(st, c, listing);
  c.rankable = whole && !c.mismatch && c.total.has_value();
  st.contestants.push_back(std::move(c));
}

void RankContestants(Standings& st) {
  std::vector<RankEntry> entries;
  entries.reserve(st.contestants.size());
  for (const Contestant& c : st.contestants) {
    entries.push_back({c.name, c.rankable ? c.total : std::nullopt});
  }
  std::vector<Contestant> ordered;
  ordered.reserve(st.contestants.size());
  for (const Ranked& r : RankEntries(entries, st.names)) {
    ordered.push_back(std::move(st.contestants[r.entry]));
    ordered.back().rank = r.rank;
    ordered.back().byName = r.byName;
  }
  st.contestants = std::move(ordered);
}

}  // namespace tools
