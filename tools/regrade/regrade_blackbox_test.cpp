// regrade on the example laid out as an archive: the contestants' directories
// as the runner left them with the expected grade files and reports beside
// them, and the expected screens as the screen files of grade-all --screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode;
  std::string out;  // standard output and standard error together
};

struct Options {
  std::optional<unsigned> uid;
  std::optional<std::string> tmpdir;
  std::optional<int> interruptAfterMs;
  std::optional<std::string> stdinBytes;
};

Result Regrade(std::vector<std::string> args, const Options& o = {}) {
  std::vector<std::string> argv{
      "-c", "exec \"$0\" \"$@\" 2>&1", REGRADE_PATH, "--bin", BIN_DIR, "--tools", TOOLS_DIR};
  argv.insert(argv.end(), args.begin(), args.end());
  blackbox::RunOptions run{.args = argv, .uid = o.uid, .interruptAfterMs = o.interruptAfterMs};
  if (o.tmpdir) run.env.push_back({"TMPDIR", *o.tmpdir});
  run.stdinBytes = o.stdinBytes;
  blackbox::RunResult r = blackbox::Run("/bin/bash", run);
  return {r.exitCode, r.out};
}

// The example as an archive, built from the example's own files so that it
// follows them when the example is recorded anew; its contest directory
// holds the jury's program its settings name, as where it was graded.
struct Archive {
  blackbox::TempDir dir;
  fs::path contest = dir / "contest";
  fs::path entries = dir / "entries";
  fs::path screens = dir / "screen";
  std::vector<std::string> names;

  Archive() {
    fs::copy(EXAMPLES_DIR "/contest", contest, fs::copy_options::recursive);
    fs::copy(EXAMPLE_JURY_DIR, contest);
    fs::create_directory(entries);
    fs::create_directory(screens);
    for (const auto& e : fs::directory_iterator(EXAMPLES_DIR "/contestants")) {
      const std::string name = e.path().filename().string();
      names.push_back(name);
      fs::copy(e.path(), entries / name, fs::copy_options::recursive);
      for (const auto& f : fs::directory_iterator(fs::path(EXAMPLES_DIR "/expected") / name)) {
        if (f.path().filename() == "screen.txt") {
          fs::copy_file(f.path(), screens / (name + ".txt"));
        } else {
          fs::copy_file(f.path(), entries / name / f.path().filename());
        }
      }
    }
    std::sort(names.begin(), names.end());
  }
  fs::path Entry(const std::string& name) const { return entries / name; }
  std::vector<std::string> Args(std::vector<std::string> options = {}) const {
    options.push_back(contest.string());
    for (const std::string& n : names) options.push_back(Entry(n).string());
    return options;
  }
};

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = bytes.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string line = bytes.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (at < bytes.size()) lines.push_back(bytes.substr(at));
  return lines;
}

// What regrade said about one contestant: its heading line and the indented
// lines below it.
std::string Block(const std::string& out, const std::string& name) {
  std::size_t at = out.rfind("\n" + name + ": ");
  at = at == std::string::npos ? (out.rfind(name + ": ", 0) == 0 ? 0 : at) : at + 1;
  if (at == std::string::npos) return "";
  std::size_t end = at;
  do {
    end = out.find('\n', end);
    if (end == std::string::npos) return out.substr(at);
    ++end;
  } while (out.compare(end, 2, "  ") == 0);
  return out.substr(at, end - at);
}

TEST(Regrade, ArchiveOfTheExampleIsTheSame) {
  Archive a;
  blackbox::TempDir tmp;
  const fs::path json = tmp / "out.json";
  Result r = Regrade(a.Args({"-j", "3", "--screens", a.screens.string(), "--json", json.string()}),
                     {.tmpdir = tmp.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  for (const std::string& n : a.names) EXPECT_EQ(Block(r.out, n), n + ": same\n") << r.out;
  EXPECT_NE(r.out.find("8 contestants: 8 same, 0 different, 0 not comparable"), std::string::npos)
      << r.out;
  std::optional<std::string> data = blackbox::ReadFile(json);
  ASSERT_TRUE(data);
  EXPECT_NE(data->find("\"counts\": {\"same\": 8, \"different\": 0, \"not_comparable\": 0}"),
            std::string::npos)
      << *data;
  // The copies are gone; only the JSON file is left in the temporary place.
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<fs::path>{json});
}

// The two accented letters of the report's total line, code page 1250 to
// UTF-8.
std::string ShownReportLine(std::string line) {
  for (std::size_t at; (at = line.find('\xD6')) != std::string::npos;)
    line.replace(at, 1, "\xC3\x96");
  for (std::size_t at; (at = line.find('\xE1')) != std::string::npos;)
    line.replace(at, 1, "\xC3\xA1");
  return line;
}

// One byte changed in one stored file: exactly that contestant differs, at
// that file and line, shown decoded; a changed report shows both totals.
TEST(Regrade, OneChangedByteIsFoundAndShown) {
  const std::string kTotalText = "\xD6sszpontsz\xE1m = ";
  struct Case {
    std::string contestant;
    std::string file;  // in the contestant's directory, or "screen"
    std::string from;  // replaced once, on the first line that holds it
    std::string to;
  } cases[] = {
      {"bela", "POLC.grd", " 1.1 ", " 1.1!"},
      {"anna", "EREDMENY.TXT", kTotalText, kTotalText + "1"},  // the total gains a digit
      {"cecil", "screen", "Pont/teszteset", "Pont/tesztesat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contestant + " " + c.file);
    Archive a;
    const fs::path file =
        c.file == "screen" ? a.screens / (c.contestant + ".txt") : a.Entry(c.contestant) / c.file;
    std::optional<std::string> bytes = blackbox::ReadFile(file);
    ASSERT_TRUE(bytes);
    std::vector<std::string> lines = SplitLines(*bytes);
    std::size_t line = 0;
    while (line < lines.size() && lines[line].find(c.from) == std::string::npos) ++line;
    ASSERT_LT(line, lines.size());
    std::string changed = lines[line];
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    std::string stored = *bytes;
    stored.replace(stored.find(c.from), c.from.size(), c.to);
    blackbox::WriteFile(file, stored);

    const std::string name = c.file == "screen" ? c.contestant + ".txt" : c.file;
    std::string expected = "  " + name + ": differs from line " + std::to_string(line + 1);
    if (c.file == "EREDMENY.TXT") {
      const std::string total =
          lines[line].substr(lines[line].find(kTotalText) + kTotalText.size());
      expected += "; total stored 1" + total + ", new " + total;
      changed = ShownReportLine(changed);
      lines[line] = ShownReportLine(lines[line]);
    }
    expected += "\n    stored: \"" + changed + "\"\n    new:    \"" + lines[line] + "\"\n";
    Result r = Regrade(a.Args({"--screens", a.screens.string()}));
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(Block(r.out, c.contestant), c.contestant + ": different\n" + expected) << r.out;
    for (const std::string& n : a.names) {
      if (n != c.contestant) {
        EXPECT_EQ(Block(r.out, n), n + ": same\n") << r.out;
      }
    }
    EXPECT_NE(r.out.find("8 contestants: 7 same, 1 different, 0 not comparable"), std::string::npos)
        << r.out;
  }
}

// A stored file that is missing, or that is no file to read (a FIFO, which
// would never end a read), is reported so, never as the same.
TEST(Regrade, MissingStoredReportIsNotTheSame) {
  Archive a;
  fs::remove(a.Entry("feri") / "EREDMENY.TXT");
  fs::remove(a.Entry("bela") / "POLC.grd");
  ASSERT_EQ(mkfifo((a.Entry("bela") / "POLC.grd").c_str(), 0644), 0);
  blackbox::TempDir tmp;
  Result r = Regrade(a.Args({"--json", (tmp / "out.json").string()}));
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(Block(r.out, "feri"),
            "feri: not comparable\n  EREDMENY.TXT: missing from the archive\n")
      << r.out;
  EXPECT_EQ(Block(r.out, "bela"),
            "bela: not comparable\n  POLC.grd: " + (a.Entry("bela") / "POLC.grd").string() +
                " is not a regular file\n")
      << r.out;
  EXPECT_NE(r.out.find("8 contestants: 6 same, 0 different, 2 not comparable"), std::string::npos)
      << r.out;
  std::optional<std::string> data = blackbox::ReadFile(tmp / "out.json");
  ASSERT_TRUE(data);
  EXPECT_NE(data->find("\"name\": \"EREDMENY.TXT\", \"stored_name\": null, \"status\": "
                       "\"stored_missing\""),
            std::string::npos)
      << *data;
}

// A record that no longer grades (a time file cut short, so the checker
// stops): the results grading did not write are differences, and what
// grading said is shown, naming the archive's file.
TEST(Regrade, ResultsNotWrittenNowDiffer) {
  Archive a;
  blackbox::WriteFile(a.Entry("bela") / "POLC.st1", std::string(3, '\0'));
  // Under another spelling than summary's, the stored report is copied along
  // and must not pass for a new one.
  fs::rename(a.Entry("bela") / "EREDMENY.TXT", a.Entry("bela") / "eredmeny.txt");
  Result r = Regrade(a.Args());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::string b = Block(r.out, "bela");
  EXPECT_EQ(b.rfind("bela: different\n  POLC.grd: not written now (see what grading said)\n", 0),
            0u)
      << r.out;
  EXPECT_NE(b.find("  eredmeny.txt: not written now"), std::string::npos) << r.out;
  EXPECT_NE(b.find("  grading ended with exit code 1\n  grading said: "), std::string::npos)
      << r.out;
  EXPECT_NE(b.find(a.Entry("bela").string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("8 contestants: 7 same, 1 different, 0 not comparable"), std::string::npos)
      << r.out;
}

// Stored files under names in another letter case are found, as summary
// finds grade files; the copies are graded without them all the same.
TEST(Regrade, StoredNamesInOtherCaseAreFound) {
  Archive a;
  fs::rename(a.Entry("anna") / "POLC.grd", a.Entry("anna") / "polc.GRD");
  fs::rename(a.Entry("bela") / "VASAR.grd", a.Entry("bela") / "Vasar.Grd");
  fs::rename(a.Entry("cecil") / "EREDMENY.TXT", a.Entry("cecil") / "eredmeny.txt");
  Result r = Regrade(a.Args());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("8 contestants: 8 same"), std::string::npos) << r.out;
}

// Everything under `root` with its type, size, mode, owner and times.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> rows;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) {
      rows.push_back(e.path().string() + " unreadable");
      continue;
    }
    rows.push_back(e.path().string() + " " + std::to_string(st.st_mode) + " " +
                   std::to_string(st.st_size) + " " + std::to_string(st.st_uid) + ":" +
                   std::to_string(st.st_gid) + " m" + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec) + " c" + std::to_string(st.st_ctim.tv_sec) +
                   "." + std::to_string(st.st_ctim.tv_nsec));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// An archive on a read-only medium, or another user's: regraded by an
// unprivileged user who may only read it, nothing in it changes.
TEST(Regrade, ReadOnlyArchiveOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run regrade as another user (nobody)";
  constexpr unsigned kNobody = 65534;
  Archive a;
  // The archive stays root's; nobody may read and search it, not write.
  fs::permissions(a.dir.path(), fs::perms(0755));
  for (const auto& e : fs::recursive_directory_iterator(a.dir.path())) {
    fs::perms p = e.is_directory() ? fs::perms(0555) : fs::perms(0444);
    if (!e.is_directory() && (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
      p = fs::perms(0555);
    fs::permissions(e.path(), p);
  }
  fs::permissions(a.dir.path(), fs::perms(0555));
  blackbox::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0700));
  ASSERT_EQ(chown(tmp.path().c_str(), kNobody, kNobody), 0);
  const std::vector<std::string> before = Listing(a.dir.path());

  Result r = Regrade(
      a.Args({"-j", "2", "--screens", a.screens.string(), "--json", (tmp / "out.json").string()}),
      {.uid = kNobody, .tmpdir = tmp.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("8 contestants: 8 same"), std::string::npos) << r.out;
  EXPECT_EQ(Listing(a.dir.path()), before);
  EXPECT_TRUE(fs::exists(tmp / "out.json"));

  // A file it may not read: that contestant cannot be regraded, and says why.
  fs::permissions(a.Entry("bela") / "POLC.ki1", fs::perms(0400));
  const std::vector<std::string> unreadable = Listing(a.dir.path());
  r = Regrade(a.Args(), {.uid = kNobody, .tmpdir = tmp.path().string()});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_EQ(Block(r.out, "bela")
                .rfind("bela: not comparable\n  not graded: cannot copy " +
                           a.Entry("bela").string() + "\n  grading said: cp: ",
                       0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("8 contestants: 7 same, 0 different, 1 not comparable"), std::string::npos)
      << r.out;
  EXPECT_EQ(Listing(a.dir.path()), unreadable);
  fs::permissions(a.dir.path(), fs::perms(0755));
}

// Interrupted while grading: the programs it started are ended and the
// copies removed, unless --keep asked to leave them.
TEST(Regrade, InterruptLeavesNoCopy) {
  Archive a;
  blackbox::TempDir t;
  // Stands for a checker that takes long; it keeps writing into the
  // temporary place, so that one left running would show there.
  const fs::path slow = t / "slow-checker";
  blackbox::WriteFile(slow, "#!/bin/sh\nwhile :; do : >\"$TMPDIR/late\"; sleep 0.02; done\n");
  fs::permissions(slow, fs::perms(0755));
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "--keep" : "temporary");
    const fs::path tmp = t / (keep ? "tmp-keep" : "tmp");
    fs::create_directory(tmp);
    std::vector<std::string> options{"-j", "2", "--checker", slow.string()};
    if (keep) options.insert(options.end(), {"--keep", (t / "kept").string()});
    // Late enough that the copy is made and grading runs on a loaded machine
    // (the slow checker never ends by itself).
    Result r = Regrade(a.Args(options), {.tmpdir = tmp.string(), .interruptAfterMs = 2000});
    EXPECT_EQ(r.exitCode, 130) << r.out;
    // Whatever it started had time to write once more if it were running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fs::remove(tmp / "late");
    EXPECT_TRUE(fs::is_empty(tmp));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(tmp / "late"));
    if (keep) {
      EXPECT_TRUE(fs::exists(t / "kept" / "entries" / "anna" / "POLC.ki1"));
    }
  }
}

// It refuses to start, exit code 2, on bad arguments and unsound jury
// files, and then leaves the archive as it was.
// The directories from a list, as a file, on standard input, or
// NUL-separated, each name whole, the comparison given them in a list too.
TEST(Regrade, ContestantsFromAList) {
  Archive a;
  fs::copy(a.Entry("anna"), a.Entry("-a b"), fs::copy_options::recursive);
  fs::copy(a.Entry("bela"), a.Entry("new\nline"), fs::copy_options::recursive);
  const std::string file = (a.dir / "list").string();
  for (const fixture::ContestantList& list : fixture::kContestantLists) {
    const std::string bytes = list.Bytes(a.entries.string() + "/");
    SCOPED_TRACE(blackbox::Escape(bytes));
    if (!list.onStdin) blackbox::WriteFile(file, bytes);
    std::vector<std::string> args = list.Options(file);
    args.push_back(a.contest.string());
    Result r = Regrade(args, {.stdinBytes = list.onStdin ? std::optional(bytes) : std::nullopt});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (std::string n : list.names) {
      if (n.find('\n') != std::string::npos) n.replace(n.find('\n'), 1, "\\x0A");  // as shown
      EXPECT_EQ(Block(r.out, n), n + ": same\n") << r.out;
    }
    const std::string count = std::to_string(list.names.size());
    EXPECT_NE(r.out.find(count + " contestants: " + count + " same"), std::string::npos) << r.out;
  }
}

TEST(Regrade, RefusesToStart) {
  Archive a;
  blackbox::WriteFile(a.dir / "kept" / "x", "");
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"no contestant",
       {a.contest.string()},
       "grading regrade: no CONTESTANTDIR given (see grading regrade --help)\n"},
      {"no jobs", a.Args({"-j", "0"}), "-j wants a number"},
      {"work directory in the archive", a.Args({"--keep", (a.Entry("anna") / "w").string()}),
       "lies in a directory being regraded"},
      {"JSON into the archive", a.Args({"--json", (a.contest / "r.json").string()}),
       "lies in a directory being regraded"},
      {"work directory not empty", a.Args({"--keep", (a.dir / "kept").string()}), "not empty"},
      {"missing directory", {a.contest.string(), (a.dir / "nobody").string()}, "no directory"},
  };
  const std::vector<std::string> before = Listing(a.dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Regrade(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(Listing(a.dir.path()), before);
  }

  // verseny.dat with lines that end in LF alone: the validator says what,
  // as for grading.
  std::optional<std::string> contest = blackbox::ReadFile(a.contest / "verseny.dat");
  ASSERT_TRUE(contest);
  std::string lf = *contest;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  blackbox::WriteFile(a.contest / "verseny.dat", lf);
  const std::vector<std::string> unsound = Listing(a.dir.path());
  Result r = Regrade(a.Args());
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.out.find("unix2dos"), std::string::npos) << r.out;
  EXPECT_EQ(Listing(a.dir.path()), unsound);

  r = Regrade({"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("usage: grading regrade"), std::string::npos) << r.out;
}

}  // namespace
