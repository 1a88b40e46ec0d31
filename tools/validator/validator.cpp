/*
 * Checks jury files and reports what is wrong as readable messages; an empty list means no problem
 * was found. For the line-based formats, ScanLines passes lines to a lambda that tracks its place
 * in the layout through captured locals, while LineNumbers and CountLine turn tokens into numbers
 * and add the messages. Checking goes on after an error as long as the layout is still known, so
 * one run can report several problems; after a bad count the remaining lines are skipped.
 * ValidateTestInput hands out the parsed input only when it found no problem, and
 * ValidateReference can take that input to recompute the optimum. The default reference check
 * instead counts lines from raw bytes. Nothing is kept between calls.
 */
#include "validator/validator.h"

#include <algorithm>
#include <span>

#include "checks/default/rules.h"
#include "common/contestreader.h"
#include "common/seconds.h"
#include "harness/harness_state.h"
#include "summary/tables.h"
#include "textio/numtoken.h"
#include "textio/token.h"
#include "validator/validator_lines.h"

namespace tools {

namespace {

// What both programs can take: the summary's tasks and test cases, the
// fewer criteria of the two.
constexpr int32_t kMaxTasks = static_cast<int32_t>(summary::kTaskLimit);
constexpr int32_t kMaxContestTests = static_cast<int32_t>(summary::kTestLimit);
// std::min needs both arguments to have one type, hence the int32_t conversions on each side.
constexpr int32_t kMaxCriteria =
    std::min(int32_t{harness::kCriterionPlaces}, static_cast<int32_t>(summary::kCriterionLimit));

std::string At(const Line& line) { return "line " + std::to_string(line.number) + ": "; }

// Lets checks that return bare messages stay unaware of line numbers; the caller passes At(line)
// as the prefix.
void AddAll(std::vector<std::string>& to, const std::string& prefix,
            const std::vector<std::string>& from) {
  for (const std::string& p : from) to.push_back(prefix + p);
}

std::string Quoted(const std::string& token) { return "\"" + token + "\""; }

// The line must hold exactly names.size() integer tokens; their values go to
// `values`. False, with the problems added, otherwise.
bool LineNumbers(const Line& line, const std::vector<std::string>& names,
                 std::vector<int32_t>& values, std::vector<std::string>& problems) {
  // Cleared first because callers reuse one vector for line after line. Only tokens that parse are
  // stored, so after a bad token the values no longer line up with `names`: "5 x 7" for three
  // names leaves {5, 7}. Use an index only after a true result or after checking the size.
  values.clear();
  bool good = true;
  // The tokens that do have a name are checked even when the number of tokens is wrong, so a bad
  // token and a wrong count are both reported for the same line.
  const std::size_t n = std::min(names.size(), line.tokens.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& token = line.tokens[i];
    // Tested before parsing, so an overlong token gets its own message and the `continue` keeps it
    // from also being called not a number.
    if (token.size() > textio::kIntegerTokenMax) {
      problems.push_back(At(line) + names[i] + " " + Quoted(token) + " is longer than " +
                         std::to_string(textio::kIntegerTokenMax) +
                         " bytes; the checker reads it as two numbers");
      good = false;
      continue;
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(token.data()), token.size());
    std::optional<int32_t> value = textio::ParseIntegerToken(bytes);
    if (!value) {
      problems.push_back(At(line) + names[i] + " " + Quoted(token) + " is not a number");
      good = false;
      continue;
    }
    values.push_back(*value);
  }
  if (line.tokens.size() < names.size()) {
    std::string wanted;
    for (const std::string& name : names) wanted += (wanted.empty() ? "" : " ") + name;
    problems.push_back(At(line) + "expected " + wanted + "; found " +
                       std::to_string(line.tokens.size()) + " values");
    good = false;
  } else if (line.tokens.size() > names.size()) {
    // Surplus tokens make the result false but leave the values complete: four good numbers for
    // three names give three values. names.back() needs at least one name, which the callers must
    // ensure.
    problems.push_back(At(line) + "trailing text after " + names.back() + ": " +
                       Quoted(line.tokens[names.size()]));
    good = false;
  }
  return good;
}

bool Blank(const Line& line) { return line.tokens.empty(); }

// One count alone on its line, within lo..hi; `why` follows the range in the
// message. nullopt, with the problem added, otherwise.
std::optional<int32_t> CountLine(const Line& line, const std::string& name, int32_t lo, int32_t hi,
                                 const std::string& why, std::vector<std::string>& problems) {
  std::vector<int32_t> v;
  // A true result guarantees exactly one value, which makes v[0] valid below.
  if (!LineNumbers(line, {name}, v, problems)) return std::nullopt;
  if (v[0] >= lo && v[0] <= hi) return v[0];
  problems.push_back(At(line) + name + " " + std::to_string(v[0]) + " is not within " +
                     std::to_string(lo) + ".." + std::to_string(hi) + why);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ValidateTestInput(JuryReader& in, const std::string& fileName,
                                           std::optional<PlacementInput>& input) {
  std::vector<std::string> problems;
  PlacementInput read;
  bool countsGood = false;
  int32_t itemLines = 0;
  bool trailingSeen = false;
  std::vector<int32_t> v;
  ScanLines(
      in, fileName,
      [&](const Line& line) {
        if (line.number == 1) {
          if (!LineNumbers(line, {"PositionCount", "ItemCount"}, v, problems)) return;
          read.positionCount = v[0];
          read.itemCount = v[1];
          std::vector<std::string> p = CheckCounts(v[0], v[1]);
          AddAll(problems, At(line), p);
          countsGood = p.empty();
          return;
        }
        if (!countsGood) return;  // the layout after a bad line 1 is unknown
        // Once the announced items are read, blank lines are accepted, and only the first line
        // with text is reported. Before that point a blank line counts as an item line and fails
        // for having no values.
        if (itemLines == read.itemCount) {
          if (!Blank(line) && !trailingSeen)
            problems.push_back(At(line) + "text after the last item (ItemCount is " +
                               std::to_string(read.itemCount) + ")");
          trailingSeen = trailingSeen || !Blank(line);
          return;
        }
        // Counted before parsing, so a malformed line still uses up its item number and the items
        // after it keep theirs in the messages.
        ++itemLines;
        PlacementItem item;
        LineNumbers(line, {"Length", "LastPosition", "Profit"}, v, problems);
        // Tests the size rather than the result of LineNumbers, so an item followed by extra text
        // still has its three values checked.
        if (v.size() == 3) {
          item = {v[0], v[1], v[2]};
          AddAll(problems, At(line), CheckItem(itemLines, item));
        }
        // Pushed even when the line was bad, keeping positions in the list equal to item numbers.
        // Such an entry never reaches the caller, because the problem already added blocks the
        // hand-over below.
        read.items.push_back(item);
      },
      problems);
  if (countsGood && itemLines < read.itemCount)
    problems.push_back("the file ends after " + std::to_string(itemLines) +
                       " item lines; ItemCount is " + std::to_string(read.itemCount));
  // `input` is left untouched on any problem, including those ScanLines adds, so a caller that
  // passes in an empty optional can test it for success.
  if (problems.empty()) input = read;
  return problems;
}

// Without an `input` only the layout is checked. With one, the optimum is solved afresh and
// compared with the stated profit, then the placements are judged and their earnings compared.
std::vector<std::string> ValidateReference(JuryReader& in, const std::string& fileName,
                                           const PlacementInput* input) {
  std::vector<std::string> problems;
  std::optional<int32_t> profit;
  std::optional<int32_t> count;
  std::vector<Placement> placements;
  bool layoutGood = true;
  bool trailingSeen = false;
  std::vector<int32_t> v;
  ScanLines(
      in, fileName,
      [&](const Line& line) {
        if (line.number == 1) {
          if (LineNumbers(line, {"OptimalProfit"}, v, problems)) {
            profit = v[0];
          } else {
            layoutGood = false;
          }
          return;
        }
        if (!layoutGood) return;
        if (line.number == 2) {
          if (Blank(line)) {
            count = 0;
            return;
          }
          count = CountLine(line, "PlacementCount", 0, kMaxItems, "", problems);
          layoutGood = count.has_value();
          return;
        }
        if (static_cast<int32_t>(placements.size()) == count.value_or(0)) {
          if (!Blank(line) && !trailingSeen)
            problems.push_back(At(line) + "text after the last placement");
          trailingSeen = trailingSeen || !Blank(line);
          return;
        }
        if (LineNumbers(line, {"item", "start"}, v, problems)) {
          placements.push_back({v[0], v[1]});
        } else {
          // One unreadable placement ends the layout: later lines are skipped and no judging
          // follows, since the list would be incomplete.
          layoutGood = false;
        }
      },
      problems);
  // Tells a list cut short from one already given up on. With a count of 3 and two good lines, the
  // file is reported as ending after 2.
  if (layoutGood && count && static_cast<int32_t>(placements.size()) < *count) {
    problems.push_back("the file ends after " + std::to_string(placements.size()) +
                       " placement lines; PlacementCount is " + std::to_string(*count));
    layoutGood = false;
  }
  // Solving and judging need a complete, readable reference, so layout problems are returned
  // alone.
  if (!input || !profit || !layoutGood) return problems;
  const int32_t optimum = Solve(*input).profit;
  if (*profit != optimum)
    problems.push_back("line 1: the profit " + std::to_string(*profit) + " is not the optimum " +
                       std::to_string(optimum));
  // Earnings are added up only for placements that JudgePlacements accepts; a rejected list yields
  // just that one message.
  if (std::optional<std::string> bad = JudgePlacements(*input, placements)) {
    problems.push_back(*bad);
  } else if (count && TotalProfit(*input, placements) != *profit) {
    problems.push_back("the placements earn " + std::to_string(TotalProfit(*input, placements)) +
                       ", not the stated " + std::to_string(*profit));
  }
  return problems;
}

std::vector<std::string> ValidateDefaultReference(JuryReader& in, int32_t criteria) {
  defaultcheck::LineCounter counter;
  // A negative value from TakeByte ends the input. The bytes go through the same LineCounter to
  // the end before Lines() is read.
  for (int b = in.TakeByte(); b >= 0; b = in.TakeByte()) {
    const auto byte = static_cast<uint8_t>(b);
    counter.Feed({&byte, 1});
  }
  const int64_t needed = defaultcheck::NeededReferenceLines(criteria);
  if (counter.Lines() >= needed) return {};
  const std::string n = std::to_string(needed);
  const std::string has =
      std::to_string(counter.Lines()) + (counter.Lines() == 1 ? " line" : " lines");
  const std::string of = " of " + std::to_string(criteria);
  return {"the file has " + has + "; the default check's " +
          (needed == 1 ? "criterion 1" + of + " judges line 1"
                       : "criteria 1 to " + n + of + " judge lines 1 to " + n)};
}

// A state machine with one step per line: N, then for each entry a name, a time limit, T, C and C
// rows of T points. A bad name, limit or row is reported and the scan moves on, as the line count
// is unaffected. A bad N, T or C leads to kLost, because the place of the following lines depends
// on it.
std::vector<std::string> ValidateContestFile(JuryReader& in, const std::string& fileName) {
  enum class Expect { kCount, kName, kLimit, kTests, kCriteria, kRow, kDone, kLost };
  std::vector<std::string> problems;
  Expect expect = Expect::kCount;
  int32_t entries = 0;
  int32_t entry = 0;
  int32_t tests = 0;
  int32_t criteria = 0;
  int32_t row = 0;
  bool trailingSeen = false;
  std::vector<std::string> names;  // upper-cased, to find two entries for one checker
  std::vector<int32_t> v;
  // `entry` is raised when a name line is read, so it equals `entries` while the last entry is
  // being finished. With N = 2, the first entry leads back to kName and the second to kDone.
  auto endEntry = [&] { expect = entry == entries ? Expect::kDone : Expect::kName; };
  ScanLines(
      in, fileName,
      [&](const Line& line) {
        switch (expect) {
          case Expect::kCount:
            if (std::optional<int32_t> n = CountLine(
                    line, "N", 1, kMaxTasks,
                    " (the summary holds " + std::to_string(kMaxTasks) + " tasks)", problems)) {
              entries = *n;
              expect = Expect::kName;
            } else {
              expect = Expect::kLost;
            }
            return;
          case Expect::kName: {
            ++entry;
            // The whole line is the name, not its tokens, so blanks inside it are kept and blanks
            // at its ends can be detected.
            const std::string& name = line.text;
            if (line.cut || name.size() > kNameMax)
              problems.push_back(At(line) + "the task name is longer than " +
                                 std::to_string(kNameMax) + " bytes");
            if (!name.empty() && (name.front() == ' ' || name.back() == ' ' ||
                                  name.front() == '\t' || name.back() == '\t'))
              problems.push_back(At(line) +
                                 "blank at the start or end of the task name: no checker "
                                 "matches it");
            if (std::optional<std::string> bad = UnsafeStem(name)) {
              problems.push_back(At(line) + *bad);
            } else {
              // Names are compared in upper case, so "Abc" and "ABC" clash. Each earlier match
              // adds a message: a third use of a name adds two. Names rejected by UnsafeStem are
              // not recorded and so take no part.
              for (const std::string& seen : names)
                if (seen == UpperAscii(name))
                  problems.push_back(At(line) + "a second entry named " + Quoted(name));
              names.push_back(UpperAscii(name));
            }
            expect = Expect::kLimit;
            return;
          }
          case Expect::kLimit:
            // The order matters: the token count comes first so that tokens[0] exists, then the
            // length, then the parse. `micros` stays in scope for the last branch, which is
            // reached only when it holds a value.
            if (line.tokens.size() != 1) {
              problems.push_back(At(line) + "expected one time limit; found " +
                                 std::to_string(line.tokens.size()) + " values");
            } else if (line.tokens[0].size() > textio::kRealTokenMax) {
              problems.push_back(At(line) + "the time limit is longer than " +
                                 std::to_string(textio::kRealTokenMax) + " bytes");
            } else if (std::optional<int64_t> micros = TimeLimitMicros(line.tokens[0]); !micros) {
              problems.push_back(At(line) + "the time limit " + Quoted(line.tokens[0]) +
                                 " is not a number the checker reads");
            } else if (*micros == 0) {
              problems.push_back(At(line) + "the time limit " + Quoted(line.tokens[0]) +
                                 " is not above 0");
            }
            expect = Expect::kTests;
            return;
          case Expect::kTests:
            if (std::optional<int32_t> t = CountLine(
                    line, "T", 1, kMaxContestTests,
                    " (the summary shows " + std::to_string(kMaxContestTests) + " test cases)",
                    problems)) {
              tests = *t;
              expect = Expect::kCriteria;
            } else {
              expect = Expect::kLost;
            }
            return;
          case Expect::kCriteria:
            if (std::optional<int32_t> c = CountLine(line, "C", 1, kMaxCriteria, "", problems)) {
              criteria = *c;
              row = 0;
              expect = Expect::kRow;
            } else {
              expect = Expect::kLost;
            }
            return;
          case Expect::kRow: {
            std::vector<std::string> labels;
            // One label per test case makes LineNumbers demand exactly T points on the row. T is
            // at least 1 here, so the list is not empty.
            for (int32_t t = 1; t <= tests; ++t)
              labels.push_back("the points of test case " + std::to_string(t));
            LineNumbers(line, labels, v, problems);
            // The range is checked only when every point was parsed; otherwise labels[t] could
            // name the wrong test case.
            if (v.size() == labels.size()) {
              for (std::size_t t = 0; t < v.size(); ++t)
                if (v[t] < -32768 || v[t] > 32767)
                  problems.push_back(At(line) + labels[t] + ", " + std::to_string(v[t]) +
                                     ", are not within -32768..32767");
            }
            // Bad rows count too, so the entry ends after C lines whatever they hold.
            if (++row == criteria) endEntry();
            return;
          }
          case Expect::kDone:
            if (!Blank(line) && !trailingSeen)
              problems.push_back(At(line) + "text after the last entry (N is " +
                                 std::to_string(entries) + ")");
            trailingSeen = trailingSeen || !Blank(line);
            return;
          case Expect::kLost:
            return;  // the layout after a bad count is unknown
        }
      },
      problems);
  // kLost is left out because the bad count has already been reported, and kCount because no entry
  // has begun.
  if (expect != Expect::kDone && expect != Expect::kLost && expect != Expect::kCount)
    problems.push_back("the file ends inside entry " + std::to_string(entry) + " of " +
                       std::to_string(entries));
  return problems;
}

// Handles zero, one and many separately, giving "no problems", "1 problem" and "2 problems".
std::string ProblemCount(std::size_t problems) {
  if (problems == 0) return "no problems";
  return std::to_string(problems) + (problems == 1 ? " problem" : " problems");
}

}  // namespace tools
