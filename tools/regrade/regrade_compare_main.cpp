// regrade-compare: the comparing half of regrade. Compares the results that
// regrade left in its work directory with the stored ones of each
// contestant, reports what differs, and writes the same as JSON.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/atomicfile.h"
#include "common/contestreader.h"
#include "common/json.h"
#include "common/juryreader.h"
#include "common/namelist.h"
#include "common/textdecode.h"
#include "common/usage.h"
#include "regrade/regrade_compare.h"
#include "summary/gradename.h"

namespace {

constexpr int kExitSame = 0;
// Also the result when a contestant could not be compared at all, not just when a file differs.
constexpr int kExitDiffers = 1;
using tools::kExitUsage;

// Writes to standard error even for --help; only the exit code chosen by the caller tells a
// request for help from bad arguments.
void Usage() {
  std::cerr << "usage: regrade-compare [--screens DIR] [--json FILE] [--contestants FILE [-0]]\n"
               "                       CONTESTDIR WORKDIR [CONTESTANTDIR...]\n"
               "\n"
               "Compares, for each CONTESTANTDIR, the stored grade files of every task of\n"
               "CONTESTDIR/verseny.dat and EREDMENY.TXT (found without regard to letter case,\n"
               "as summary finds grade files), and with --screens the screen output\n"
               "DIR/NAME.txt, with the new ones regrade left in WORKDIR: WORKDIR/entries/NAME,\n"
               "WORKDIR/screen/NAME.txt, and WORKDIR/log/NAME.txt for what grading said.\n"
               "NAME is the last part of CONTESTANTDIR. Differing lines are shown in UTF-8,\n"
               "bytes of no known text read in the --codepage page (default 1250). Run by\n"
               "regrade; see regrade --help.\n"
            << tools::kNameListHelp
            << "\n"
               "Exit code 0 when every file is the same, 1 when any differs or is missing,\n"
               "2 on bad arguments or a contest file that cannot be read.\n";
}

// The kind picks the decoder for shown lines, and kReport alone has its totals read.
enum class Kind { kGrade, kReport, kScreen };
// The two sides are not treated alike: kUnreadable is about the stored file, while a new file that
// cannot be opened counts as kNewMissing.
enum class Status { kSame, kDifferent, kStoredMissing, kNewMissing, kBothMissing, kUnreadable };

// The comparison says something only for kSame and kDifferent, and the totals are filled in only
// for a report that differs. Check the status before using either.
struct FileResult {
  Kind kind = Kind::kGrade;
  std::string name;                       // the name looked for
  std::optional<std::string> storedName;  // the spelling found in the archive
  Status status = Status::kSame;
  std::string problem;  // for kUnreadable
  tools::Comparison comparison;
  std::optional<int64_t> storedTotal;
  std::optional<int64_t> newTotal;
};

// The values serve as indexes into the counts array of main and JsonReport, so the order here must
// match the order in which those print the counts.
enum class Outcome { kSame, kDifferent, kNotComparable };

// When notGraded is set, files stays empty and Judge decides from notGraded alone.
struct ContestantResult {
  std::string name;
  std::string dir;
  std::vector<FileResult> files;
  std::vector<std::string> notes;        // what grading said on standard error
  std::optional<int> gradingExit;        // grade-one's exit code
  std::optional<std::string> notGraded;  // why the copy was not graded
  Outcome outcome = Outcome::kSame;
};

// The page for bytes of no known text (task names, messages of another
// checker), as the standings take it.
tools::CodePage fallback = tools::CodePage::k1250;

// A line of a stored or new file in UTF-8, as the standings decode it.
tools::DecodedLine Decoded(Kind kind, std::string_view bytes) {
  // Screen lines leave the switch and use the return below it, so a value outside the enum would
  // be decoded as a screen line too.
  switch (kind) {
    case Kind::kGrade:
      return tools::DecodeGradeLine(bytes, fallback);
    case Kind::kReport:
      return tools::DecodeReportLine(bytes, fallback);
    case Kind::kScreen:
      break;
  }
  return tools::DecodeScreenLine(bytes, fallback);
}

// Names, paths and messages are raw bytes from the file system or a log and pass through here
// before they are printed or put into the JSON.
std::string Shown(std::string_view bytes) { return tools::DisplayName(bytes); }

// Trailing slashes go first, or the part after the last slash would be empty: "a/b//" becomes
// "a/b" and gives "b".
std::string LastPart(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that cannot be opened gives nullopt, but an empty one gives an empty string. Callers rely
// on this, since an empty .failed file still marks a contestant as not graded.
std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Errors other than ENOENT count as existing, so that a stored file behind such an error is
// reported as unreadable and not as missing. lstat does not follow links, so a dangling link
// exists as well.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Compares the file `name` of `storedDir` with the one in `freshDir`, each
// found as summary finds grade files unless its exact name is given. In the
// copy, grade-one removed every spelling of a grade file before grading, so
// any found is new; summary writes its report under one name, while a
// stored report of another spelling stays in the copy.
FileResult CompareFile(Kind kind, const std::string& name, const std::string& storedDir,
                       const std::optional<std::string>& storedExact, const std::string& freshDir,
                       const std::optional<std::string>& freshExact) {
  FileResult r;
  r.kind = kind;
  r.name = name;
  std::optional<std::string> storedPath;
  if (storedExact) {
    if (Exists(storedDir + "/" + *storedExact)) {
      r.storedName = *storedExact;
      storedPath = storedDir + "/" + *storedExact;
    }
  } else if ((r.storedName = summary::FindGradeName(storedDir, name)) &&
             Exists(storedDir + "/" + *r.storedName)) {
    storedPath = storedDir + "/" + *r.storedName;
  } else {
    // The search may name a file that is gone by the time of the check; the name is dropped so
    // that storedName is set only for a file that was there.
    r.storedName.reset();
  }
  std::optional<std::string> freshPath;
  std::optional<std::string> freshName =
      freshExact ? freshExact : summary::FindGradeName(freshDir, name);
  if (freshName && Exists(freshDir + "/" + *freshName)) freshPath = freshDir + "/" + *freshName;

  // The stored side is settled first, because its absence together with the state of the new side
  // tells kStoredMissing from kBothMissing.
  if (!storedPath) {
    r.status = freshPath ? Status::kStoredMissing : Status::kBothMissing;
    return r;
  }
  if (!freshPath) {
    r.status = Status::kNewMissing;
    return r;
  }
  // A stored name may be anything in a hostile archive: a FIFO would never
  // end a read, a device never end the file.
  struct stat st;
  // This has to come before the open, as opening a FIFO for reading already waits for a writer.
  // stat follows links, so a link is judged by its target; if stat itself fails, the open below
  // reports the reason.
  if (stat(storedPath->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    r.status = Status::kUnreadable;
    r.problem = *storedPath + " is not a regular file";
    return r;
  }
  std::ifstream stored(*storedPath, std::ios::binary);
  if (!stored) {
    r.status = Status::kUnreadable;
    r.problem = std::string("cannot read ") + *storedPath + ": " + std::strerror(errno);
    return r;
  }
  std::ifstream fresh(*freshPath, std::ios::binary);
  if (!fresh) {
    r.status = Status::kNewMissing;
    return r;
  }
  r.comparison = tools::CompareText(stored, fresh);
  // The status still has its default, kSame, at this point.
  if (r.comparison.same) return r;
  r.status = Status::kDifferent;
  if (kind == Kind::kReport) {
    // CompareText stops somewhere within the files and may have met the end of one, which leaves
    // failbit set. seekg would then do nothing, so clear must come first; ReportTotal needs each
    // stream from its start.
    stored.clear();
    stored.seekg(0);
    fresh.clear();
    fresh.seekg(0);
    r.storedTotal = tools::ReportTotal(stored);
    r.newTotal = tools::ReportTotal(fresh);
  }
  return r;
}

// A difference outranks whatever kept other files from being compared: statuses kSame,
// kUnreadable, kDifferent give different, while kSame, kUnreadable give not comparable. A missing
// new file counts as a difference, a missing stored one does not.
Outcome Judge(const ContestantResult& c) {
  if (c.notGraded) return Outcome::kNotComparable;
  bool comparable = true;
  for (const FileResult& f : c.files) {
    if (f.status == Status::kDifferent || f.status == Status::kNewMissing) {
      return Outcome::kDifferent;
    }
    if (f.status != Status::kSame) comparable = false;
  }
  return comparable ? Outcome::kSame : Outcome::kNotComparable;
}

// These words appear both in the printed text and as "outcome" in the JSON, so rewording them
// changes the JSON for its readers.
const char* OutcomeText(Outcome o) {
  switch (o) {
    case Outcome::kSame:
      return "same";
    case Outcome::kDifferent:
      return "different";
    case Outcome::kNotComparable:
      return "not comparable";
  }
  return "";
}

// These strings are values in the JSON, not text for the console; PrintFile has its own wording.
const char* StatusKey(Status s) {
  switch (s) {
    case Status::kSame:
      return "same";
    case Status::kDifferent:
      return "different";
    case Status::kStoredMissing:
      return "stored_missing";
    case Status::kNewMissing:
      return "new_missing";
    case Status::kBothMissing:
      return "both_missing";
    case Status::kUnreadable:
      return "unreadable";
  }
  return "";
}

const char* KindKey(Kind k) {
  switch (k) {
    case Kind::kGrade:
      return "grade";
    case Kind::kReport:
      return "report";
    case Kind::kScreen:
      return "screen";
  }
  return "";
}

// For the console only; JsonLine writes an empty string where this says that the file ends.
std::string EndName(const std::string& end) {
  if (end == "\r\n") return "CR LF";
  if (end == "\r") return "CR";
  if (end == "\n") return "LF";
  return "none (the file ends)";
}

// A blank line that is present shows as \"\" in quotes, which keeps it apart from a line the file
// never reached. The code page is named only when the decoder had to guess.
std::string Quoted(const tools::ComparedLine& line, Kind kind) {
  if (!line.present) return "(the file ends before this line)";
  tools::DecodedLine d = Decoded(kind, line.text);
  return "\"" + d.utf8 + "\"" + (line.cut ? " (cut)" : "") +
         (d.guessed ? "  [guessed: code page " + std::string(tools::CodePageName(fallback)) + "]"
                    : "");
}

void PrintFile(std::ostream& out, const FileResult& f) {
  // The archive's own spelling is preferred, and the name looked for stands in when no stored file
  // was found.
  std::string name = Shown(f.storedName.value_or(f.name));
  switch (f.status) {
    case Status::kSame:
      return;
    case Status::kStoredMissing:
      out << "  " << name << ": missing from the archive\n";
      return;
    case Status::kBothMissing:
      out << "  " << name << ": missing from the archive, and not written now either\n";
      return;
    case Status::kNewMissing:
      out << "  " << name << ": not written now (see what grading said)\n";
      return;
    case Status::kUnreadable:
      out << "  " << name << ": " << Shown(f.problem) << "\n";
      return;
    case Status::kDifferent:
      break;
  }
  const tools::Comparison& c = f.comparison;
  out << "  " << name << ": differs from line " << c.line;
  if (f.kind == Kind::kReport) {
    // A report without a readable total shows "none", so that it is not mistaken for a total of 0.
    auto total = [](const std::optional<int64_t>& t) {
      return t ? std::to_string(*t) : std::string("none");
    };
    out << "; total stored " << total(f.storedTotal) << ", new " << total(f.newTotal);
  }
  out << "\n    stored: " << Quoted(c.stored, f.kind) << "\n    new:    " << Quoted(c.fresh, f.kind)
      << "\n";
  // With equal texts the two lines printed above look the same, so the ends are named: "ab\r\n"
  // against "ab\n" adds "stored CR LF, new LF".
  if (c.stored.present && c.fresh.present && c.stored.text == c.fresh.text &&
      c.stored.end != c.fresh.end) {
    out << "    the line ends differ: stored " << EndName(c.stored.end) << ", new "
        << EndName(c.fresh.end) << "\n";
  }
}

// Returns the string by value so that it can be used inside a longer expression; callers add no
// quotes around it.
std::string Json(std::string_view utf8) {
  std::string s;
  tools::AppendJsonString(s, utf8);
  return s;
}

// null means that the file ended before this line, while an object with an empty "end" means that
// it ended within the line, as for a last line "abc" with nothing after it.
std::string JsonLine(const tools::ComparedLine& line, Kind kind) {
  if (!line.present) return "null";
  tools::DecodedLine d = Decoded(kind, line.text);
  return "{\"text\": " + Json(d.utf8) + ", \"guessed\": " + (d.guessed ? "true" : "false") +
         ", \"cut\": " + (line.cut ? "true" : "false") + ", \"end\": " +
         Json(line.end == "\r\n" ? "CR LF"
              : line.end == "\r" ? "CR"
              : line.end == "\n" ? "LF"
                                 : "") +
         "}";
}

std::string JsonNumber(const std::optional<int64_t>& n) {
  return n ? std::to_string(*n) : std::string("null");
}

// The array is taken by reference to keep its length in the type, so one of another size will not
// compile. Its entries follow the order of Outcome.
std::string JsonReport(const std::string& contest, const std::vector<ContestantResult>& all,
                       const int (&counts)[3]) {
  std::ostringstream j;
  j << "{\n  \"format_version\": 1,\n  \"contest\": " << Json(Shown(contest))
    << ",\n  \"counts\": {\"same\": " << counts[0] << ", \"different\": " << counts[1]
    << ", \"not_comparable\": " << counts[2] << "},\n  \"contestants\": [";
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ContestantResult& c = all[i];
    j << (i ? "," : "") << "\n    {\"name\": " << Json(Shown(c.name))
      << ", \"directory\": " << Json(Shown(c.dir))
      << ", \"outcome\": " << Json(OutcomeText(c.outcome))
      << ",\n     \"not_graded\": " << (c.notGraded ? Json(Shown(*c.notGraded)) : "null")
      << ", \"grading_exit_code\": "
      << (c.gradingExit ? std::to_string(*c.gradingExit) : std::string("null"))
      << ",\n     \"notes\": [";
    for (std::size_t n = 0; n < c.notes.size(); ++n)
      j << (n ? ", " : "") << Json(Shown(c.notes[n]));
    j << "],\n     \"files\": [";
    for (std::size_t n = 0; n < c.files.size(); ++n) {
      const FileResult& f = c.files[n];
      j << (n ? "," : "") << "\n       {\"kind\": " << Json(KindKey(f.kind))
        << ", \"name\": " << Json(Shown(f.name))
        << ", \"stored_name\": " << (f.storedName ? Json(Shown(*f.storedName)) : "null")
        << ", \"status\": " << Json(StatusKey(f.status));
      // The fields after "status" depend on it: "problem" comes with unreadable, the line and its
      // two versions with different, and the totals only with a differing report.
      if (f.status == Status::kUnreadable) j << ", \"problem\": " << Json(Shown(f.problem));
      if (f.status == Status::kDifferent) {
        j << ", \"line\": " << f.comparison.line
          << ", \"stored\": " << JsonLine(f.comparison.stored, f.kind)
          << ", \"new\": " << JsonLine(f.comparison.fresh, f.kind);
        if (f.kind == Kind::kReport) {
          j << ", \"stored_total\": " << JsonNumber(f.storedTotal)
            << ", \"new_total\": " << JsonNumber(f.newTotal);
        }
      }
      j << "}";
    }
    j << "]}";
  }
  j << "\n  ]\n}\n";
  return j.str();
}

}  // namespace

// Settles arguments and the contest file before any contestant is looked at, so bad input ends the
// run with no results printed. After that each contestant is judged and printed in turn, and the
// JSON is written last from the collected results.
int main(int argc, char** argv) {
  std::optional<std::string> screens;
  std::optional<std::string> json;
  tools::NameListOption list;
  std::string error;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return kExitSame;
    }
    // A true result means the argument was a name list option; the error text then tells whether
    // its value was usable.
    if (tools::TakeNameListOption(argc, argv, i, list, error)) {
      if (error.empty()) continue;
      std::cerr << "regrade-compare: " << error << "\n";
      return kExitUsage;
    }
    // Without a value after it, as in a closing "--json", the option falls through to the branch
    // for unknown options and ends with the usage text.
    if ((a == "--screens" || a == "--json") && i + 1 < argc) {
      (a == "--screens" ? screens : json) = argv[++i];
    } else if (a == "--codepage" && i + 1 < argc) {
      // The index has already moved on to the value, so the message below names the value and not
      // the option.
      if (!tools::ParseCodePage(argv[++i], fallback)) {
        std::cerr << "regrade-compare: --codepage takes 852 or 1250, not " << argv[i] << "\n";
        return kExitUsage;
      }
    } else if (a == "--") {
      // Steps over the "--" itself, so that a contest directory whose name begins with '-' can
      // follow.
      ++i;
      break;
    } else if (!a.empty() && a[0] == '-') {
      Usage();
      return kExitUsage;
    } else {
      // The first plain argument ends the options; whatever follows the two directories is taken
      // as a contestant, even if it starts with '-'.
      break;
    }
  }
  // The limit keeps the range valid when arguments are short: with argc 3 and i 2 the start would
  // be 4, past the end, and is held at 3, giving an empty list. The count itself is checked
  // further down.
  std::vector<std::string> dirs(argv + std::min(i + 2, argc), argv + argc);
  if (!tools::ReadNameList(list, dirs, error)) {
    std::cerr << "regrade-compare: " << error << "\n";
    return kExitUsage;
  }
  // Tested only after the name list was read, since contestants may come from it and not from the
  // command line.
  if (argc - i < 2 || dirs.empty()) {
    Usage();
    return kExitUsage;
  }
  const std::string contest = argv[i];
  const std::string work = argv[i + 1];

  // The tasks come from the copy in the work directory; the contest directory given on the command
  // line is only named in the JSON.
  const std::string contestPath = work + "/contest/verseny.dat";
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> contestFile = tools::JuryReader::Open(contestPath, openErrno);
  if (!contestFile) {
    std::cerr << "regrade-compare: cannot read " << contestPath << ": " << std::strerror(openErrno)
              << "\n";
    return kExitUsage;
  }
  tools::ContestFile entries = tools::ReadContestFile(*contestFile);
  // A list cut short would leave some tasks' grade files uncompared without a word, so a count
  // that does not match is refused like a read error.
  if (entries.error || entries.entries.size() != static_cast<std::size_t>(entries.entryCount)) {
    std::cerr << "regrade-compare: " << contestPath << " is not sound\n";
    return kExitUsage;
  }

  std::vector<ContestantResult> all;
  int counts[3] = {0, 0, 0};
  for (const std::string& dir : dirs) {
    ContestantResult c;
    c.dir = dir;
    c.name = LastPart(c.dir);
    const std::string fresh = work + "/entries/" + c.name;
    // The file's presence is what marks the contestant, and its text is the reason. Trailing
    // newlines are removed so that the reason prints on one line.
    if (std::optional<std::string> failed = ReadAll(work + "/log/" + c.name + ".failed")) {
      c.notGraded = *failed;
      while (!c.notGraded->empty() && c.notGraded->back() == '\n') c.notGraded->pop_back();
    }
    // Without this file the exit code stays unset, which the JSON gives as null and the printed
    // part treats like 0.
    if (std::optional<std::string> rc = ReadAll(work + "/log/" + c.name + ".rc")) {
      c.gradingExit = std::atoi(rc->c_str());
    }
    if (std::optional<std::string> log = ReadAll(work + "/log/" + c.name + ".txt")) {
      std::istringstream lines(*log);
      // The copy holds the archive's own bytes: name the archive's files.
      for (std::string line; std::getline(lines, line);) {
        // The search goes on after the inserted text. If the directory is "/x/w/entries/a" and the
        // copy "w/entries/a", searching again from the same place would find the copy's path
        // within the replacement and never finish.
        for (std::size_t at = 0; (at = line.find(fresh, at)) != std::string::npos;) {
          line.replace(at, fresh.size(), c.dir);
          at += c.dir.size();
        }
        c.notes.push_back(line);
      }
    }
    // Without a graded copy there is nothing new to compare, and looking anyway would report every
    // grade file as not written.
    if (!c.notGraded) {
      for (const tools::ContestEntry& e : entries.entries) {
        c.files.push_back(
            CompareFile(Kind::kGrade, e.name + ".grd", c.dir, std::nullopt, fresh, std::nullopt));
      }
      c.files.push_back(
          CompareFile(Kind::kReport, "EREDMENY.TXT", c.dir, std::nullopt, fresh, "EREDMENY.TXT"));
      if (screens) {
        c.files.push_back(CompareFile(Kind::kScreen, c.name + ".txt", *screens, c.name + ".txt",
                                      work + "/screen", c.name + ".txt"));
      }
    }
    c.outcome = Judge(c);
    ++counts[static_cast<int>(c.outcome)];

    std::cout << Shown(c.name) << ": " << OutcomeText(c.outcome) << "\n";
    if (c.notGraded) std::cout << "  not graded: " << Shown(*c.notGraded) << "\n";
    for (const FileResult& f : c.files) PrintFile(std::cout, f);
    // What grading says of a run that went well is about the stored record
    // (the runner's statuses); it matters here when grading failed.
    if (c.notGraded || c.gradingExit.value_or(0) != 0) {
      if (c.gradingExit) std::cout << "  grading ended with exit code " << *c.gradingExit << "\n";
      for (const std::string& n : c.notes) std::cout << "  grading said: " << Shown(n) << "\n";
    }
    // c is moved from here, so judging, counting and printing all have to be done before this.
    all.push_back(std::move(c));
  }
  std::cout << all.size() << " contestants: " << counts[0] << " same, " << counts[1]
            << " different, " << counts[2] << " not comparable\n";

  if (json) {
    // Built only now because the counts stand ahead of the contestants in the JSON and are final
    // only after the loop.
    std::string text = JsonReport(contest, all, counts);
    std::string error;
    // A failed write ends with kExitUsage whatever the comparison found, though the results have
    // been printed by then.
    if (!tools::WriteOutputFile(*json, text.data(), text.size(), error)) {
      std::cerr << "regrade-compare: cannot write " << *json << ": " << error << "\n";
      return kExitUsage;
    }
  }
  // With three contestants, two the same and one not comparable, 2 is not 3 and the result is
  // kExitDiffers. The list cannot be empty here, as an empty one was refused above.
  return counts[0] == static_cast<int>(all.size()) ? kExitSame : kExitDiffers;
}
