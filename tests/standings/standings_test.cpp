// standings on a graded copy of the example and on copies made to go wrong:
// every format against reviewed files, the totals against every report, the
// texts decoded by their origin, hostile names escaped, faults listed.
//
// STANDINGS_UPDATE_EXPECTED=1 writes the example's outputs over the reviewed
// files in tests/standings/expected; review the difference before committing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = SOURCE_DIR;
const fs::path kExpected = kSource / "tests/standings/expected";
const fs::path kSchema = kSource / "tools/standings/standings.schema.json";
const fs::path kScripts = kSource / "tests/standings";
const char* const kPython = "/usr/bin/python3";  // Debian's, with its packages

const std::vector<std::string> kContestants = {"anna", "bela", "cecil", "dora", "ede", "feri"};

// A graded copy of the example: the contest's files with the jury's program
// its settings name and, per contestant, the runner's records and the grade
// files and report that grading leaves (examples/expected).
void GradedExample(const fs::path& root) {
  fs::copy(kSource / "examples/contest", root / "contest", fs::copy_options::recursive);
  fs::copy(EXAMPLE_JURY_DIR, root / "contest");
  for (const std::string& name : kContestants) {
    fs::create_directories(root / name);
    for (const auto& e : fs::directory_iterator(kSource / "examples/expected" / name)) {
      if (e.path().filename() != "screen.txt") fs::copy(e.path(), root / name);
    }
    for (const auto& e : fs::directory_iterator(kSource / "examples/contestants" / name)) {
      if (e.path().extension() == ".run") fs::copy(e.path(), root / name);
    }
  }
}

void CopyContestant(const fs::path& root, const std::string& from, const std::string& to) {
  fs::copy(root / from, root / to, fs::copy_options::recursive);
}

struct Result {
  int exitCode = -1;
  std::string out;  // standard output and standard error together
};

// Runs `program` in `cwd` with standard error joined to standard output.
Result RunJoined(const std::string& program, const fs::path& cwd, std::vector<std::string> args) {
  blackbox::RunOptions o;
  o.cwd = cwd;
  o.args = {"-c", "exec \"$0\" \"$@\" 2>&1", program};
  o.args.insert(o.args.end(), args.begin(), args.end());
  blackbox::RunResult r = blackbox::Run("/bin/sh", o);
  return {r.exitCode, r.out};
}

Result Standings(const fs::path& cwd, std::vector<std::string> args) {
  return RunJoined(STANDINGS_PROGRAM, cwd, std::move(args));
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Read(const fs::path& p) {
  std::optional<std::string> s = blackbox::ReadFile(p);
  EXPECT_TRUE(s) << p;
  return s.value_or("");
}

bool HavePython(const std::string& module) {
  return access(kPython, X_OK) == 0 &&
         std::system((std::string(kPython) + " -c 'import " + module + "' 2>/dev/null").c_str()) ==
             0;
}

#define SKIP_WITHOUT_PYTHON(module)                                                              \
  if (!HavePython(module)) {                                                                     \
    GTEST_SKIP() << kPython << " with the module " << (module) << " is missing (Debian: python3" \
                 << (std::string(module) == "jsonschema" ? "-jsonschema" : "") << ")";           \
  }

Result Python(const fs::path& cwd, const std::string& script, std::vector<std::string> args) {
  args.insert(args.begin(), (kScripts / script).string());
  return RunJoined(kPython, cwd, std::move(args));
}

// The total of a report's totals line, read here without the tool.
std::string ReportTotal(const std::string& report) {
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t at = line.find("sszpontsz\xE1m = ");
    if (at != std::string::npos) {
      std::string total = line.substr(at + 14);
      if (!total.empty() && total.back() == '\r') total.pop_back();
      return total;
    }
  }
  return "none";
}

class Example : public ::testing::Test {
 protected:
  void SetUp() override { GradedExample(dir_.path()); }
  const fs::path& root() const { return dir_.path(); }
  std::vector<std::string> Args() const { return With({"contest"}, kContestants); }
  // The standings in every format, the page in English: d.csv (detail),
  // s.json, s.txt, s.html.
  void WriteEveryFormatInEnglish() {
    Result r = Standings(root(), With({"--csv-detail", "d.csv", "--json", "s.json", "--text",
                                       "s.txt", "--html", "s.html", "--lang", "en"},
                                      Args()));
    EXPECT_EQ(r.exitCode, 0) << r.out;
  }
  blackbox::TempDir dir_;
};

std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    files.push_back(fs::relative(e.path(), root).string() + " " +
                    std::to_string(e.is_regular_file() ? fs::file_size(e.path()) : 0));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(Example, EveryFormatEqualsItsReviewedFile) {
  std::vector<std::string> before = Listing(root());
  Result r = Standings(
      root(), With({"--text", "standings.txt", "--csv", "standings.csv", "--csv-detail",
                    "standings-detail.csv", "--json", "standings.json", "--html", "standings.html"},
                   Args()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  bool update = std::getenv("STANDINGS_UPDATE_EXPECTED") != nullptr;
  for (const char* file :
       {"standings.txt", "standings.csv", "standings-detail.csv", "standings.json"}) {
    if (update)
      fs::copy_file(root() / file, kExpected / file, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Read(root() / file), Read(kExpected / file)) << file;
  }
  // With no output option the text table goes to standard output.
  Result plain = Standings(root(), Args());
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, Read(kExpected / "standings.txt"));
  // Nothing is written into the contest's or a contestant's directory.
  for (const char* file : {"standings.txt", "standings.csv", "standings-detail.csv",
                           "standings.json", "standings.html"}) {
    fs::remove(root() / file);
  }
  EXPECT_EQ(Listing(root()), before);
}

// On a terminal a long run shows how far it is, in one line drawn anew and
// cleared at the end (elsewhere nothing: the test above).
TEST_F(Example, ProgressOnATerminalIsOneLineClearedAtTheEnd) {
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/script (util-linux)";
  std::string command = std::string("'") + STANDINGS_PROGRAM + "' --html page.html contest";
  for (const std::string& name : kContestants) command += " " + name;
  Result r = RunJoined("/usr/bin/script", root(), {"-qec", command, "/dev/null"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("\r\x1b[Kstandings: read 0 of 6 contestants"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("standings: writing " + (root() / "page.html").string()), std::string::npos)
      << r.out;
  const std::string cleared = "\r\x1b[K";
  ASSERT_GE(r.out.size(), cleared.size());
  EXPECT_EQ(r.out.substr(r.out.size() - cleared.size()), cleared) << blackbox::Escape(r.out);
}

// The contestants are read, and the outputs written, in threads; with none
// to be had (an unprivileged user's process limit of one), the tool's own
// thread does it all, to the same bytes.
TEST_F(Example, WithNoThreadToBeHadTheOutputsAreTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as nobody under a process limit";
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit (util-linux)";
  for (int i = 0; i < 20; ++i) CopyContestant(root(), "anna", "anna" + std::to_string(i));
  std::vector<std::string> args = {"--csv-detail", "-",         "--json", "-",
                                   "--html",       "/dev/null", "contest"};
  for (const auto& e : fs::directory_iterator(root())) {
    if (e.path().filename() != "contest") args.push_back(e.path().filename());
  }
  Result threaded = Standings(root(), args);
  ASSERT_EQ(threaded.exitCode, 0) << threaded.out;
  for (const auto& e : fs::recursive_directory_iterator(root())) {
    fs::permissions(e.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
  }
  fs::permissions(root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  // The leak check of a sanitized build needs a thread of its own at the end.
  blackbox::RunOptions o{.cwd = root(), .env = {{"LSAN_OPTIONS", "detect_leaks=0"}}, .uid = 65534u};
  o.args =
      With({"-c", "exec /usr/bin/prlimit --nproc=1 \"$0\" \"$@\" 2>&1", STANDINGS_PROGRAM}, args);
  blackbox::RunResult alone = blackbox::Run("/bin/sh", o);
  EXPECT_EQ(alone.exitCode, 0) << alone.out.substr(0, 2000);
  EXPECT_TRUE(alone.out == threaded.out) << alone.out.substr(0, 2000);
}

// The directories from a list, on standard input or in a file, a line each
// or NUL-separated, give the table of the same directories as arguments;
// names with a blank, a leading "-" or a newline go through whole.
TEST_F(Example, ContestantsFromAList) {
  CopyContestant(root(), "anna", "-a b");
  CopyContestant(root(), "bela", "new\nline");
  for (const fixture::ContestantList& list : fixture::kContestantLists) {
    SCOPED_TRACE(blackbox::Escape(list.Bytes("")));
    Result plain = Standings(root(), With({"--csv", "-", "--", "contest"}, list.names));
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    blackbox::RunOptions o{.cwd = root(), .args = With({"--csv", "-"}, list.Options("list"))};
    o.args.push_back("contest");
    if (list.onStdin) {
      o.stdinBytes = list.Bytes("");
    } else {
      blackbox::WriteFile(root() / "list", list.Bytes(""));
    }
    blackbox::RunResult r = blackbox::Run(STANDINGS_PROGRAM, o);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, plain.out);
  }
  blackbox::WriteFile(root() / "list", "\n");
  EXPECT_EQ(Standings(root(), {"--contestants", "list", "contest"}).out,
            "grading standings: the list list names no contestant directory (see grading "
            "standings --help)\n");
}

TEST_F(Example, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  // A pipe stands for a device such as /dev/null: it must stay what it is.
  ASSERT_EQ(mkfifo((root() / "out.fifo").c_str(), 0600), 0);
  Result r = RunJoined("/bin/sh", root(),
                       {"-c", "timeout 20 cat out.fifo > got & \"$0\" --text out.fifo \"$@\"; wait",
                        STANDINGS_PROGRAM, "contest", "anna"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  struct stat info;
  ASSERT_EQ(stat((root() / "out.fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(Read(root() / "got").substr(0, 55),
            "Rank  Contestant  POLC  VASAR  GYOK  SZINEZ  Total  Max");
}

TEST_F(Example, EveryTotalIsTheReportsAndAMismatchIsAnError) {
  Result r = Standings(root(), With({"--csv", "-"}, Args()));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::istringstream csv(r.out);
  std::string line;
  std::getline(csv, line);
  int rows = 0;
  while (std::getline(csv, line)) {
    // rank,name,POLC,VASAR,GYOK,SZINEZ,total,max,note
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
    ASSERT_GE(f.size(), 8u) << line;
    EXPECT_EQ(f[6], ReportTotal(Read(root() / f[1] / "EREDMENY.TXT"))) << f[1];
    ++rows;
  }
  EXPECT_EQ(rows, 6);

  // A report that says otherwise than its grade files: its total, or its
  // maximum by one point.
  const std::string good = Read(root() / "anna/EREDMENY.TXT");
  const struct {
    std::string from, to, want;
  } cases[] = {
      {"= 88\r\n", "= 87\r\n", "says 87 of 88, the grade files give 88 of 88"},
      {"Max.( 88)", "Max.( 87)", "says 88 of 87, the grade files give 88 of 88"},
  };
  for (const auto& c : cases) {
    std::string report = good;
    std::size_t at = report.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    report.replace(at, c.from.size(), c.to);
    blackbox::WriteFile(root() / "anna/EREDMENY.TXT", report);
    Result bad = Standings(root(), With({"--text", "t.txt"}, Args()));
    EXPECT_EQ(bad.exitCode, 1) << c.to;
    EXPECT_NE(bad.out.find("standings: anna: EREDMENY.TXT " + c.want), std::string::npos)
        << bad.out;
    std::string text = Read(root() / "t.txt");
    EXPECT_NE(text.find("\n   -  anna "), std::string::npos) << c.to << "\n" << text;
  }
}

TEST_F(Example, ReportsReadInUtf8ByOrigin) {
  // Every text of a known origin is decoded in its own code page; only the
  // messages of SZINEZ's checker, the jury's own program, are of no known
  // origin: read in the fallback page (they are 1250), and marked so.
  const std::string guess = "  [guessed: code page 1250]\n";
  const struct {
    std::string contestant;
    std::vector<std::string> lines;
    std::size_t guessed;  // how many lines are marked
  } cases[] = {
      {"cecil",
       {" 2.1 HIBA: Hibás ültetés\n", " 4.1 HIBA: Output formátum hiba\n", "Értékelési üzenetek:\n",
        "Összpontszám = 48\n", "Futási idő(mp)/teszteset:\n",
        " 3.1 HIBA: 3. és 6. csúcs szomszédos, de mindkettő színe 2" + guess},
       2},
      {"dora",
       {" 8.1 HIBA: Időlimit túllépés\n", " 1.1 HIBA: 1. sor 1. szó: várt 1.732050808, kapott 1\n",
        " 6.1 HIBA: 40. csúcs színe: hiányzik" + guess},
       6},
      {"feri",
       {"HIBA: Output formátum hiba\n", "HIBA: Nincs output állomány\n",
        " 1.1 HIBA: 1. csúcs színe: várt szám, kapott \"1,1,2,2,1\"" + guess},
       6},
  };
  for (const auto& c : cases) {
    Result r = Standings(root(), {"--report", c.contestant});
    EXPECT_EQ(r.exitCode, 0) << c.contestant;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << c.contestant << ": " << line << r.out;
    }
    std::size_t marked = 0;
    for (std::size_t at = r.out.find("guessed"); at != std::string::npos;
         at = r.out.find("guessed", at + 1))
      ++marked;
    EXPECT_EQ(marked, c.guessed) << r.out;
    EXPECT_EQ(r.out.find("\xEF\xBF\xBD"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
  }
  // Bytes of no known text (here a task name in 1250) are read in the
  // stated page and the line says so.
  blackbox::WriteFile(root() / "own/EREDMENY.TXT", "\xC1RV------\r\n 1.1 HELYES\r\n");
  Result guessed = Standings(root(), {"--report", "own"});
  EXPECT_EQ(guessed.out, "ÁRV------  [guessed: code page 1250]\n 1.1 HELYES\n");
  Result other = Standings(root(), {"--codepage", "852", "--report", "own"});
  EXPECT_EQ(other.out, "┴RV------  [guessed: code page 852]\n 1.1 HELYES\n");
  Result missing = Standings(root(), {"--report", "contest"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.out.find("has summary been run in contest?"), std::string::npos) << missing.out;
}

TEST_F(Example, JsonFollowsTheSchema) {
  SKIP_WITHOUT_PYTHON("jsonschema");
  ASSERT_EQ(Standings(root(), With({"--json", "s.json"}, Args())).exitCode, 0);
  Result v = Python(
      root(), "validate_json.py",
      {kSchema.string(), "s.json", "format_version", "contestants.*.name", "contestants.*.total"});
  EXPECT_EQ(v.exitCode, 0) << v.out;
  EXPECT_EQ(v.out,
            "3\n"
            "\"anna\"\t\"dora\"\t\"cecil\"\t\"ede\"\t\"feri\"\t\"bela\"\n"
            "88\t53\t48\t48\t42\t37\n");
}

TEST_F(Example, HtmlHoldsEveryContestantAndTotal) {
  SKIP_WITHOUT_PYTHON("html.parser");
  ASSERT_EQ(Standings(root(), With({"--html", "s.html"}, Args())).exitCode, 0);
  Result t = Python(root(), "html_table.py", {"s.html"});
  EXPECT_EQ(t.exitCode, 0) << t.out;
  EXPECT_EQ(t.out, "anna\t88\ndora\t53\ncecil\t48\nede\t48\nferi\t42\nbela\t37\n");
  std::string html = Read(root() / "s.html");
  // Self-contained: nothing is fetched.
  for (const char* outside : {"src=", "href=\"http", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_NE(html.find("HIBA: Időlimit túllépés"), std::string::npos);
}

// The browser: on PATH as chromium, or named by $CHROMIUM.
std::string Chromium() {
  if (const char* c = std::getenv("CHROMIUM")) return c;
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/snap/bin"}) {
    fs::path p = fs::path(dir) / "chromium";
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

#define SKIP_WITHOUT_CHROMIUM()                                            \
  if (Chromium().empty()) {                                                \
    GTEST_SKIP() << "no chromium (Debian package chromium, or $CHROMIUM)"; \
  }

// Headless Chromium on `url` in `cwd` (its profile there too), its output in
// `out`, its own log in chromium.log.
blackbox::RunResult RunChromium(const fs::path& cwd, std::vector<std::string> args,
                                const std::string& url, const std::string& out) {
  std::vector<std::string> base = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + (cwd / "profile").string()};
  // Its own sandbox cannot start as root.
  if (geteuid() == 0) base.insert(base.begin(), "--no-sandbox");
  args.insert(args.begin(), base.begin(), base.end());
  args.push_back(url);
  blackbox::RunOptions o;
  o.cwd = cwd;
  o.args = {"-c",
            "HOME=\"$PWD\" out=$1; shift; exec timeout 120 \"$0\" \"$@\" >\"$out\" 2>chromium.log",
            Chromium(), out};
  o.args.insert(o.args.end(), args.begin(), args.end());
  return blackbox::Run("/bin/sh", o);
}

std::string FileUrl(const fs::path& p) { return "file://" + p.string(); }

TEST_F(Example, HtmlRendersInHeadlessChromium) {
  SKIP_WITHOUT_CHROMIUM();
  SKIP_WITHOUT_PYTHON("zlib");
  ASSERT_EQ(Standings(root(), With({"--html", "s.html"}, Args())).exitCode, 0);
  blackbox::RunResult r = RunChromium(
      root(), {"--window-size=1100,1400", "--screenshot=" + (root() / "s.png").string()},
      FileUrl(root() / "s.html"), "/dev/null");
  ASSERT_EQ(r.exitCode, 0) << Read(root() / "chromium.log");
  ASSERT_TRUE(fs::exists(root() / "s.png")) << Read(root() / "chromium.log");
  Result png = Python(root(), "png_not_blank.py", {"s.png"});
  EXPECT_EQ(png.exitCode, 0) << png.out;
  std::cout << "rendered: " << png.out;
}

// Hungarian names with equal totals, each with the results of an example
// contestant, and one whose name is markup that sets the title if it ever
// ran.
class Names : public Example {
 protected:
  void SetUp() override {
    Example::SetUp();
    for (const auto& [from, to] : kCopies) CopyContestant(root(), from, to);
  }
  std::vector<std::string> Args() const {
    std::vector<std::string> args = {"contest"};
    for (const auto& [from, to] : kCopies) args.push_back(to);
    return args;
  }
  // The names in the page's table after the script ran on `fragment`.
  std::string Sorted(const std::string& page, const std::string& fragment) {
    blackbox::RunResult r =
        RunChromium(root(), {"--dump-dom"}, FileUrl(root() / page) + fragment, "dom.html");
    EXPECT_EQ(r.exitCode, 0) << Read(root() / "chromium.log");
    std::string dom = Read(root() / "dom.html");
    EXPECT_EQ(dom.find("<title>pwned"), std::string::npos) << "page text ran as markup";
    Result t = Python(root(), "html_table.py", {"dom.html"});
    EXPECT_EQ(t.exitCode, 0) << t.out;
    std::string names;
    std::istringstream in(t.out);
    for (std::string line; std::getline(in, line);) {
      names += (names.empty() ? "" : " ") + line.substr(0, line.find('\t'));
    }
    return names;
  }
  const std::vector<std::pair<std::string, std::string>> kCopies = {
      {"anna", "zsófia"},
      {"anna", "ödön"},
      {"dora", "éva"},
      {"anna", "ágnes"},
      {"bela", "csaba"},
      {"cecil", "cecil2"},
      {"feri", "<img src=x onerror=\"document.title='pwned'\">"}};
};

const std::string kImg = "<img src=x onerror=\"document.title='pwned'\">";

TEST_F(Names, TiesAndTheNameOrderFollowTheLocale) {
  ASSERT_EQ(Standings(root(), With({"--csv", "hu.csv", "--text", "hu.txt"}, Args())).exitCode, 0);
  ASSERT_EQ(Standings(root(), With({"--locale", "C", "--csv", "c.csv", "--text", "c.txt"}, Args()))
                .exitCode,
            0);
  EXPECT_NE(Read(root() / "hu.csv")
                .find("1,ágnes,36,30,10,12,88,88,\r\n1,ödön,36,30,10,12,88,88,\r\n"
                      "1,zsófia,36,30,10,12,88,88,\r\n"),
            std::string::npos);
  EXPECT_NE(Read(root() / "c.csv")
                .find("1,zsófia,36,30,10,12,88,88,\r\n1,ágnes,36,30,10,12,88,88,\r\n"
                      "1,ödön,36,30,10,12,88,88,\r\n"),
            std::string::npos);
  EXPECT_NE(Read(root() / "hu.txt").find("by name, in Hungarian collation.\n"), std::string::npos);
  EXPECT_NE(Read(root() / "c.txt").find("by name, in byte order.\n"), std::string::npos);
}

// The page's sort script in a real browser: the order an address asks for,
// and a click on a column's head.
TEST_F(Names, ThePageSortsAsItsAddressSaysInABrowser) {
  SKIP_WITHOUT_CHROMIUM();
  SKIP_WITHOUT_PYTHON("html.parser");
  ASSERT_EQ(Standings(root(), With({"--html", "hu.html"}, Args())).exitCode, 0);
  ASSERT_EQ(Standings(root(), With({"--locale", "C", "--html", "c.html"}, Args())).exitCode, 0);
  const std::string table = "ágnes ödön zsófia éva cecil2 " + kImg + " csaba";
  const struct {
    std::string page, fragment, order;
  } cases[] = {
      {"hu.html", "", table},
      {"hu.html", "#sort=rank", table},
      {"hu.html", "#sort=name", kImg + " ágnes cecil2 csaba éva ödön zsófia"},
      {"hu.html", "#sort=name:desc", "zsófia ödön éva csaba cecil2 ágnes " + kImg},
      // Scores highest first; equal ones keep the table's order.
      {"hu.html", "#sort=total", table},
      {"hu.html", "#sort=total:asc", "csaba " + kImg + " cecil2 éva ágnes ödön zsófia"},
      {"hu.html", "#sort=t2:asc", "csaba cecil2 " + kImg + " ágnes ödön zsófia éva"},
      {"hu.html", "#sort=nothing", table},
      {"c.html", "#sort=name", kImg + " cecil2 csaba zsófia ágnes éva ödön"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorted(c.page, c.fragment), c.order) << c.page << c.fragment;
  }
}

// A page that holds the standings page in a frame `width` pixels wide and,
// once it is loaded, runs `script` on its window w and document d, then
// writes what the script returns into its body's data-out.
std::string Framed(const fs::path& root, const std::string& page, int width,
                   const std::string& script) {
  blackbox::WriteFile(root / "frame.html",
                      "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" +
                          page + "\" style=\"border:0;width:" + std::to_string(width) +
                          "px;height:800px\"></iframe><script>"
                          "document.getElementById('f').addEventListener('load',function(){"
                          "var w=this.contentWindow,d=w.document;"
                          "document.body.setAttribute('data-out',(function(){" +
                          script + "})());});</script></body></html>\n");
  // The frame's document is the test's to read: file: pages are of no
  // origin otherwise.
  blackbox::RunResult r = RunChromium(root, {"--allow-file-access-from-files", "--dump-dom"},
                                      FileUrl(root / "frame.html"), "frame.dom");
  EXPECT_EQ(r.exitCode, 0) << Read(root / "chromium.log");
  std::string dom = Read(root / "frame.dom");
  std::size_t at = dom.find("data-out=\"");
  if (at == std::string::npos) return "no data-out in " + dom.substr(0, 2000);
  at += 10;
  return dom.substr(at, dom.find('"', at) - at);
}

TEST_F(Names, ThePageSortsOnAClick) {
  SKIP_WITHOUT_CHROMIUM();
  ASSERT_EQ(Standings(root(), With({"--html", "s.html"}, Args())).exitCode, 0);
  std::string out = Framed(root(), "s.html", 1000,
                           "function names(){return Array.prototype.map.call("
                           "d.querySelectorAll('#standings tbody tr'),function(r){"
                           "return r.cells[0].textContent+':'+r.dataset.i;}).join(' ');}"
                           "var th=d.querySelector('#standings th[data-sort=total]'),seen=[];"
                           "th.click();seen.push(w.location.hash+' '+names());"
                           "th.click();seen.push(w.location.hash+' '+names());"
                           "return seen.join(' | ');");
  // Ranks and table places: a first click on a score sorts highest first,
  // a second lowest first, equal totals in the table's order both times.
  EXPECT_EQ(out,
            "#sort=total:desc 1:0 1:1 1:2 4:3 5:4 6:5 7:6 | "
            "#sort=total:asc 7:6 6:5 5:4 4:3 1:0 1:1 1:2");
}

TEST_F(Example, ThePageReadsOnAPhone) {
  SKIP_WITHOUT_CHROMIUM();
  ASSERT_EQ(Standings(root(), With({"--html", "s.html"}, Args())).exitCode, 0);
  // At 360 px the page is no wider than the screen; the standings table
  // scrolls in its box, and scrolled to its end still shows the names.
  std::string out = Framed(
      root(), "s.html", 360,
      "var box=d.getElementById('standings').parentNode;box.scrollLeft=100000;"
      "var left=box.getBoundingClientRect().left;"
      "var cell=function(n){return Math.round("
      "box.querySelector('tbody tr td:nth-child('+n+')').getBoundingClientRect().left-left);};"
      "return [d.documentElement.scrollWidth<=w.innerWidth,box.scrollWidth>box.clientWidth,"
      "box.scrollLeft>0,cell(2),cell(1)<0].join(' ');");
  EXPECT_EQ(out, "true true true 0 true");
}

// Contestants whose names a table, a CSV, JSON or a page could mistake for
// their own syntax, each with anna's results.
const std::vector<std::pair<std::string, std::string>> kHostileNames = {
    {"a,b", "a,b"},
    {"q\"uote", "q\"uote"},
    {"<script>alert(1)", "<script>alert(1)"},
    {"with blank", "with blank"},
    {"\xE1rv\xFF", "\\xE1rv\\xFF"},
};

TEST_F(Example, HostileNamesComeOutEscapedInEveryFormat) {
  std::vector<std::string> args = {"--text", "s.txt",  "--csv",  "s.csv",  "--csv-detail", "d.csv",
                                   "--json", "s.json", "--html", "s.html", "contest"};
  // Ordered by the names as shown, in Hungarian collation: punctuation
  // (the backslash of \xE1) before letters.
  for (const auto& [name, shown] : kHostileNames) {
    CopyContestant(root(), "anna", name);
    args.push_back(name);
  }
  Result r = Standings(root(), args);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::string text = Read(root() / "s.txt");
  std::string csv = Read(root() / "s.csv");
  std::string detail = Read(root() / "d.csv");
  std::string json = Read(root() / "s.json");
  std::string html = Read(root() / "s.html");
  for (const std::string* out : {&text, &csv, &detail, &json, &html}) {
    EXPECT_EQ(out->find("\xE1rv\xFF"), std::string::npos) << "raw bytes of a name";
  }
  EXPECT_NE(text.find("   1  \\xE1rv\\xFF "), std::string::npos) << text;
  EXPECT_NE(text.find("   1  with blank "), std::string::npos) << text;
  // RFC 4180: quoted, quotes doubled; the rest as it is.
  for (const char* row :
       {"1,\"a,b\",36,30,10,12,88,88,\r\n", "1,\"q\"\"uote\",36,30,10,12,88,88,\r\n",
        "1,<script>alert(1),36,30,10,12,88,88,\r\n", "1,with blank,36,30,10,12,88,88,\r\n",
        "1,\\xE1rv\\xFF,36,30,10,12,88,88,\r\n"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
  }
  EXPECT_NE(
      detail.find("\"q\"\"uote\",POLC,graded,1,1,1,1,1,HELYES,no,0.00,OK,,,,,Criterion 1\r\n"),
      std::string::npos);
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)"), std::string::npos);
  EXPECT_EQ(json.find("<script>"), std::string::npos);
  EXPECT_NE(json.find(R"x("name":"\u003cscript\u003ealert(1)")x"), std::string::npos);
  EXPECT_NE(json.find(R"("name":"q\"uote")"), std::string::npos);
  EXPECT_NE(json.find(R"("name":"\\xE1rv\\xFF","name_escaped":true)"), std::string::npos);

  if (HavePython("jsonschema")) {
    Result v =
        Python(root(), "validate_json.py", {kSchema.string(), "s.json", "contestants.*.name"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
    EXPECT_EQ(v.out,
              "\"\\\\xE1rv\\\\xFF\"\t\"<script>alert(1)\"\t\"a,b\"\t\"q\\\"uote\"\t"
              "\"with blank\"\n");
  }
  if (HavePython("html.parser")) {
    Result t = Python(root(), "html_table.py", {"s.html"});
    EXPECT_EQ(t.exitCode, 0) << t.out;
    EXPECT_EQ(t.out,
              "\\xE1rv\\xFF\t88\n<script>alert(1)\t88\na,b\t88\nq\"uote\t88\n"
              "with blank\t88\n");
  }
}

TEST_F(Example, FaultsAreListedWithTheirReasons) {
  // No VASAR grade file, as its checker leaves none when it stops before
  // writing (the driver removes an earlier one first).
  CopyContestant(root(), "bela", "nogrd");
  fs::remove(root() / "nogrd/VASAR.grd");
  fs::remove(root() / "nogrd/EREDMENY.TXT");
  // A grade file cut short, as a checker leaves it when it stops while
  // writing: summary would weigh the rest as zeros.
  CopyContestant(root(), "cecil", "cut");
  std::string grd = Read(root() / "cut/POLC.grd");
  blackbox::WriteFile(root() / "cut/POLC.grd", grd.substr(0, 256));
  // A grade file summary stops on: a result outside 0..65535.
  CopyContestant(root(), "dora", "stops");
  std::string vasar = Read(root() / "stops/VASAR.grd");
  blackbox::WriteFile(root() / "stops/VASAR.grd", "99999" + vasar.substr(3));
  fs::remove(root() / "stops/EREDMENY.TXT");
  Result summary = RunJoined(SUMMARY_PROGRAM, root() / "stops", {"../contest"});
  std::string stopLine = summary.out.substr(summary.out.rfind("Runtime error"));
  stopLine = stopLine.substr(0, stopLine.size() - 3);  // ".\r\n"
  // A report left from an earlier run beside a missing grade file.
  CopyContestant(root(), "ede", "stale");
  fs::remove(root() / "stale/POLC.grd");

  Result r = Standings(
      root(), With({"--text", "s.txt", "--csv", "s.csv", "--json", "s.json", "--html", "s.html"},
                   With(Args(), {"nogrd", "cut", "stops", "stale"})));
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(r.out,
            "standings: stale: POLC.GRD cannot be opened (error 2: file not found)\n"
            "standings: stale: EREDMENY.TXT says 48, but summary would write no report from "
            "these grade files: is it from an earlier run?\n"
            "standings: 4 of 10 contestants have no rank; the notes say why\n");
  std::string text = Read(root() / "s.txt");
  for (const std::string& line : {
           std::string("   -  cut             18?       12    10       8     48   88\n"
                       "   -  nogrd            15  missing     5       6      -   88\n"
                       "   -  stale       missing        0    10       2      -   88\n"
                       "   -  stops            21  stopped     2       0      -   88\n"),
           std::string("  cut: POLC.GRD ends after 13 of its 27 lines: did its checker stop while "
                       "writing it?\n"),
           std::string("  nogrd: VASAR.GRD cannot be opened (error 2: file not found)\n"),
           "  stops: summary stops reading VASAR.GRD: " + stopLine +
               " (range check error, while testing a result (0..65535))\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  std::string csv = Read(root() / "s.csv");
  EXPECT_NE(csv.find(",nogrd,15,,5,6,,88,VASAR.GRD cannot be opened (error 2: file not found)\r\n"),
            std::string::npos)
      << csv;
  if (HavePython("jsonschema")) {
    Result v = Python(root(), "validate_json.py",
                      {kSchema.string(), "s.json", "contestants.*.name", "contestants.*.rank",
                       "contestants.*.tasks.*.state"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
    EXPECT_NE(v.out.find("\"cut\"\t\"nogrd\"\t\"stale\"\t\"stops\"\n"), std::string::npos) << v.out;
  }
}

// Every file of a contestant is found without regard to letter case, as
// summary finds grade files: a report under another spelling is checked too.
TEST_F(Example, FilesOfAnyCaseAreRead) {
  CopyContestant(root(), "anna", "lower");
  fs::rename(root() / "lower/POLC.grd", root() / "lower/polc.GRD");
  std::string report = Read(root() / "lower/EREDMENY.TXT");
  fs::remove(root() / "lower/EREDMENY.TXT");
  report.replace(report.rfind(" = 88"), 5, " = 87");
  blackbox::WriteFile(root() / "lower/eredmeny.txt", report);
  fs::rename(root() / "lower/POLC.run", root() / "lower/polc.RUN");
  Result r = Standings(root(), {"--csv-detail", "-", "contest", "lower"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.out.find("standings: lower: EREDMENY.TXT says 87 of 88, the grade files give 88 of 88\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("missing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lower,POLC,graded,1,1,1,1,1,HELYES,no,0.00,OK,,,,,Criterion 1\r\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Example, ACheckerStopOnTheScreenIsToldWithItsTask) {
  // The real checker stops on an unreadable test input before it writes its
  // grade file; the other tasks graded as in the example.
  fs::copy(kSource / "examples/contestants/anna", root() / "stopped", fs::copy_options::recursive);
  for (const char* task : {"VASAR", "GYOK", "SZINEZ"})
    fs::copy(kSource / "examples/expected/anna" / (std::string(task) + ".grd"), root() / "stopped");
  blackbox::WriteFile(root() / "contest/POLC.be1", "10 x\r\n");
  blackbox::Install(CHECKER_PROGRAM, root() / "contest/POLC");
  fs::create_directories(root() / "screens");
  blackbox::RunOptions o;
  o.cwd = root() / "stopped";
  o.stdoutPath = root() / "screens/stopped.txt";
  blackbox::RunResult checker = blackbox::Run(root() / "contest/POLC", o);
  ASSERT_EQ(checker.exitCode, 106);
  ASSERT_FALSE(fs::exists(root() / "stopped/POLC.grd"));

  Result r =
      Standings(root(), {"--screens", "screens", "--text", "s.txt", "contest", "anna", "stopped"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string text = Read(root() / "s.txt");
  EXPECT_NE(text.find("   -  stopped     missing     30    10      12      -   88\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  stopped: POLC.GRD cannot be opened (error 2: file not found); the "
                      "screen shows its checker stopped with Runtime error 106 at 0031:0001 "
                      "(invalid number, while "),
            std::string::npos)
      << text;
}

// ede has no VASAR program: one that did not build is told by its record,
// never as a bare missing program; its log's excerpt reaches every format.
TEST_F(Example, AProgramThatDidNotBuildIsShownByWhyWithItsLog) {
  std::string log = "/src/VASAR.c:3:1: error: expected \\u0027;\\u0027 \\udcb5\\u000a";
  for (int i = 0; i < 100; ++i)
    log += "/src/VASAR.c:" + std::to_string(i + 4) + ":1: error: more\\u000a";
  blackbox::WriteFile(root() / "ede/VASAR.compile",
                      "{\"task\": \"VASAR\", \"source\": \"VASAR.c\", \"language\": \"C\", "
                      "\"command\": \"/usr/bin/gcc /src/VASAR.c\", \"status\": \"CE\", "
                      "\"exitcode\": 1, \"signal\": null, \"cpu_s\": 0.02, \"wall_s\": 0.03, "
                      "\"max_rss_kib\": 9000, \"program_bytes\": null, \"sandbox\": true, "
                      "\"message\": \"the compiler ended with exit code 1\", \"log_cut\": false, "
                      "\"log\": \"" +
                          log + "\"}\n");
  blackbox::WriteFile(root() / "anna/POLC.compile", "{\"status\": \"OK\", \"log\": \"\"}\n");
  blackbox::WriteFile(root() / "bela/POLC.compile", "{\"status\": \"??\"}\n");
  Result r = Standings(root(), With({"--text", "s.txt", "--csv-detail", "d.csv", "--json", "s.json",
                                     "--html", "s.html"},
                                    Args()));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::string note = "VASAR: not built, CE: the compiler ended with exit code 1";
  const std::string text = Read(root() / "s.txt");
  EXPECT_NE(text.find("  ede: " + note + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  bela: POLC.compile: no known status\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("anna: POLC"), std::string::npos) << text;
  // The excerpt: whole lines up to its bound, the odd byte escaped, and what was left out.
  const std::string first = "/src/VASAR.c:3:1: error: expected ';' \\xB5\n";
  const std::string csv = Read(root() / "d.csv");
  EXPECT_NE(
      csv.find("ede,VASAR,graded,1,1,1,1,0,HIBA: nincs EXE \xC3\xA1llom\xC3\xA1ny!,no,,,,,CE,\"" +
               first + "/src/VASAR.c:4:1: error: more\n"),
      std::string::npos)
      << csv;
  EXPECT_NE(
      csv.find("more bytes of the log in the record]\n\",Criterion 1\r\nede,VASAR,graded,1,1,2,"),
      std::string::npos);
  EXPECT_NE(csv.find("ede,VASAR,graded,6,6,2,4,0,,no,,,,,CE,,Criterion 2\r\n"), std::string::npos)
      << csv;
  const std::string json = Read(root() / "s.json");
  EXPECT_NE(
      json.find("\"compile\":{\"status\":\"CE\",\"language\":\"C\",\"source\":\"VASAR.c\","
                "\"message\":\"the compiler ended with exit code 1\",\"log\":\"/src/VASAR.c:3:1: "
                "error: expected ';' \\\\xB5\\n"),
      std::string::npos)
      << json.substr(0, 3000);
  const std::string html = Read(root() / "s.html");
  EXPECT_NE(
      html.find("<details class=\"compile\"><summary><span class=\"sign\">\xE2\x9C\x97</span> "
                "Nem fordult le a forr\xC3\xA1s\xC3\xA1"
                "b\xC3\xB3l: CE: the compiler ended with exit "
                "code 1</summary><pre>/src/VASAR.c:3:1: error: expected &#39;;&#39; \\xB5\n"),
      std::string::npos)
      << html.substr(html.find("VASAR: 0"), 600);
  if (HavePython("jsonschema")) {
    Result v = Python(root(), "validate_json.py", {kSchema.string(), "s.json", "format_version"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
  }
}

TEST_F(Example, RunRecordStatusesReachTheDetail) {
  blackbox::WriteFile(
      root() / "dora/POLC.run",
      "{\"test\": 1, \"suffix\": \"1\", \"status\": \"OK\", \"exitcode\": 0, \"signal\": null, "
      "\"cpu_s\": 0.2, \"wall_s\": 0.21, \"max_rss_kib\": 2048, \"output_bytes\": 12, "
      "\"ticks\": 4, \"run_flag\": 0, \"message\": \"\"}\n"
      "{\"test\": 8, \"suffix\": \"8\", \"status\": \"TO\", \"exitcode\": null, \"signal\": 9, "
      "\"cpu_s\": 1.2, \"wall_s\": 1.25, \"max_rss_kib\": 2048, \"output_bytes\": 0, "
      "\"ticks\": 22, \"run_flag\": -1, \"message\": \"CPU limit\"}\n"
      "{\"test\": 9, \"status\": \"SG\", \"signal\": 11}\n"
      "{\"test\": 10, \"status\": \"RE\", \"exitcode\": 3}\n"
      "{\"test\": 11, \"status\": \"XX\", \"message\": \"runner: cannot fork\"}\n"
      "{\"test\": 12, \"status\": \"ML\"}\n"
      "{\"test\": 3 \"status\": \"OK\"}\n"
      "{\"test\": 7, \"status\": \"OL\"}\n");
  WriteEveryFormatInEnglish();
  // On the page a run that was not OK is marked by sign and colour, as a
  // criterion is; test case 2 has no record.
  std::string html = Read(root() / "s.html");
  std::size_t dora = html.find("<h2>2. dora");
  ASSERT_NE(dora, std::string::npos);
  std::string row = html.substr(html.find("<tr><th>Run</th>", dora));
  row = row.substr(0, row.find("</tr>"));
  auto bad = [](const std::string& code, const std::string& word) {
    return "<td class=\"run none\"><span class=\"sign\" title=\"" + word + "\">\u2717</span>" +
           code + "</td>";
  };
  EXPECT_EQ(row,
            "<tr><th>Run</th><td class=\"run full\"><span class=\"sign\" title=\"ran to its "
            "end\">\u2713</span>OK</td><td class=\"run\">-</td><td class=\"run\">-</td><td "
            "class=\"run\">-</td><td class=\"run\">-</td><td class=\"run\">-</td>" +
                bad("OL", "output limit") + bad("TO", "time limit") +
                bad("SG", "ended by a signal") + bad("RE", "runtime error") +
                "<td class=\"run gone\"><span class=\"sign\" title=\"not run: the runner&#39;s own "
                "fault\">?</span>XX</td>" +
                bad("ML", "memory limit"));
  std::string detail = Read(root() / "d.csv");
  for (const char* row : {
           "dora,POLC,graded,1,1,1,1,1,HELYES,no,0.22,OK,,,,,Criterion 1\r\n",
           "dora,POLC,graded,2,2,1,1,1,HELYES,no,0.22,,,,,,Criterion 1\r\n",
           "dora,POLC,graded,8,8,1,1,0,HIBA: Időlimit túllépés,no,1.10,TO,,,,,Criterion 1\r\n",
           "dora,POLC,graded,8,8,2,2,0,,no,1.10,TO,,,,,Criterion 2\r\n",
           "dora,POLC,graded,9,9,1,1,0,HIBA: Időlimit túllépés,no,54.89,SG,,,,,Criterion 1\r\n",
           "dora,POLC,graded,10,a,1,1,0,HIBA: Időlimit túllépés,no,54.89,RE,,,,,Criterion 1\r\n",
           "dora,POLC,graded,11,b,1,1,0,HIBA: Időlimit túllépés,no,54.89,XX,,,,,Criterion 1\r\n",
           "dora,POLC,graded,12,c,1,1,0,HIBA: Időlimit túllépés,no,54.89,ML,,,,,Criterion 1\r\n",
           "dora,VASAR,graded,1,1,1,1,1,HELYES,no,0.22,OK,,,,,Criterion 1\r\n",  // the runner's own
                                                                                 // record
       }) {
    EXPECT_NE(detail.find(row), std::string::npos) << row;
  }
  EXPECT_NE(Read(root() / "s.txt").find("  dora: POLC.run: line 7: no ',' between members\n"),
            std::string::npos);
  if (HavePython("jsonschema")) {
    Result v = Python(root(), "validate_json.py",
                      {kSchema.string(), "s.json", "contestants.1.tasks.0.tests.7.run"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
    EXPECT_EQ(v.out,
              "{\"test\": 8, \"suffix\": \"8\", \"status\": \"TO\", \"exitcode\": null, "
              "\"signal\": 9, \"cpu_s\": 1.2, \"wall_s\": 1.25, \"max_rss_kib\": 2048, "
              "\"output_bytes\": 0, \"ticks\": 22, \"run_flag\": -1, \"message\": \"CPU "
              "limit\"}\n");
  }
}

// A run that did not end well leaves the checker no output: the standings
// say why in place of its bare "no output", and show what the program wrote
// to standard error; not for a run that ended well.
TEST_F(Example, WhyARunLeftNoOutputAndItsStandardErrorAreShown) {
  blackbox::WriteFile(root() / "feri/POLC.run",
                      "{\"test\": 1, \"status\": \"OK\", \"output_bytes\": 9}\n"
                      "{\"test\": 5, \"status\": \"RE\", \"exitcode\": 127, \"message\": \"exit "
                      "code 127\", \"output_file\": false}\n"
                      "{\"test\": 11, \"status\": \"OK\", \"output_bytes\": 0}\n");
  blackbox::WriteFile(root() / "feri/POLC.err",
                      "{\"test\": 1, \"bytes\": 5, \"text\": \"debug\"}\n"
                      "{\"test\": 5, \"bytes\": 70000, \"text\": \"sh: 1: awk: not "
                      "found\\n\\udcb5<b>\"}\n");
  WriteEveryFormatInEnglish();
  const std::string text = Read(root() / "s.txt");
  EXPECT_NE(text.find("  feri: POLC: no output from test 5 (RE: exit code 127)\n"),
            std::string::npos)
      << text;
  const std::string detail = Read(root() / "d.csv");
  for (const char* row : {
           ",1,1,1,1,1,HELYES,no,0.00,OK,,,,,Criterion 1\r\n",
           ",5,5,1,1,0,HIBA: Nincs output állomány,no,0.00,RE,RE: exit code 127,\"sh: 1: awk: "
           "not found\n\\xB5<b>...\",,,Criterion 1\r\n",
           ",11,b,1,1,0,HIBA: Nincs output állomány,no,0.00,OK,no output,,,,Criterion 1\r\n",
       }) {
    EXPECT_NE(detail.find(std::string("feri,POLC,graded") + row), std::string::npos) << row;
  }
  const std::string html = Read(root() / "s.html");
  const std::string feri = html.substr(html.find("<h2>5. feri"));
  EXPECT_NE(feri.find("<span class=\"msg\" title=\"HIBA: Nincs output állomány\">RE: exit "
                      "code 127</span>"),
            std::string::npos);
  EXPECT_NE(feri.find("<tr><th>Standard error</th><td></td><td></td><td></td><td></td><td><details "
                      "class=\"stderr\"><summary>70000 bytes</summary><pre>sh: 1: awk: not "
                      "found\n\\xB5&lt;b&gt;...</pre></details></td><td></td>"),
            std::string::npos)
      << feri.substr(0, 4000);
  if (HavePython("jsonschema")) {
    Result v = Python(root(), "validate_json.py",
                      {kSchema.string(), "s.json", "contestants.4.tasks.0.tests.*.run_reason",
                       "contestants.4.tasks.0.tests.4.stderr"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
    EXPECT_EQ(v.out,
              "null\tnull\tnull\tnull\t\"RE: exit code 127\"\tnull\tnull\tnull\tnull\tnull\t\"no "
              "output\"\tnull\n{\"bytes\": 70000, \"excerpt\": \"sh: 1: awk: not "
              "found\\n\\\\xB5<b>...\"}\n");
  }
}

TEST_F(Example, ThePageNamesTheContestByItsTitleInOneLanguage) {
  // The contest given by its full path: no output holds the path.
  std::vector<std::string> args = With({(root() / "contest/").string()}, kContestants);
  const std::vector<std::string> kFormats = {"--text", "--csv", "--csv-detail", "--json", "--html"};
  for (const std::string& f : kFormats) args = With({f, "out" + f}, args);
  ASSERT_EQ(Standings(root(), args).exitCode, 0);
  for (const std::string& f : kFormats) {
    EXPECT_EQ(Read(root() / ("out" + f)).find(root().string()), std::string::npos) << f;
  }
  std::string hu = Read(root() / "out--html");
  EXPECT_NE(hu.find("<title>contest \u2014 Eredmények</title>"), std::string::npos);
  EXPECT_NE(hu.find("<h1>contest</h1>"), std::string::npos);
  EXPECT_NE(
      Read(root() / "out--json").find(R"("contest":{"title":"contest","directory":"contest",)"),
      std::string::npos);

  ASSERT_EQ(Standings(root(), With({"--lang", "en", "--title", "Döntő <2026> & \"B\"", "--html",
                                    "en.html", "--json", "en.json"},
                                   Args()))
                .exitCode,
            0);
  std::string en = Read(root() / "en.html");
  EXPECT_NE(en.find("<h1>Döntő &lt;2026&gt; &amp; &quot;B&quot;</h1>"), std::string::npos);
  EXPECT_NE(Read(root() / "en.json").find(R"("title":"Döntő \u003c2026\u003e \u0026 \"B\"")"),
            std::string::npos);

  // Every word of the page's own from one language: each page has its own
  // and none of the other's.
  const std::vector<std::string> huWords = {"<html lang=\"hu\"", ">Helyezés<",
                                            ">Versenyző<",       ">Összesen<",
                                            ">1. szempont<",     ">2. szempont<",
                                            ">Idő (mp)<",        ">Futás<",
                                            "title=\"teljes\"",  "magyar rendezés szerint"};
  const std::vector<std::string> enWords = {"<html lang=\"en\"", ">Rank<",
                                            ">Contestant<",      ">Total<",
                                            ">Criterion 1<",     ">Criterion 2<",
                                            ">Time (s)<",        ">Run<",
                                            "title=\"full\"",    "in Hungarian collation"};
  for (std::size_t i = 0; i < huWords.size(); ++i) {
    EXPECT_NE(hu.find(huWords[i]), std::string::npos) << huWords[i];
    EXPECT_EQ(en.find(huWords[i]), std::string::npos) << huWords[i];
    EXPECT_NE(en.find(enWords[i]), std::string::npos) << enWords[i];
    EXPECT_EQ(hu.find(enWords[i]), std::string::npos) << enWords[i];
  }
}

// The placement check records the fault of criterion 2 under criterion 1,
// whose point stands: the message is the test case's note, and the green
// cell holds none.
TEST_F(Example, AMessageUnderAMetCriterionIsTheTestCasesNote) {
  ASSERT_EQ(Standings(root(), With({"--html", "s.html"}, Args())).exitCode, 0);
  std::string html = Read(root() / "s.html");
  std::size_t cecil = html.find("<h2>3. cecil");
  ASSERT_NE(cecil, std::string::npos);
  std::string grid = html.substr(cecil, html.find("</table>", cecil) - cecil);
  const std::string met = "<td class=\"full\"><span class=\"sign\" title=\"teljes\">\u2713</span>";
  // Test cases 1 and 2: criterion 1 met with HELYES, then with the fault.
  EXPECT_NE(grid.find("<tr><th>1. szempont</th>" + met +
                      "1/1<span class=\"msg\">HELYES</span></td>" + met + "1/1</td>"),
            std::string::npos)
      << grid;
  EXPECT_NE(grid.find("<tr><th>Megjegyzés</th><td></td><td><span class=\"msg\">HIBA: Hibás "
                      "ültetés</span></td><td></td><td><span class=\"msg\">HIBA: Output formátum "
                      "hiba</span></td>"),
            std::string::npos)
      << grid;
  // A task whose met criteria hold only HELYES has no note row.
  std::size_t anna = html.find("<h2>1. anna");
  EXPECT_EQ(html.substr(anna, cecil - anna).find("Megjegyzés"), std::string::npos);
}

// The fault of a task named with the byte B5 (no UTF-8 alone) and a missing
// test input: the runner's XX line held the byte raw in its message, the
// standings refused that line, and test case 2, the one a jury needs most,
// had no status. The program is a harmless cat, so no box is needed.
TEST(Standings, TheRunnersLineForATaskNamedWithAnOddByteIsRead) {
  blackbox::TempDir dir;
  const std::string task = "P\xB5";
  blackbox::WriteFile(dir / "contest/verseny.dat", "1\r\n" + task + "\r\n1\r\n2\r\n1\r\n1 1\r\n");
  blackbox::WriteFile(dir / "contest" / (task + ".be1"), "1\r\n");
  blackbox::WriteFile(dir / "anna" / (task + ".exe"), "#!/bin/sh\ncat\n");
  chmod((dir / "anna" / (task + ".exe")).c_str(), 0755);
  Result run = RunJoined(RUNNER_PROGRAM, dir.path(), {"--no-sandbox", "contest", task, "anna"});
  std::string record = Read(dir / "anna" / (task + ".run"));
  ASSERT_NE(record.find("\"test\": 2, \"suffix\": \"2\", \"status\": \"XX\""), std::string::npos)
      << blackbox::Escape(record) << "\n"
      << blackbox::Escape(run.out);

  Result r = Standings(dir.path(), {"--csv-detail", "d.csv", "--json", "s.json", "--text", "s.txt",
                                    "contest", "anna"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(Read(dir / "s.txt").find(".run: "), std::string::npos) << Read(dir / "s.txt");
  // The task's name is shown in the fallback code page 1250, where B5 is U+00B5.
  std::string detail = Read(dir / "d.csv");
  EXPECT_NE(detail.find("anna,P\xC2\xB5,missing,1,1,1,1,,,,,OK,,,,,Criterion 1\r\n"),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find("anna,P\xC2\xB5,missing,2,2,1,1,,,,,XX,,,,,Criterion 1\r\n"),
            std::string::npos)
      << detail;
  // The message keeps the byte, as \udcb5 (json.h's rule), in valid UTF-8.
  std::string json = Read(dir / "s.json");
  EXPECT_NE(json.find(R"("run":{"test":2,"suffix":"2","status":"XX",)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("message":"not run: cannot open contest/P\udcb5.be2: )"),
            std::string::npos)
      << json;
  if (HavePython("jsonschema")) {
    Result v = Python(dir.path(), "validate_json.py",
                      {kSchema.string(), "s.json", "contestants.0.tasks.0.tests.*.run.status"});
    EXPECT_EQ(v.exitCode, 0) << v.out;
    EXPECT_EQ(v.out, "\"OK\"\t\"XX\"\n");
  }
}

// The criteria take their names from the task settings where they give
// them, in every format that names criteria; the other task's stay
// numbered. Settings that cannot be graded are refused.
TEST_F(Example, CriteriaAreNamedFromTheSettings) {
  blackbox::WriteFile(root() / "contest/grading.yaml",
                      "tasks:\n  POLC:\n    criteria: [eg\xC3\xA9sz, \"<t\xC3\xB6rt>\\x07\"]\n");
  Result r = Standings(root(), With({"--text", "s.txt", "--csv", "s.csv", "--csv-detail",
                                     "s-detail.csv", "--json", "s.json", "--html", "s.html"},
                                    Args()));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const struct {
    const char* file;
    std::vector<std::string> holds;
  } cases[] = {
      {"s.txt", {"\nCriteria:\n  POLC: 1 eg\xC3\xA9sz, 2 <t\xC3\xB6rt>\\x07\n"}},
      {"s-detail.csv",
       {",eg\xC3\xA9sz\r\n", ",<t\xC3\xB6rt>\\x07\r\n", ",Criterion 2\r\n",
        ",compile_log,criterion_name\r\n"}},
      {"s.json",
       {"\"criterion_names\":[\"eg\xC3\xA9sz\",\"\\u003ct\xC3\xB6rt\\u003e\\\\x07\"]",
        "\"criterion_names\":[\"Criterion 1\",\"Criterion 2\"]"}},
      {"s.html",
       {"<th>eg\xC3\xA9sz</th>", "<th>&lt;t\xC3\xB6rt&gt;\\x07</th>", "<th>2. szempont</th>"}},
  };
  for (const auto& c : cases) {
    const std::string bytes = Read(root() / c.file);
    for (const std::string& h : c.holds)
      EXPECT_NE(bytes.find(h), std::string::npos) << c.file << ": " << h;
  }
  // The summary CSV names no criterion, as before.
  EXPECT_EQ(Read(root() / "s.csv"), Read(kExpected / "standings.csv"));

  blackbox::WriteFile(root() / "contest/grading.yaml", "tasks:\n  POLC:\n    criteria: [one]\n");
  r = Standings(root(), Args());
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.out.find((root() / "contest/grading.yaml").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("key criteria"), std::string::npos) << r.out;
}

TEST(Standings, RefusesWhatItCannotUse) {
  blackbox::TempDir dir;
  fs::create_directories(dir / "anna");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "grading standings: no CONTESTDIR given (see grading standings --help)\n"},
      {{"x"}, "grading standings: no CONTESTANTDIR given (see grading standings --help)\n"},
      {{"nowhere", "anna"},
       "standings: summary stops on nowhere/verseny.dat with Runtime error 003 at 0041:0001 "
       "(directory not found, while opening the contest file): is nowhere the contest "
       "directory?\n"},
      {{"--codepage", "437", "x", "y"},
       "grading standings: --codepage takes 852 or 1250, not 437 (see grading standings --help)\n"},
      {{"--bogus", "x", "y"},
       "grading standings: unknown option --bogus (see grading standings --help)\n"},
      {{"--lang", "de", "x", "y"},
       "grading standings: --lang takes hu or en, not de (see grading standings --help)\n"},
      {{"--locale", "xx", "x", "y"},
       "grading standings: --locale: no collation is known for the locale xx (try hu, en, de, or "
       "C for the byte order) (see grading standings --help)\n"},
      {{"--report", "anna", "x"},
       "grading standings: --report and --screen take one path and no other argument (see "
       "grading standings --help)\n"},
  };
  for (const auto& c : cases) {
    Result r = Standings(dir.path(), c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.message);
  }
  Result help = Standings(dir.path(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: grading standings"), std::string::npos);
}

}  // namespace
