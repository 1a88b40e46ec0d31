// The standings' formats: a text table, CSV, a detail CSV, JSON and an HTML
// page, every text in UTF-8.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "checks/placement/messages.h"
#include "common/json.h"
#include "harness/test_preparation.h"
#include "standings/standings.h"

namespace tools {

namespace {

// The page's own words, one table per language; the text, the CSV and the
// JSON speak English (the words' first table).
struct Words {
  std::string_view lang;  // the page's lang attribute
  std::string_view standings;
  std::string_view rank;
  std::string_view contestant;
  std::string_view total;
  std::string_view max;
  std::string_view note;
  std::string_view test;
  // Either half may be empty, since the number leads in one language and follows in the other.
  std::string_view criterionBefore;  // the criterion's number between these
  std::string_view criterionAfter;
  std::string_view time;
  std::string_view run;
  std::string_view noRank;
  std::string_view full;
  std::string_view partial;
  std::string_view none;
  std::string_view notGraded;
  std::string_view guessed;
  std::string_view missing;
  std::string_view stopped;
  std::string_view tieRule;  // then the collation's locale, or byteOrder
  // Joined straight to the locale's name, so it brings its own leading space.
  std::string_view collation;
  std::string_view byteOrder;
  // What each run status means, in RunStatus's order: OK RE SG TO ML OL XX.
  std::array<std::string_view, 7> runs;
  std::string_view stderrRow;  // the program's standard error, and its size
  std::string_view bytes;
  std::string_view notBuilt;  // before a compile record's status and message
};

// The values are matched to the members by position alone, and nearly all are of one type: two
// swapped lines still compile and put the wrong word on the page. A new member needs its value at
// the same place in both tables.
constexpr Words kEnglish = {"en",
                            "Standings",
                            "Rank",
                            "Contestant",
                            "Total",
                            "Max",
                            "Note",
                            "Test",
                            "Criterion ",
                            "",
                            "Time (s)",
                            "Run",
                            "no rank",
                            "full",
                            "partial",
                            "none",
                            "not graded",
                            "decoded by guess",
                            "missing",
                            "stopped",
                            "Equal totals share a rank; among them the order is by name, in ",
                            " collation",
                            "byte order",
                            {"ran to its end", "runtime error", "ended by a signal", "time limit",
                             "memory limit", "output limit", "not run: the runner's own fault"},
                            "Standard error",
                            "bytes",
                            "Not built from its source:"};

// Same order as the English table. The run meanings must keep to RunStatus's order as well, since
// RunCell indexes them by status.
constexpr Words kHungarian = {
    "hu",
    "Eredmények",
    "Helyezés",
    "Versenyző",
    "Összesen",
    "Max.",
    "Megjegyzés",
    "Teszteset",
    "",
    ". szempont",
    "Idő (mp)",
    "Futás",
    "nincs helyezés",
    "teljes",
    "részleges",
    "nincs pont",
    "nincs értékelve",
    "kódlapja találgatott",
    "hiányzik",
    "leállt",
    "Az azonos összpontszámúak helyezése azonos; köztük a sorrend névsor, ",
    " rendezés szerint",
    "bájtsorrend szerint",
    {"végigfutott", "futási hiba", "jelzés állította le", "időtúllépés", "memóriakorlát",
     "kimeneti korlát", "nem futott: a futtató saját hibája"},
    "Hibakimenet",
    "bájt",
    "Nem fordult le a forrásából:"};

const Words& WordsOf(PageLanguage language) {
  // Any value other than kEnglish gets the Hungarian words.
  return language == PageLanguage::kEnglish ? kEnglish : kHungarian;
}

// A criterion's name (from 1): the task settings' name for it when they
// give one, else numbered in the words' language. The one place every
// format takes it from.
std::string CriterionName(const Words& w, const StandingsTask& t, int criterion) {
  // Criteria count from 1 here and from 0 in the vector. The settings may name fewer criteria than
  // the task has; those past the end are numbered.
  const std::size_t k = static_cast<std::size_t>(criterion - 1);
  if (k < t.criterionNames.size()) return t.criterionNames[k];
  // Criterion 2 becomes "Criterion 2" in English and "2. szempont" in Hungarian.
  return std::string(w.criterionBefore) + std::to_string(criterion) + std::string(w.criterionAfter);
}

// "..., in Hungarian collation." / "..., in byte order."
std::string TieRule(const Standings& st, const Words& w) {
  std::string rule(w.tieRule);
  // An empty locale is how NameOrder tells that it compares bytes.
  if (st.names.Locale().empty()) {
    rule += w.byteOrder;
  } else {
    // The locale is named in the page's language, not its own: "hu" reads "Hungarian" on an
    // English page and "magyar" on a Hungarian one.
    rule += st.names.LocaleName(std::string(w.lang));
    rule += w.collation;
  }
  return rule + ".";
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string s;
  for (const std::string& p : parts) {
    // The separator waits until there is text before it, so empty parts at the front leave no
    // trace.
    if (!s.empty()) s += sep;
    s += p;
  }
  return s;
}

// What a contestant's row shows for a task.
std::string TaskCell(const TaskOutcome& o, const Words& w) {
  switch (o.state) {
    case TaskState::kGraded:
      return std::to_string(o.score);
    case TaskState::kIncomplete:
      // The mark sets an incomplete score apart from a graded one: 35 reads "35?". The CSV and the
      // JSON give the bare number, with the state in a column or field of its own where they have
      // one.
      return std::to_string(o.score) + "?";
    case TaskState::kMissing:
      return std::string(w.missing);
    case TaskState::kStopped:
      return std::string(w.stopped);
  }
  // Reached only by a value outside the four states; the switch has no default, so a compiler can
  // warn of a state added later.
  return "?";
}

// Rank 0 means no rank.
std::string RankCell(const Contestant& c) { return c.rank > 0 ? std::to_string(c.rank) : "-"; }

// Tests that a total is there, not its value, so a total of 0 reads "0" and only a missing one
// reads "-".
std::string TotalCell(const Contestant& c) { return c.total ? std::to_string(*c.total) : "-"; }

// Tests count from 1 here, unlike in RunOf and StderrOf. A test beyond the known suffixes gets '?'
// instead of a read past the end.
char Suffix(int test) {
  return test >= 1 && static_cast<std::size_t>(test) <= harness::kTestSuffixes.size()
             ? harness::kTestSuffixes[static_cast<std::size_t>(test - 1)]
             : '?';
}

// Code points, for lining up columns of UTF-8.
std::size_t Width(std::string_view s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have 10 as their top bits and are skipped, so a two-byte letter such
  // as "é" counts once. A combining accent counts as a column of its own.
  for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// `right` aligns the text to the right, with the spaces before it. Text wider than `width` goes in
// whole; the comparison keeps the unsigned subtraction from wrapping to a huge count.
void Pad(std::string& out, std::string_view s, std::size_t width, bool right) {
  std::size_t w = Width(s);
  if (right) out.append(width > w ? width - w : 0, ' ');
  out += s;
  if (!right) out.append(width > w ? width - w : 0, ' ');
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes
// doubled.
void CsvField(std::string& out, std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    // A quote is written twice: a"b comes out as "a""b". The other characters that call for
    // quoting stay as they are inside the quotes.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void CsvRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    CsvField(out, fields[i]);
  }
  // CRLF ends the last row too.
  out += "\r\n";
}

// Copies the stretch before each special character in one piece, then writes that character's
// entity. "a<b" appends "a", then "&lt;", then "b". Both kinds of quote are escaped, so the result
// also fits inside an attribute value.
void Html(std::string& out, std::string_view s) {
  for (std::size_t plain; !s.empty(); s.remove_prefix(1)) {
    // With no special character left the search gives npos, which min turns into the rest of the
    // text.
    plain = std::min(s.find_first_of("&<>\"'"), s.size());
    out.append(s.substr(0, plain));
    s.remove_prefix(plain);
    // Leaves before front() and before the loop's own remove_prefix(1), both of which need a
    // character to be there.
    if (s.empty()) break;
    char c = s.front();
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

// The form for use inside an expression; Html appends to the page without a temporary string.
std::string HtmlText(std::string_view s) {
  std::string out;
  Html(out, s);
  return out;
}

// A criterion's verdict, in words and a sign, so that it does not rest on
// colour alone.
struct Verdict {
  std::string_view cls;
  std::string_view sign;
  std::string_view word;
};

constexpr std::string_view kCheck = "\xE2\x9C\x93";
constexpr std::string_view kCross = "\xE2\x9C\x97";

// A criterion worth 0 points is never met, though 0 earned equals 0 points.
bool Met(int earned, int points) { return points != 0 && earned == points; }

Verdict VerdictOf(int earned, int points, const Words& w) {
  // For a criterion of 5 points, 5 is full, 0 is none and 2 is partial. The order matters little
  // for those, but a criterion worth 0 with 0 earned falls through to none.
  if (Met(earned, points)) return {"full", kCheck, w.full};
  if (earned == 0) return {"none", kCross, w.none};
  return {"part", "\xC2\xBD", w.partial};  // one half
}

// None of these helpers writes a comma between fields; the caller puts it there.
void JsonKey(std::string& out, std::string_view key) {
  AppendJsonString(out, key);
  out += ':';
}

void JsonStringField(std::string& out, std::string_view key, std::string_view value) {
  JsonKey(out, key);
  AppendJsonString(out, value);
}

void JsonIntField(std::string& out, std::string_view key, long long value) {
  JsonKey(out, key);
  out += std::to_string(value);
}

void JsonBoolField(std::string& out, std::string_view key, bool value) {
  JsonKey(out, key);
  out += value ? "true" : "false";
}

void JsonStrings(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, items[i]);
  }
  out += ']';
}

std::string Number(double v) {
  char buf[32];
  // Ten significant digits without trailing zeros: 0.5 stays "0.5" and 2.0 becomes "2". The buffer
  // has room for the sign, the point and an exponent.
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

void JsonRun(std::string& out, const std::optional<RunRecord>& run) {
  if (!run) {
    out += "null";
    return;
  }
  out += '{';
  // A field the record lacks is left out, so the comma depends on what has been written and not on
  // the loop's position.
  bool first = true;
  for (std::string_view field : kRunFields) {
    const JsonValue* v = run->Field(field);
    if (v == nullptr) continue;
    if (!first) out += ',';
    first = false;
    JsonKey(out, field);
    out += JsonText(*v);
  }
  out += '}';
}

const std::optional<RunRecord>& RunOf(const TaskOutcome& o, int test) {
  // The result is a reference, so an empty record that outlives the call is needed for a test past
  // the end. `test` counts from 0. A test within range may still have no record, and callers
  // handle both cases alike.
  static const std::optional<RunRecord> none;
  std::size_t j = static_cast<std::size_t>(test);
  return j < o.runs.byTest.size() ? o.runs.byTest[j] : none;
}

// The condition for reading an outcome's score, ticks, earned points and message ids. Every writer
// asks it before indexing those arrays and shows a blank, a dash or null otherwise.
bool HasPlaces(const TaskOutcome& o) {
  return o.state == TaskState::kGraded || o.state == TaskState::kIncomplete;
}

// The standard error kept of a run that did not end well, when it wrote any.
const StderrLine* StderrOf(const TaskOutcome& o, int test) {
  const std::size_t j = static_cast<std::size_t>(test);
  if (j >= o.stderrs.byTest.size() || !o.stderrs.byTest[j] || o.stderrs.byTest[j]->bytes == 0)
    return nullptr;
  return &*o.stderrs.byTest[j];
}

// Standard error in UTF-8: its lines kept, each shown as a name is (odd
// bytes and control characters as \xNN); at most `max` bytes of it, and
// "..." where it was cut or the runner kept no more.
std::string StderrShown(const StderrLine& e, std::size_t max) {
  std::string_view text = e.text;
  // Taken before the text is shortened. With 200 bytes kept of 5000 written, the dots appear even
  // when `max` is 300, since the runner had already dropped the rest.
  const bool cut = text.size() > max || e.bytes > static_cast<int64_t>(text.size());
  text = text.substr(0, std::min(max, text.size()));
  std::string out;
  // Goes line by line because DisplayName would escape the line breaks as well. "ab\ncd" gives the
  // stretches 0 to 2 and 3 to 5. The <= lets a final line break bring an empty last line, so the
  // break is kept.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t nl = std::min(text.find('\n', at), text.size());
    if (at > 0) out += '\n';
    // The limit counts bytes before escaping, so the result can be longer than `max`.
    out += DisplayName(text.substr(at, nl - at));
    at = nl + 1;
  }
  return cut ? out + "..." : out;
}

// The JSON's and the detail CSV's excerpt of standard error.
constexpr std::size_t kStderrExcerptBytes = 300;

}  // namespace

// Collects every row before writing, since a column's width is known only when its widest cell is.
// The table is therefore held in memory whole, without a Spill along the way.
void WriteStandingsText(const Standings& st, Sink& sink) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head = {"Rank", "Contestant"};
  for (const StandingsTask& t : st.contest.tasks) head.push_back(t.shown.utf8);
  head.push_back("Total");
  head.push_back("Max");
  rows.push_back(head);
  for (const Contestant& c : st.contestants) {
    std::vector<std::string> row = {RankCell(c), c.shown};
    // A contestant's outcomes stand in the order of the contest's tasks, one for each; the columns
    // of every format rest on this.
    for (const TaskOutcome& o : c.tasks) row.push_back(TaskCell(o, kEnglish));
    row.push_back(TotalCell(c));
    row.push_back(std::to_string(st.contest.maxTotal));
    rows.push_back(row);
  }
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& row : rows) {
    // The widths are sized by the heading, so no row may have more cells than it has.
    for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], Width(row[i]));
  }
  std::string& out = sink.text();
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += "  ";
      // Column 1, the names, is aligned left and the others right. The padding this leaves at a
      // line's end is stripped below.
      Pad(line, row[i], width[i], i != 1);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "\n";
  out += TieRule(st, kEnglish) + "\n";
  // The criteria by name, where the task settings name them; else the
  // table says nothing of criteria, as before.
  bool named = false;
  for (const StandingsTask& t : st.contest.tasks) {
    if (t.criterionNames.empty()) continue;
    // The heading waits for the first task that has names, so a contest without any gets no empty
    // section.
    if (!named) out += "\nCriteria:\n";
    named = true;
    out += "  " + t.shown.utf8 + ":";
    // Runs over all the task's criteria, so one the settings leave unnamed is still listed, by its
    // number.
    for (int k = 1; k <= t.criteria; ++k)
      out += (k > 1 ? ", " : " ") + std::to_string(k) + " " + CriterionName(kEnglish, t, k);
    out += "\n";
  }
  bool heading = false;
  for (const Contestant& c : st.contestants) {
    if (c.problems.empty()) continue;
    // Written once, before the first contestant with a problem.
    if (!heading) out += "\nNotes:\n";
    heading = true;
    for (const std::string& p : c.problems) out += "  " + c.shown + ": " + p + "\n";
  }
}

// Values that do not exist are empty fields here, not the text table's dashes, so the number
// columns hold only numbers.
void WriteStandingsCsv(const Standings& st, Sink& sink) {
  std::string& out = sink.text();
  std::vector<std::string> head = {"rank", "contestant"};
  for (const StandingsTask& t : st.contest.tasks) head.push_back(t.shown.utf8);
  for (std::string_view h : {"total", "max", "note"}) head.emplace_back(h);
  CsvRow(out, head);
  for (const Contestant& c : st.contestants) {
    std::vector<std::string> row = {c.rank > 0 ? std::to_string(c.rank) : "", c.shown};
    for (const TaskOutcome& o : c.tasks) row.push_back(HasPlaces(o) ? std::to_string(o.score) : "");
    row.push_back(c.total ? std::to_string(*c.total) : "");
    row.push_back(std::to_string(st.contest.maxTotal));
    // A contestant's problems share one field, which keeps each contestant to one row.
    row.push_back(Join(c.problems, "; "));
    CsvRow(out, row);
  }
}

// Writes one row for each contestant, task, test and criterion. What stays the same over many rows
// is formatted once, outside the inner loops: the name per contestant, the start of the row per
// task, the run's fields per test. A task without tests or criteria gives no row.
void WriteStandingsDetailCsv(const Standings& st, Sink& sink) {
  std::string& out = sink.text();
  CsvRow(out, {"contestant", "task", "task_state", "test", "suffix", "criterion", "points",
               "earned", "message", "message_guessed", "seconds", "run_status", "run_reason",
               "stderr", "compile_status", "compile_log", "criterion_name"});
  // A row per test case and criterion: written field by field, since a large
  // contest has millions of them.
  auto field = [&out](std::string_view s) {
    // Adds the comma after the field, so the row's last columns are written without it and bring
    // their commas themselves.
    CsvField(out, s);
    out += ',';
  };
  for (const Contestant& c : st.contestants) {
    // Empties a full buffer between contestants, so memory grows with one contestant's rows and
    // not with the whole contest.
    sink.Spill();
    std::string name;
    CsvField(name, c.shown);
    for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
      const StandingsTask& t = st.contest.tasks[i];
      const TaskOutcome& o = c.tasks[i];
      // Becomes "name,task,state," and opens every row of the task. The state goes in without
      // CsvField, so its words must need no quoting.
      std::string task = name + ',';
      CsvField(task, t.shown.utf8);
      task += ',';
      task += TaskStateName(o.state);
      task += ',';
      // The task's compile status on each of its rows, the log on its first.
      const std::string compileStatus = o.compile ? CompileStatusCode(o.compile->status) : "";
      // Not const, since it is emptied once its row is written.
      std::string compileLog = o.compile ? LogExcerpt(*o.compile) : "";
      for (int j = 0; j < t.tests; ++j) {
        const std::optional<RunRecord>& run = RunOf(o, j);
        // Ticks are kept per test, so they are indexed by j; points, earned and messages are kept
        // per criterion and use `place`.
        std::string time = HasPlaces(o) ? TimeText(o.ticks[static_cast<std::size_t>(j)]) : "";
        // Holds run_reason and stderr with the comma before each. It starts with one because
        // run_status is written without any after it.
        std::string runTail = ",";
        CsvField(runTail, DisplayName(NoOutputReasonOf(st, t, o, j).value_or("")));
        runTail += ',';
        if (const StderrLine* e = StderrOf(o, j))
          CsvField(runTail, StderrShown(*e, kStderrExcerptBytes));
        for (int k = 0; k < t.criteria; ++k) {
          // The criteria of a test lie side by side: with 3 criteria, the third test's second
          // criterion is at 2 * 3 + 1 = 7. The other writers and Notes count the same way.
          std::size_t place = static_cast<std::size_t>(j * t.criteria + k);
          out += task;
          field(std::to_string(j + 1));
          field(std::string(1, Suffix(j + 1)));
          field(std::to_string(k + 1));
          field(std::to_string(t.points[place]));
          if (HasPlaces(o)) {
            const StandingsMessage& m = st.messages[o.message[place]];
            field(std::to_string(o.earned[place]));
            field(m.shown.utf8);
            field(m.shown.guessed ? "yes" : "no");
            field(time);
          } else {
            // Four empty fields for earned, message, message_guessed and seconds. Their number
            // must match the branch above, or the later columns shift.
            out += ",,,,";
          }
          CsvField(out, run ? run->status : "");
          out += runTail;
          out += ',';
          CsvField(out, compileStatus);
          out += ',';
          CsvField(out, compileLog);
          // From the second row on the log's field is empty, so a long log is not repeated for
          // every test and criterion.
          compileLog.clear();
          out += ',';
          CsvField(out, CriterionName(kEnglish, t, k + 1));
          out += "\r\n";
        }
      }
    }
  }
}

// Writes the JSON piece by piece into the sink and builds no tree, so a large contest can be
// spilled as it goes. Each list puts its comma before every element but the first. Values that do
// not exist are mostly written as null, so that readers find the same keys.
void WriteStandingsJson(const Standings& st, Sink& sink) {
  std::string& out = sink.text();
  out += '{';
  // Readers go by this number, so it belongs with the set of keys and their meaning below.
  JsonIntField(out, "format_version", kStandingsFormatVersion);
  out += ',';
  JsonStringField(out, "fallback_code_page", CodePageName(st.fallback));
  out += ',';
  JsonStringField(out, "order", TieRule(st, kEnglish));
  out += ",\"contest\":{";
  JsonStringField(out, "title", st.title);
  out += ',';
  JsonStringField(out, "directory", DisplayName(LastName(st.contest.dir)));
  out += ',';
  JsonIntField(out, "max_total", st.contest.maxTotal);
  out += ",\"tasks\":[";
  for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
    const StandingsTask& t = st.contest.tasks[i];
    if (i > 0) out += ',';
    out += '{';
    JsonStringField(out, "name", t.shown.utf8);
    out += ',';
    JsonBoolField(out, "name_guessed", t.shown.guessed);
    out += ",\"time_limit_s\":" + Number(t.timeLimit) + ',';
    JsonIntField(out, "tests", t.tests);
    out += ',';
    JsonIntField(out, "criteria", t.criteria);
    out += ',';
    std::vector<std::string> names;
    // One name for each criterion, numbered where the settings give none, so the list's length
    // equals "criteria".
    for (int k = 1; k <= t.criteria; ++k) names.push_back(CriterionName(kEnglish, t, k));
    JsonKey(out, "criterion_names");
    JsonStrings(out, names);
    out += ',';
    JsonIntField(out, "max", t.max);
    out += ",\"points\":[";
    for (int j = 0; j < t.tests; ++j) {
      if (j > 0) out += ',';
      // The flat points become one inner list per test: 5, 5, 10, 10 with 2 criteria is written
      // [[5,5],[10,10]].
      out += '[';
      for (int k = 0; k < t.criteria; ++k) {
        if (k > 0) out += ',';
        out += std::to_string(t.points[static_cast<std::size_t>(j * t.criteria + k)]);
      }
      out += ']';
    }
    out += "]}";
  }
  out += "]},\"contestants\":[";
  for (std::size_t ci = 0; ci < st.contestants.size(); ++ci) {
    // Spilling may cut the text anywhere between contestants; the pieces join up in the output.
    sink.Spill();
    const Contestant& c = st.contestants[ci];
    if (ci > 0) out += ',';
    // The line breaks put each contestant, and below each of its tasks, on a line of its own.
    out += "\n{";
    JsonKey(out, "rank");
    out += c.rank > 0 ? std::to_string(c.rank) : "null";
    out += ',';
    JsonStringField(out, "name", c.shown);
    out += ',';
    // True when the shown name differs from the stored bytes, so a reader knows not to take "name"
    // for them.
    JsonBoolField(out, "name_escaped", c.shown != c.name);
    out += ',';
    JsonKey(out, "total");
    out += c.total ? std::to_string(*c.total) : "null";
    out += ',';
    JsonKey(out, "report_total");
    out += c.reportTotal ? std::to_string(*c.reportTotal) : "null";
    out += ',';
    JsonBoolField(out, "has_report", c.hasReport);
    out += ',';
    JsonBoolField(out, "mismatch", c.mismatch);
    out += ",\"problems\":";
    JsonStrings(out, c.problems);
    out += ",\"tasks\":[";
    for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
      const StandingsTask& t = st.contest.tasks[i];
      const TaskOutcome& o = c.tasks[i];
      if (i > 0) out += ',';
      out += "\n {";
      JsonStringField(out, "name", t.shown.utf8);
      out += ',';
      JsonStringField(out, "state", TaskStateName(o.state));
      out += ',';
      JsonKey(out, "score");
      out += HasPlaces(o) ? std::to_string(o.score) : "null";
      out += ',';
      JsonStringField(out, "reason", o.reason);
      out += ',';
      JsonBoolField(out, "run_record", o.runs.present);
      // Without a compile record the key is left out, not written as null.
      if (o.compile) {
        const CompileRecord& r = *o.compile;
        out += ",\"compile\":{";
        JsonStringField(out, "status", CompileStatusCode(r.status));
        out += ',';
        JsonStringField(out, "language", DisplayName(r.language));
        out += ',';
        JsonStringField(out, "source", DisplayName(r.source));
        out += ',';
        JsonStringField(out, "message", DisplayName(r.message));
        out += ',';
        JsonStringField(out, "log", LogExcerpt(r));
        out += '}';
      }
      out += ",\"tests\":[";
      for (int j = 0; j < t.tests; ++j) {
        if (j > 0) out += ',';
        out += '{';
        JsonIntField(out, "test", j + 1);
        out += ',';
        JsonStringField(out, "suffix", std::string(1, Suffix(j + 1)));
        out += ',';
        JsonKey(out, "ticks");
        // Stays empty when there are no places or TimeText gives nothing, and then becomes null.
        // Otherwise the text goes in without quotes, so it has to read as a JSON number.
        std::string seconds;
        if (HasPlaces(o)) {
          int32_t ticks = o.ticks[static_cast<std::size_t>(j)];
          out += std::to_string(ticks);
          seconds = TimeText(ticks);
        } else {
          out += "null";
        }
        out += ",\"seconds\":" + (seconds.empty() ? std::string("null") : seconds);
        out += ",\"run\":";
        JsonRun(out, RunOf(o, j));
        out += ",\"run_reason\":";
        if (std::optional<std::string> reason = NoOutputReasonOf(st, t, o, j)) {
          AppendJsonString(out, DisplayName(*reason));
        } else {
          out += "null";
        }
        out += ",\"stderr\":";
        if (const StderrLine* e = StderrOf(o, j)) {
          out += '{';
          JsonIntField(out, "bytes", e->bytes);
          out += ',';
          // The excerpt may be shorter than what was written; "bytes" gives the full size.
          JsonStringField(out, "excerpt", StderrShown(*e, kStderrExcerptBytes));
          out += '}';
        } else {
          out += "null";
        }
        out += ",\"criteria\":[";
        for (int k = 0; k < t.criteria; ++k) {
          std::size_t place = static_cast<std::size_t>(j * t.criteria + k);
          if (k > 0) out += ',';
          out += '{';
          JsonIntField(out, "criterion", k + 1);
          out += ',';
          JsonIntField(out, "points", t.points[place]);
          if (HasPlaces(o)) {
            const StandingsMessage& m = st.messages[o.message[place]];
            out += ',';
            JsonIntField(out, "earned", o.earned[place]);
            out += ',';
            JsonStringField(out, "message", m.shown.utf8);
            out += ',';
            JsonBoolField(out, "message_guessed", m.shown.guessed);
          } else {
            // Placeholders for the same three keys, so each criterion has the same set whether or
            // not it was graded.
            out += ",\"earned\":null,\"message\":null,\"message_guessed\":false";
          }
          out += '}';
        }
        out += "]}";
      }
      out += "]}";
    }
    out += "]}";
  }
  out += "\n]}\n";
}

namespace {

// Narrow screens: the wide tables scroll in their own box, the standings'
// names stay in view.
constexpr std::string_view kStyle = R"(
body{font-family:sans-serif;margin:1.5em;color:#111;background:#fff}
table{border-collapse:collapse}
.wide{overflow-x:auto;max-width:100%;margin:.5em 0 1.5em}
th,td{border:1px solid #999;padding:.2em .5em;text-align:left;vertical-align:top}
td.n,th.n{text-align:right}
th{white-space:nowrap}th[data-sort]{cursor:pointer}
#standings th:nth-child(2),#standings td:nth-child(2){position:sticky;left:0;background:#fff}
.grid th:first-child{position:sticky;left:0;background:#fff}
.unranked{color:#555;font-style:italic}
.full{background:#d8f0d8}.part{background:#fbeec1}.none{background:#f6d3d3}.gone{background:#e6e6e6}
.sign{font-weight:bold;margin-right:.3em}
.msg{display:block;font-size:.8em;max-width:9em}
.grid td{min-width:3.2em}
.time,.run{font-size:.85em}
.guessed{border-bottom:1px dotted #000}
.stderr pre{font-size:.8em;max-width:40em;max-height:20em;overflow:auto;white-space:pre-wrap}
.problems li{margin:.2em 0}
details.compile{margin:.3em 0}details.compile summary{cursor:pointer;color:#a00}
details.compile pre{font-size:.8em;background:#f4f4f4;padding:.4em;overflow-x:auto;white-space:pre}
@media print{details.compile pre{white-space:pre-wrap}}
section{page-break-inside:avoid}
@media (max-width:40em){body{margin:.5em}h1{font-size:1.5em}}
@media print{body{margin:0;font-size:9pt}th[data-sort]{cursor:auto}.wide{overflow:visible}
.full,.part,.none,.gone{background:none}a{color:#000;text-decoration:none}}
)";

// Sorts the standings table by a clicked column, or by the one the address
// names (#sort=KEY or #sort=KEY:asc|desc, KEY a column's data-sort). Every
// cell's sort value is a number the page was written with (the name's is
// its place in the name order); equal values keep the table's order.
constexpr std::string_view kScript = R"(
(function(){var table=document.getElementById('standings');if(!table)return;
var body=table.tBodies[0],heads=table.tHead.rows[0].cells;
function sortBy(key,dir){var col=-1;for(var i=0;i<heads.length;i++){if(heads[i].dataset.sort===key)col=i;}
if(col<0)return;var th=heads[col],asc=dir?dir==='asc':th.dataset.first!=='desc';
var rows=Array.prototype.slice.call(body.rows);rows.sort(function(a,b){
var r=parseFloat(a.cells[col].dataset.v)-parseFloat(b.cells[col].dataset.v);
return (asc?r:-r)||(a.dataset.i-b.dataset.i);});
rows.forEach(function(r){body.appendChild(r);});
for(var j=0;j<heads.length;j++)heads[j].removeAttribute('aria-sort');
th.setAttribute('aria-sort',asc?'ascending':'descending');}
function fromAddress(){var m=/^#sort=([a-z0-9]+)(?::(asc|desc))?$/.exec(location.hash);if(m)sortBy(m[1],m[2]);}
Array.prototype.forEach.call(heads,function(th){if(!th.dataset.sort)return;
th.addEventListener('click',function(){var now=th.getAttribute('aria-sort');
var dir=now==='ascending'?'desc':now==='descending'?'asc':th.dataset.first==='desc'?'desc':'asc';
history.replaceState(null,'','#sort='+th.dataset.sort+':'+dir);sortBy(th.dataset.sort,dir);});});
window.addEventListener('hashchange',fromAddress);fromAddress();})();
)";

// `text` is what the reader sees and `sortValue` the number the script compares, so a cell such as
// "35?" still sorts as 35. Both are escaped here.
void Cell(std::string& out, std::string_view text, std::string_view sortValue, bool number) {
  out += number ? "<td class=\"n\" data-v=\"" : "<td data-v=\"";
  Html(out, sortValue);
  out += "\">";
  Html(out, text);
  out += "</td>";
}

// A sortable column's head: KEY for #sort=KEY, scores first highest.
void SortHead(std::string& out, std::string_view key, std::string_view text, bool score) {
  out += "<th class=\"n\" data-sort=\"";
  // The key goes in as it is and must match the script's [a-z0-9]+, or an address cannot name the
  // column.
  out += key;
  out += score ? "\" data-first=\"desc\">" : "\">";
  // Not escaped here, unlike in Cell: the caller hands over finished HTML.
  out += text;
  out += "</th>";
}

// Counts from the contestant's place in the standings, so the first is "c1". The table's links and
// the sections' ids both come from here and must be given the same index.
std::string Anchor(std::size_t index) { return "c" + std::to_string(index + 1); }

// A run's status by sign and colour, as a criterion's verdict: OK as met, a
// fault of the program as none, the runner's own failure as not graded.
void RunCell(std::string& out, const std::optional<RunRecord>& run, const Words& w) {
  if (!run) {
    out += "<td class=\"run\">-</td>";
    return;
  }
  // Looks the status up by its code and stops at the last entry at the latest. A code that matches
  // none of the earlier ones is thus shown as the last, while the cell still prints the record's
  // own text.
  std::size_t i = 0;
  while (i + 1 < w.runs.size() && run->status != StatusCode(static_cast<RunStatus>(i))) ++i;
  auto status = static_cast<RunStatus>(i);
  bool ok = status == RunStatus::kOk;
  bool runner = status == RunStatus::kRunnerFailure;
  out += ok       ? "<td class=\"run full\">"
         : runner ? "<td class=\"run gone\">"
                  : "<td class=\"run none\">";
  // The meaning in words sits in the title, so it shows when the pointer rests on the sign.
  out += "<span class=\"sign\" title=\"" + HtmlText(w.runs[i]) + "\">";
  out += ok ? kCheck : runner ? std::string_view("?") : kCross;
  out += "</span>" + HtmlText(run->status) + "</td>";
}

// A message that a met criterion holds beside the check's own word for it
// is a note of its test case, not the criterion's (the placement check
// records a fault of criterion 2 under criterion 1, whose point stands).
bool IsNote(const StandingsMessage& m, int earned, int points) {
  // Compares the message's bytes, not the decoded text. A message for which this is false stays in
  // its criterion's cell, so TaskGrid shows each in one place or the other.
  return Met(earned, points) && !m.bytes.empty() && m.bytes != placement::kCorrect;
}

// A test case's notes, each message once.
std::vector<uint32_t> Notes(const Standings& st, const StandingsTask& t, const TaskOutcome& o,
                            int test) {
  std::vector<uint32_t> notes;
  // Without places there are no message ids to index.
  if (!HasPlaces(o)) return notes;
  for (int k = 0; k < t.criteria; ++k) {
    std::size_t place = static_cast<std::size_t>(test * t.criteria + k);
    uint32_t id = o.message[place];
    // Equal messages are told by their id, so a note recorded under two criteria is listed once,
    // in the order of the criteria.
    if (IsNote(st.messages[id], o.earned[place], t.points[place]) &&
        std::find(notes.begin(), notes.end(), id) == notes.end()) {
      notes.push_back(id);
    }
  }
  return notes;
}

void Message(std::string& out, const StandingsMessage& m, const Words& w) {
  // A text whose code page was guessed is underlined with dots, and the title says why.
  out += m.shown.guessed ? "<span class=\"msg guessed\" title=\"" + HtmlText(w.guessed) + "\">"
                         : "<span class=\"msg\">";
  Html(out, m.shown.utf8);
  out += "</span>";
}

// Under each test case whose run did not end well, what the program wrote
// to standard error, folded; no row when there is none.
void StderrRow(std::string& out, const StandingsTask& t, const TaskOutcome& o, const Words& w) {
  bool any = false;
  // Looks through all the tests first, since the row's head must not be written when no cell would
  // hold anything.
  for (int j = 0; j < t.tests; ++j) any = any || StderrOf(o, j) != nullptr;
  if (!any) return;
  out += "<tr><th>" + HtmlText(w.stderrRow) + "</th>";
  for (int j = 0; j < t.tests; ++j) {
    // Each test gets a cell, empty or not, so the columns stay under their numbers.
    out += "<td>";
    if (const StderrLine* e = StderrOf(o, j)) {
      out += "<details class=\"stderr\"><summary>" + std::to_string(e->bytes) + " ";
      out += w.bytes;
      out += "</summary><pre>";
      // Passing the text's own size lifts the excerpt's limit: the page shows all that was kept.
      // The dots then mean that the runner kept less than was written.
      Html(out, StderrShown(*e, e->text.size()));
      out += "</pre></details>";
    }
    out += "</td>";
  }
  out += "</tr>\n";
}

// Lays out one task of one contestant with the tests as columns: a row per criterion, then the
// notes, the times, the runs and standard error. The notes, runs and standard error rows appear
// only when there is something for them. Each row must write exactly one cell per test.
void TaskGrid(std::string& out, const Standings& st, const StandingsTask& t, const TaskOutcome& o,
              const Words& w) {
  out += "<div class=\"wide\"><table class=\"grid\"><thead><tr><th>";
  out += w.test;
  out += "</th>";
  for (int j = 0; j < t.tests; ++j) out += "<th class=\"n\">" + std::to_string(j + 1) + "</th>";
  out += "</tr></thead><tbody>\n";
  std::vector<std::vector<uint32_t>> notes;
  bool anyNote = false;
  for (int j = 0; j < t.tests; ++j) {
    // Gathered before the criteria so that it is known whether a note row is needed; used only
    // below them.
    notes.push_back(Notes(st, t, o, j));
    anyNote = anyNote || !notes.back().empty();
  }
  for (int k = 0; k < t.criteria; ++k) {
    out += "<tr><th>" + HtmlText(CriterionName(w, t, k + 1)) + "</th>";
    for (int j = 0; j < t.tests; ++j) {
      std::size_t place = static_cast<std::size_t>(j * t.criteria + k);
      int points = t.points[place];
      if (!HasPlaces(o)) {
        // An ungraded task still shows what each place was worth, as "- / 5", and moves on before
        // anything of the outcome is indexed.
        out += "<td class=\"gone\"><span class=\"sign\" title=\"" + HtmlText(w.notGraded) +
               "\">?</span>- / " + std::to_string(points) + "</td>";
        continue;
      }
      Verdict v = VerdictOf(o.earned[place], points, w);
      out += "<td class=\"";
      out += v.cls;
      out += "\"><span class=\"sign\" title=\"" + HtmlText(v.word) + "\">";
      out += v.sign;
      // Earned over possible, for example "2/5".
      out += "</span>" + std::to_string(o.earned[place]) + "/" + std::to_string(points);
      const StandingsMessage& m = st.messages[o.message[place]];
      // Why the checker found no output, in place of its bare message.
      std::optional<std::string> reason = NoOutputReasonOf(st, t, o, j);
      // The reason concerns the whole test, so it stands under the first criterion alone; the
      // others keep their own messages. The checker's message moves to the title, where it can
      // still be read.
      if (reason && k == 0) {
        out += "<span class=\"msg\" title=\"" + HtmlText(m.shown.utf8) + "\">";
        Html(out, DisplayName(*reason));
        // A note is skipped here because it has its place in the note row.
        out += "</span>";
      } else if (!IsNote(m, o.earned[place], points)) {
        Message(out, m, w);
      }
      out += "</td>";
    }
    out += "</tr>\n";
  }
  if (anyNote) {
    out += "<tr><th>" + HtmlText(w.note) + "</th>";
    for (const std::vector<uint32_t>& ids : notes) {
      out += "<td>";
      for (uint32_t id : ids) Message(out, st.messages[id], w);
      out += "</td>";
    }
    out += "</tr>\n";
  }
  out += "<tr><th>" + HtmlText(w.time) + "</th>";
  for (int j = 0; j < t.tests; ++j) {
    // Ticks exist only with places; a time that comes out empty is shown as "-".
    std::string time = HasPlaces(o) ? TimeText(o.ticks[static_cast<std::size_t>(j)]) : "";
    out += "<td class=\"n time\">" + HtmlText(time.empty() ? "-" : time) + "</td>";
  }
  out += "</tr>\n";
  // Without a run record the row would hold nothing but dashes, so it is left out.
  if (o.runs.present) {
    out += "<tr><th>" + HtmlText(w.run) + "</th>";
    for (int j = 0; j < t.tests; ++j) RunCell(out, RunOf(o, j), w);
    out += "</tr>\n";
  }
  StderrRow(out, t, o, w);
  out += "</tbody></table></div>\n";
}

}  // namespace

// Writes one page that needs no other file, with its style and script inside. The sortable table
// comes first, each name linking to that contestant's section further down. Both loops go over the
// contestants in the same order, which keeps links and sections together.
void WriteStandingsHtml(const Standings& st, Sink& sink) {
  const Words& w = WordsOf(st.language);
  std::string& out = sink.text();
  out += "<!DOCTYPE html>\n<html lang=\"";
  out += w.lang;
  out += "\"><head><meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  Html(out, st.title);
  out += " \xE2\x80\x94 " + HtmlText(w.standings) + "</title>\n<style>";
  // The style, like the script at the end, goes in unescaped: entities are not decoded inside
  // these elements, and neither text may hold its own closing tag.
  out += kStyle;
  out += "</style></head><body>\n<h1>";
  Html(out, st.title);
  out += "</h1>\n<p>";
  Html(out, TieRule(st, w));
  out += "</p>\n<div class=\"wide\"><table id=\"standings\"><thead><tr>";
  SortHead(out, "rank", HtmlText(w.rank), false);
  // Written by hand because names are aligned left. Without data-first the first click sorts it
  // ascending, from the start of the name order.
  out += "<th data-sort=\"name\">" + HtmlText(w.contestant) + "</th>";
  for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
    const StandingsTask& t = st.contest.tasks[i];
    // The keys are t1, t2 and so on by position, so an address such as #sort=t2:desc does not
    // depend on the task's name.
    SortHead(out, "t" + std::to_string(i + 1),
             HtmlText(t.shown.utf8) + " (" + std::to_string(t.max) + ")", true);
  }
  SortHead(out, "total", HtmlText(w.total), true);
  // These two have no data-sort, so the script gives them no click and no address.
  out += "<th class=\"n\">" + HtmlText(w.max) + "</th><th>" + HtmlText(w.note) +
         "</th></tr></thead>\n<tbody>\n";
  for (std::size_t ci = 0; ci < st.contestants.size(); ++ci) {
    sink.Spill();
    const Contestant& c = st.contestants[ci];
    // The contestant's place in the table. It serves as the rank's sort value and, in data-i,
    // settles equal values in the script.
    std::string index = std::to_string(ci);
    out += c.rank > 0 ? "<tr data-i=\"" : "<tr class=\"unranked\" data-i=\"";
    out += index + "\">";
    // The rank sorts as the table's own order, unranked rows last.
    Cell(out, RankCell(c), index, true);
    // Sorting by this number gives the collation's order, which the browser need not know.
    out += "<td data-v=\"" + std::to_string(c.byName) + "\"><a href=\"#" + Anchor(ci) + "\">";
    Html(out, c.shown);
    out += "</a></td>";
    for (const TaskOutcome& o : c.tasks) {
      // -1 puts a task without a score below a score of 0, so the two do not mix when sorted.
      Cell(out, TaskCell(o, w), HasPlaces(o) ? std::to_string(o.score) : "-1", true);
    }
    // The same for a missing total.
    Cell(out, TotalCell(c), c.total ? std::to_string(*c.total) : "-1", true);
    Cell(out, std::to_string(st.contest.maxTotal), std::to_string(st.contest.maxTotal), true);
    out += "<td>";
    Html(out, Join(c.problems, "; "));
    out += "</td></tr>\n";
  }
  out += "</tbody></table></div>\n";

  for (std::size_t ci = 0; ci < st.contestants.size(); ++ci) {
    sink.Spill();
    const Contestant& c = st.contestants[ci];
    out += "<section id=\"" + Anchor(ci) + "\"><h2>";
    // Reads "2. Name" for a ranked contestant and "Name (no rank)" for the others. The whole is
    // escaped at once.
    Html(out,
         c.rank > 0 ? RankCell(c) + ". " + c.shown : c.shown + " (" + std::string(w.noRank) + ")");
    out += " \xE2\x80\x94 " + HtmlText(TotalCell(c)) + " / " + std::to_string(st.contest.maxTotal);
    out += "</h2>\n";
    if (!c.problems.empty()) {
      out += "<ul class=\"problems\">";
      for (const std::string& p : c.problems) out += "<li>" + HtmlText(p) + "</li>";
      out += "</ul>\n";
    }
    for (std::size_t i = 0; i < st.contest.tasks.size(); ++i) {
      const StandingsTask& t = st.contest.tasks[i];
      const TaskOutcome& o = c.tasks[i];
      out += "<h3>";
      Html(out, t.shown.utf8);
      out += ": " + HtmlText(TaskCell(o, w)) + " / " + std::to_string(t.max) + "</h3>\n";
      // A program that was not built: why, its log folded under the task.
      if (o.compile && o.compile->status != CompileStatus::kOk) {
        out += "<details class=\"compile\"><summary><span class=\"sign\">\xE2\x9C\x97</span> ";
        // The summary stays in view while the log is folded; a successful build leaves nothing
        // here.
        Html(out, std::string(w.notBuilt) + " " + CompileNote(*o.compile));
        out += "</summary><pre>";
        Html(out, LogExcerpt(*o.compile));
        out += "</pre></details>\n";
      }
      // Called for every task, even one that was not built or is missing, so every section has the
      // same grids.
      TaskGrid(out, st, t, o, w);
    }
    out += "</section>\n";
  }
  // Stands after the table because it runs as soon as it is read and looks the table up by its id.
  out += "<script>";
  out += kScript;
  out += "</script>\n</body></html>\n";
}

// Works on the text of the path alone and does not touch the disk.
std::string LastName(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  // A trailing slash leaves the last name empty: "a/b/" steps up to "a/b" and gives "b".
  if (p.filename().empty()) p = p.parent_path();
  std::string name = p.filename().string();
  // The root has no last name, so "/" is returned as it is.
  return name.empty() ? p.string() : name;
}

// Accepts exactly "hu" or "en"; for anything else `language` keeps its value.
bool ParsePageLanguage(std::string_view text, PageLanguage& language) {
  if (text == "hu") {
    language = PageLanguage::kHungarian;
  } else if (text == "en") {
    language = PageLanguage::kEnglish;
  } else {
    return false;
  }
  return true;
}

// Hands the whole buffer to the descriptor. write may take only part of it, so the loop goes on
// with the rest. A failure is remembered: later calls write nothing, so no output follows a gap.
void Sink::WriteOut() {
  std::string_view rest = text_;
  while (!rest.empty() && !failed_) {
    ssize_t n = write(fd_, rest.data(), rest.size());
    // A signal came before anything was written; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // Saved at once, since later calls may change errno before Finish reports it. A write of 0
      // bytes sets no errno and counts as EIO, which also keeps the loop from running forever.
      error_ = n < 0 ? errno : EIO;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Emptied after a failure too, so the buffer does not keep growing. The writers hold a reference
  // to the text across Spill, so it is cleared in place.
  text_.clear();
}

void Sink::Spill() {
  // Waits for 1 MiB (1048576 bytes), which keeps the writes few. The size is looked at only when a
  // writer calls, so the buffer can grow past it in between.
  if (text_.size() >= (1u << 20)) WriteOut();
}

// Has to be called after the last writer, since Spill leaves anything below its limit in the
// buffer. On false, errno holds the first failure's error. The descriptor stays open.
bool Sink::Finish() {
  WriteOut();
  if (failed_) errno = error_;
  return !failed_;
}

}  // namespace tools
