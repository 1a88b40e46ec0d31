// standings: the results of a graded contest across all contestants, and
// any report read in UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/atomicfile.h"
#include "common/namelist.h"
#include "common/textdecode.h"
#include "common/usage.h"
#include "standings/standings.h"

namespace {

// Parses the command line into one of two modes. A single report or screen capture is decoded
// straight to standard output by DecodeFile. Otherwise the contest is loaded into one Standings
// object, then the contestants, who are ranked before the outputs are written. The order matters:
// paths are made absolute before loading, because loading changes the current directory, and
// ranking is finished before EmitAll lets several threads read the same Standings. The exit code
// is decided last, from the write failures and the contestants' mismatch flags.
constexpr int kExitMismatch = 1;
using tools::kExitUsage;

void Usage(std::ostream& out) {
  out << "usage: grading standings [--text FILE] [--csv FILE] [--csv-detail FILE] [--json FILE]\n"
         "                         [--html FILE] [--codepage 852|1250] [--screens DIR]\n"
         "                         [--title TEXT] [--locale LOCALE] [--lang hu|en]\n"
         "                         [--contestants FILE [-0]] CONTESTDIR\n"
         "                         [CONTESTANTDIR...]\n"
         "       grading standings [--codepage 852|1250] --report CONTESTANTDIR\n"
         "       grading standings [--codepage 852|1250] --screen FILE\n"
         "\n"
         "Reads verseny.dat in CONTESTDIR and each contestant's grade files as summary\n"
         "does, weighs them with summary's own code, checks every total against the\n"
         "contestant's EREDMENY.TXT and ranks the contestants: equal totals share a\n"
         "rank, and among them the order is by name. A contestant whose grade file is\n"
         "missing, incomplete or one that summary stops on is listed with the reason\n"
         "and no rank. With no output option the text table goes to standard output;\n"
         "FILE - is standard output too. Nothing is written into the contest's or the\n"
         "contestants' directories. Every output is UTF-8.\n"
         "\n"
         "--report: prints DIR/EREDMENY.TXT in UTF-8, each line decoded by its origin:\n"
         "  the report's own texts in code page 1250, each message line in the code\n"
         "  page its checker wrote it in.\n"
         "--screen: prints a screen capture (grade-one --screen; - reads standard\n"
         "  input) in UTF-8 likewise.\n"
         "--screens: where the screen captures are (DIR/NAME.txt, grade-all --screen):\n"
         "  a program's stop line there is told with the contestant.\n"
         "--title: the contest's name in the page and the JSON; default the contest\n"
         "  directory's last name.\n"
         "--locale: whose collation orders names among equal totals and on the page's\n"
         "  name sort (ICU's); default hu. C: the names' bytes.\n"
         "--lang: the language of the page's own words, hu (default) or en.\n"
         "--html: the page sorts its table by a clicked column, or as its address\n"
         "  says: FILE#sort=KEY[:asc|:desc], KEY rank, name, t1..t5 (the tasks) or total.\n"
         "--codepage: the page for bytes of no known text (task names, messages of\n"
         "  unknown checks); default 1250. Lines decoded so are marked as guessed.\n"
      << tools::kNameListHelp
      << "\n"
         "Exit code 0 when written and every report agrees, 1 when a report's total\n"
         "differs from its grade files (each named on standard error), 2 on bad\n"
         "arguments, a contest file that summary would stop on, or a file that cannot\n"
         "be written or read.\n";
}

// Ends the process through std::exit, so the caller's local objects are not destroyed. Its callers
// all run before the first contestant is loaded and before an output is opened, so there is
// nothing half-written to clean up.
[[noreturn]] void Refuse(const std::string& what) {
  tools::PrintBadUse("grading standings", what);
  std::exit(kExitUsage);
}

// A large contest takes a while to read and write: on a terminal, a line
// drawn anew says how far it is, and is cleared once the work is done.
// Elsewhere (a pipe, a file, the drivers) nothing is shown.
class Progress {
 public:
  Progress() : live_(isatty(STDERR_FILENO) == 1) {}
  void Say(const std::string& text, bool now = false) {
    if (!live_) return;
    const auto t = std::chrono::steady_clock::now();
    // At most four redraws a second, however fast contestants are read. A call with `now` set
    // skips this limit, for a message that must show before a long step.
    if (!now && t - last_ < std::chrono::milliseconds(250)) return;
    last_ = t;
    // The carriage return and the erase-to-end-of-line sequence come before the text, so a shorter
    // message leaves no tail of a longer one.
    std::cerr << "\r\x1b[Kstandings: " << text << std::flush;
    drawn_ = true;
  }
  void Clear() {
    // Writes only when a line is showing, so calling it twice, as happens when an output goes to
    // standard output, does no harm.
    if (drawn_) std::cerr << "\r\x1b[K" << std::flush;
    drawn_ = false;
  }

 private:
  bool live_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

struct Output {
  std::string option;
  std::string path;  // absolute, or "-"
};

// Resolves against the current directory at the time of the call, so it has to run before
// contestants are loaded. The path need not exist, which lets it serve output files that are yet
// to be created.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::string abs = std::filesystem::absolute(path, ec).string();
  if (ec) Refuse("cannot make a path of " + tools::DisplayName(path));
  return abs;
}

using Writer = void (*)(const tools::Standings&, tools::Sink&);

Writer WriterOf(const std::string& option) {
  if (option == "--text") return tools::WriteStandingsText;
  if (option == "--csv") return tools::WriteStandingsCsv;
  if (option == "--csv-detail") return tools::WriteStandingsDetailCsv;
  if (option == "--json") return tools::WriteStandingsJson;
  // Whatever is not named above gets the HTML writer, so a new format option needs its own line
  // here as well as in main's list of options that take a value.
  return tools::WriteStandingsHtml;
}

// Standard output, or a file that appears whole under its name or not at all.
// Empty when written, else the line that says why not.
std::string Emit(const tools::Standings& st, const Output& o) {
  // Standard output is written directly: a failure midway leaves what was already sent, unlike the
  // file branch below.
  if (o.path == "-") {
    tools::Sink sink(STDOUT_FILENO);
    WriterOf(o.option)(st, sink);
    if (sink.Finish()) return {};
    return std::string("standings: cannot write standard output: ") + std::strerror(errno);
  }
  tools::TempFile t;
  std::string error;
  if (!tools::CreateOutput(o.path, t)) {
    error = std::string("cannot open it or create a file beside it: ") + std::strerror(errno);
  } else {
    tools::Sink sink(t.fd, !t.inPlace);
    WriterOf(o.option)(st, sink);
    // Finish writes out what is still in the buffer, so it has to succeed before the file is
    // committed. The errno text is copied before DiscardTemp, whose own system calls could change
    // errno.
    if (!sink.Finish()) {
      error = std::strerror(errno);
      tools::DiscardTemp(t);
    } else if (tools::CommitTemp(t, error)) {
      return {};
    }
  }
  return "standings: cannot write " + tools::DisplayName(o.path) + ": " + error;
}

// What an output is written into: outputs into one file (or standard
// output under any name) are written one after another, in their order.
std::string TargetOf(const Output& o) {
  struct stat info;
  // Device and inode identify the file, so a symbolic link, a hard link or /dev/stdout matches the
  // other names of the same target. A file that does not exist yet has no inode and is compared by
  // its path; the two prefixes keep both kinds of key apart.
  bool known = o.path == "-" ? fstat(STDOUT_FILENO, &info) == 0 : stat(o.path.c_str(), &info) == 0;
  if (!known) return "path " + o.path;
  return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Every output, each file in a thread of its own once the ranking is done;
// the lines that say what failed, in the outputs' order.
std::vector<std::string> EmitAll(const tools::Standings& st, const std::vector<Output>& outputs) {
  // targets[g] is the key of groups[g], and a group holds indexes into `outputs`. With an existing
  // a.txt, `--text a.txt --json - --csv a.txt` gives the groups {0, 2} and {1}: the CSV waits for
  // the text, while the JSON is written alongside. All keys are taken before any writing starts.
  std::vector<std::string> targets;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::string target = TargetOf(outputs[i]);
    auto at = std::find(targets.begin(), targets.end(), target);
    if (at == targets.end()) {
      targets.push_back(target);
      groups.emplace_back();
      // push_back may have moved the vector's storage, so the iterator is taken afresh before it
      // is used as an index.
      at = targets.end() - 1;
    }
    groups[static_cast<std::size_t>(at - targets.begin())].push_back(i);
  }
  // Sized up front so that each thread assigns only its own elements and needs no lock. The vector
  // must not grow while threads run.
  std::vector<std::string> errors(outputs.size());
  auto write = [&](const std::vector<std::size_t>& group) {
    for (std::size_t i : group) errors[i] = Emit(st, outputs[i]);
  };
  std::vector<std::thread> threads;
  for (std::size_t g = 1; g < groups.size(); ++g) {
    try {
      threads.emplace_back(write, groups[g]);
    } catch (const std::system_error&) {
      write(groups[g]);  // no thread to be had: here, then
    }
  }
  // The first group runs on the calling thread, so a single output starts no thread. This needs at
  // least one output, which main ensures by adding a default.
  write(groups[0]);
  // The threads hold references to `errors` and `outputs`, so all must be joined before the errors
  // are compacted and returned.
  for (std::thread& t : threads) t.join();
  std::erase(errors, std::string());
  return errors;
}

// Prints a file of the programs' lines in UTF-8: CR LF (or LF) ends a line.
int DecodeFile(const std::string& path,
               tools::DecodedLine (*decode)(std::string_view, tools::CodePage),
               tools::CodePage fallback, const std::string& hint) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) {
      std::cerr << "standings: cannot open " << tools::DisplayName(path) << ": "
                << std::strerror(errno) << hint << "\n";
      return kExitUsage;
    }
  }
  std::istream& in = path == "-" ? std::cin : file;
  std::string mark = "  [guessed: code page " + std::string(tools::CodePageName(fallback)) + "]";
  // Line by line, so that a pipe's lines show as they come.
  for (std::string line; std::getline(in, line);) {
    // getline has already removed the LF, so one trailing CR is what remains of a CR LF ending. A
    // last line without an LF is still printed, and gains one.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    tools::DecodedLine d = decode(line, fallback);
    std::cout << d.utf8 << (d.guessed ? mark : "") << '\n';
    if (path == "-") std::cout.flush();
  }
  std::cout.flush();
  // The flush above brings a late write error into the stream's state, so a full disk or a closed
  // descriptor ends in exit code 2 and not in 0.
  return std::cout ? 0 : kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Output> outputs;
  std::vector<std::string> dirs;
  tools::CodePage fallback = tools::CodePage::k1250;
  std::string report;
  std::string screen;
  std::string screens;
  tools::NameListOption list;
  std::string error;
  std::string title;
  std::string locale = "hu";
  tools::PageLanguage language = tools::PageLanguage::kHungarian;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    if (tools::TakeNameListOption(argc, argv, i, list, error)) {
      if (!error.empty()) Refuse(error);
      continue;
    }
    bool takesValue = a == "--text" || a == "--csv" || a == "--csv-detail" || a == "--json" ||
                      a == "--html" || a == "--codepage" || a == "--report" || a == "--screen" ||
                      a == "--screens" || a == "--title" || a == "--locale" || a == "--lang";
    if (takesValue) {
      if (i + 1 >= argc) Refuse(a + " needs a value");
      // The next argument is taken as the value even when it starts with a dash: `--title --csv`
      // sets the title to "--csv".
      std::string v = argv[++i];
      if (a == "--codepage") {
        if (!tools::ParseCodePage(v, fallback)) Refuse("--codepage takes 852 or 1250, not " + v);
      } else if (a == "--report") {
        report = v;
      } else if (a == "--screen") {
        screen = v;
      } else if (a == "--screens") {
        screens = Absolute(v);
      } else if (a == "--title" || a == "--locale") {
        (a == "--title" ? title : locale) = v;
      } else if (a == "--lang") {
        if (!tools::ParsePageLanguage(v, language))
          Refuse("--lang takes hu or en, not " + tools::DisplayName(v));
      } else {
        // The remaining options are the output formats. They are kept in command-line order, which
        // is also the order of writing within one target and of the failure lines.
        outputs.push_back({a, v == "-" ? v : Absolute(v)});
      }
    } else if (a.size() > 1 && a[0] == '-' && a != "--") {
      Refuse("unknown option " + tools::DisplayName(a));
    } else {
      if (a == "--") {
        // Everything after "--" is a directory, even a name that begins with a dash.
        for (++i; i < argc; ++i) dirs.emplace_back(argv[i]);
        break;
      }
      dirs.push_back(a);
    }
  }

  if (!report.empty() || !screen.empty()) {
    // A `-0` without a list file is refused here too, hence the separate test of list.nul.
    if (!dirs.empty() || !outputs.empty() || !list.file.empty() || list.nul ||
        (!report.empty() && !screen.empty())) {
      Refuse("--report and --screen take one path and no other argument");
    }
    if (!report.empty()) {
      return DecodeFile(report + "/EREDMENY.TXT", tools::DecodeReportLine, fallback,
                        ": has summary been run in " + tools::DisplayName(report) + "?");
    }
    return DecodeFile(screen, tools::DecodeScreenLine, fallback, "");
  }
  if (!tools::ReadNameList(list, dirs, error)) Refuse(error);
  if (dirs.empty()) Refuse("no CONTESTDIR given");
  // Tested before the general case below, so that an empty list is named as the cause.
  if (dirs.size() == 1 && !list.file.empty()) {
    Refuse("the list " + tools::DisplayName(list.file) + " names no contestant directory");
  }
  if (dirs.size() < 2) Refuse("no CONTESTANTDIR given");
  if (outputs.empty()) outputs.push_back({"--text", "-"});

  std::vector<std::string> absolute;
  for (const std::string& d : dirs) absolute.push_back(Absolute(d));
  // Holds the starting directory open while loading changes the current one. If it cannot be
  // opened, the return is skipped and the run goes on, since the output paths are already
  // absolute.
  int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

  tools::Standings st;
  std::optional<tools::NameOrder> names = tools::NameOrder::ForLocale(locale, error);
  if (!names) Refuse("--locale: " + error);
  st.names = *names;
  st.title = tools::DisplayName(title.empty() ? tools::LastName(absolute[0]) : title);
  st.language = language;
  st.fallback = fallback;
  st.screensDir = screens;
  if (!tools::LoadStandingsContest(dirs[0], absolute[0], st, error)) {
    std::cerr << "standings: " << error << "\n";
    return kExitUsage;
  }
  Progress progress;
  // The first path is the contest directory, so it is not counted. This is computed before that
  // entry is erased below.
  const std::string of = " of " + std::to_string(absolute.size() - 1) + " contestants";
  // Both vectors lose their first entry together, so that the same index still names the same
  // contestant as given and as an absolute path.
  dirs.erase(dirs.begin());
  absolute.erase(absolute.begin());
  tools::LoadContestants(dirs, absolute, st, [&](std::size_t read) {
    progress.Say("read " + std::to_string(read) + of);
  });
  if (home >= 0) {
    // A failure to return is reported but does not stop the run.
    if (fchdir(home) != 0) std::perror("standings: back to the starting directory");
    close(home);
  }
  tools::RankContestants(st);

  // Standard output may be the same terminal: then the line goes first.
  std::string files;
  bool toStdout = false;
  for (const Output& o : outputs) {
    toStdout = toStdout || o.path == "-";
    files += (files.empty() ? "" : ", ") + tools::DisplayName(o.path);
  }
  if (toStdout) {
    progress.Clear();
  } else {
    // Forced past the redraw limit, since the last "read" message may have been drawn only a
    // moment ago.
    progress.Say("writing " + files, true);
  }
  std::vector<std::string> failures = EmitAll(st, outputs);
  progress.Clear();
  for (const std::string& f : failures) std::cerr << f << "\n";
  bool written = failures.empty();

  int mismatches = 0;
  int unranked = 0;
  for (const tools::Contestant& c : st.contestants) {
    // A contestant whose report differs is not rankable, so it is counted both here and among the
    // mismatches.
    if (c.rank == 0) ++unranked;
    if (!c.mismatch) continue;
    ++mismatches;
    // Prints all of the contestant's problems, so other notes may appear beside the differing
    // total. Contestants without a mismatch are covered only by the summary count below.
    for (const std::string& p : c.problems) {
      std::cerr << "standings: " << c.shown << ": " << p << "\n";
    }
  }
  if (unranked > 0) {
    std::cerr << "standings: " << unranked << " of " << st.contestants.size()
              << " contestants have no rank; the notes say why\n";
  }
  // A failed write outweighs a mismatch: with both, the exit code is 2. Contestants without a rank
  // do not change the code by themselves, so one missing grade file among 30 contestants prints "1
  // of 30" and still exits with 0.
  if (!written) return kExitUsage;
  return mismatches > 0 ? kExitMismatch : 0;
}
