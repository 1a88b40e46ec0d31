/*
 * Reads a contest's YAML settings file into one TaskSettings for each task of verseny.dat,
 * checking keys, values and their combinations on the way. ReadSettings takes the whole file,
 * ReadTaskSettings one task; both load the text with Slurp and hand it to Reader. An error
 * anywhere below is thrown as a Fault and returned as a SettingsError, so the first one found ends
 * the reading. A missing file is no error and gives default settings. The task list and the
 * settings list keep the same order, and several functions index both with one number.
 */
#include "settings/task_settings.h"

#include <sys/stat.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace settings {
namespace {

// Thrown inside the reader only; ReadSettings turns it into its result.
struct Fault {
  SettingsError error;
};

// YAML marks count lines from 0 and people from 1. The result 0 means that no line is known, and
// SettingsError::Text then leaves the number out.
int32_t LineOf(const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  return mark.is_null() ? 0 : mark.line + 1;
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    // Only a to z change, whatever the locale; accented bytes stay as they are, so names that
    // differ in the case of an accented letter do not match.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

// Splits at blanks and tabs. Runs of them count as one and those at the ends give no empty word,
// so a blank text gives an empty list.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<double> ParseReal(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The number has to fill the whole text: "1e-6" is taken, "1x" and " 1" are not. from_chars also
  // reads "inf" and "nan", which the last test refuses.
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The reading of one file, for the errors' sake.
class Reader {
 public:
  Reader(std::filesystem::path contestDir, std::filesystem::path file)
      : contestDir_(std::move(contestDir)), file_(std::move(file)) {}

  // Does not return, so callers go on below it as if the tested condition held. The node gives the
  // line, and an empty task or key is left out of the error's text.
  [[noreturn]] void Fail(const YAML::Node& at, std::string task, std::string key,
                         std::string what) const {
    throw Fault{SettingsError{file_, LineOf(at), std::move(task), std::move(key), std::move(what)}};
  }

  std::string Scalar(const YAML::Node& value, const std::string& task,
                     const std::string& key) const {
    if (!value.IsScalar()) Fail(value, task, key, "takes a single value");
    return value.Scalar();
  }

  // A program or file named in the settings: relative to the contest
  // directory, or absolute.
  std::filesystem::path Resolve(const std::string& name) const {
    std::filesystem::path p(name);
    return p.is_absolute() ? p : contestDir_ / p;
  }

  // Sets the kind of check and, for the kinds that run a program, its name and path. The program
  // is tested here, so a wrong name shows when the settings are read and not in the middle of
  // judging.
  void ReadCheck(const YAML::Node& value, TaskSettings& t) const {
    const std::string text = Scalar(value, t.task, "check");
    std::vector<std::string> words = Words(text);
    if (words.empty()) Fail(value, t.task, "check", "names no kind of check");
    const std::string& kind = words[0];
    if (kind == "placement") {
      t.check = CheckKind::kPlacement;
    } else if (kind == "default") {
      t.check = CheckKind::kDefault;
    } else if (kind == "testlib") {
      t.check = CheckKind::kTestlib;
    } else if (kind == "kattis") {
      t.check = CheckKind::kKattis;
    } else if (kind == "program") {
      t.check = CheckKind::kProgram;
    } else {
      Fail(value, t.task, "check",
           "unknown kind '" + kind + "' (placement, default, testlib, kattis or program)");
    }
    const bool wantsProgram = t.check == CheckKind::kTestlib || t.check == CheckKind::kKattis ||
                              t.check == CheckKind::kProgram;
    if (!wantsProgram) {
      if (words.size() > 1) Fail(value, t.task, "check", kind + " takes no program");
      return;
    }
    // The program is the rest of the value, so a path may hold blanks.
    std::string_view rest(text);
    // Only blanks can precede the first word, so find meets the kind itself and not a later copy
    // in the path. " testlib  my checker " leaves "my checker" after the trimming below.
    rest.remove_prefix(rest.find(kind) + kind.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (rest.empty()) Fail(value, t.task, "check", kind + " needs the checker program's name");
    t.program = std::string(rest);
    t.programPath = Resolve(t.program);
    // stat follows symbolic links, so a link to an executable file is accepted.
    struct stat st {};
    if (stat(t.programPath.c_str(), &st) != 0)
      Fail(value, t.task, "check",
           "program " + t.programPath.string() + ": " + std::strerror(errno));
    // A directory can carry the execute permission too, so the test below would not be enough
    // alone.
    if (!S_ISREG(st.st_mode))
      Fail(value, t.task, "check", "program " + t.programPath.string() + " is not a file");
    if (access(t.programPath.c_str(), X_OK) != 0)
      Fail(value, t.task, "check", "program " + t.programPath.string() + " is not executable");
  }

  void ReadFlags(const YAML::Node& value, TaskSettings& t) const {
    // Kept as plain words: their meaning depends on the kind of check, and the check key may come
    // later in the file.
    t.validatorFlags = Words(Scalar(value, t.task, "validator_flags"));
  }

  // The default check's flags, once the kind is known.
  void ParseCompareFlags(const YAML::Node& at, TaskSettings& t) const {
    // Walks the words with one index, since a tolerance flag uses up the word after it.
    // "float_tolerance 1e-6 case_sensitive" sets both tolerances to 0.000001 and then the case
    // flag. A later tolerance overwrites an earlier one.
    const std::vector<std::string>& w = t.validatorFlags;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const std::string& flag = w[i];
      if (flag == "case_sensitive") {
        t.compare.caseSensitive = true;
        continue;
      }
      if (flag == "space_change_sensitive") {
        t.compare.spaceChangeSensitive = true;
        continue;
      }
      const bool both = flag == "float_tolerance";
      const bool abs = both || flag == "float_absolute_tolerance";
      const bool rel = both || flag == "float_relative_tolerance";
      if (!abs && !rel)
        Fail(at, t.task, "validator_flags",
             "unknown flag '" + flag +
                 "' (case_sensitive, space_change_sensitive, float_tolerance E, "
                 "float_absolute_tolerance E, float_relative_tolerance E)");
      std::optional<double> e;
      // As the last word a flag has no number after it; e stays empty and fails like text that is
      // no number.
      if (i + 1 < w.size()) e = ParseReal(w[i + 1]);
      if (!e || *e < 0)
        Fail(at, t.task, "validator_flags", flag + " needs a tolerance, a number 0 or more");
      // Steps over the number, which would otherwise be read as an unknown flag.
      ++i;
      if (abs) t.compare.absoluteTolerance = *e;
      if (rel) t.compare.relativeTolerance = *e;
    }
  }

  int64_t Bytes(const YAML::Node& value, const std::string& task, const std::string& key,
                int64_t min, int64_t max) const {
    const std::optional<int64_t> v = ParseBytes(Scalar(value, task, key));
    // Both bounds are allowed values. ParseBytes gives nothing for unreadable or too large text,
    // which gets the same error as a size out of range.
    if (!v || *v < min || *v > max)
      Fail(value, task, key,
           "takes a size from " + std::to_string(min) + " to " + std::to_string(max) +
               " bytes (a number, or with K, M or G)");
    return *v;
  }

  int64_t Millis(const YAML::Node& value, const std::string& task, const std::string& key) const {
    const std::optional<double> s = ParseReal(Scalar(value, task, key));
    constexpr double kMaxSeconds = 86'400;
    if (!s || *s < 0.001 || *s > kMaxSeconds)
      Fail(value, task, key, "takes seconds, from 0.001 to 86400");
    // Rounded to the nearest millisecond: 2.5 becomes 2500. The lower bound of 0.001 keeps the
    // result at 1 or more, so a limit never becomes 0.
    return static_cast<int64_t>(std::llround(*s * 1000));
  }

  void ReadTask(const YAML::Node& key, const YAML::Node& body, const ContestTask& contest,
                TaskSettings& t) const {
    // Also marks the task as listed in the file: Warn passes over tasks whose line is not 0.
    t.line = LineOf(key);
    // A name with nothing after it is allowed and keeps the defaults.
    if (body.IsNull()) return;
    if (!body.IsMap()) Fail(body, t.task, "", "takes the task's settings, key: value");
    std::set<std::string> seen;
    // The keys may come in any order, so the places of those that depend on the kind of check are
    // kept and judged after the loop.
    std::optional<YAML::Node> flagsAt;
    std::vector<std::pair<std::string, YAML::Node>> checkerKeys;
    for (const auto& kv : body) {
      const std::string name = kv.first.Scalar();
      const YAML::Node& v = kv.second;
      // A repeated key is an error, so neither value silently wins.
      if (!seen.insert(name).second) Fail(kv.first, t.task, name, "given twice");
      if (name == "check") {
        ReadCheck(v, t);
      } else if (name == "validator_flags") {
        ReadFlags(v, t);
        flagsAt = kv.first;
      } else if (name == "memory") {
        t.memoryBytes = Bytes(v, t.task, name, kMinMemory, kMaxMemory);
      } else if (name == "output") {
        t.outputBytes = Bytes(v, t.task, name, 0, kMaxOutput);
      } else if (name == "checker_cpu") {
        t.checkerLimits.cpuMillis = Millis(v, t.task, name);
        checkerKeys.emplace_back(name, kv.first);
      } else if (name == "checker_wall") {
        t.checkerLimits.wallMillis = Millis(v, t.task, name);
        checkerKeys.emplace_back(name, kv.first);
      } else if (name == "checker_memory") {
        t.checkerLimits.memoryBytes = Bytes(v, t.task, name, kMinMemory, kMaxMemory);
        checkerKeys.emplace_back(name, kv.first);
      } else if (name == "empty_output") {
        const std::string e = Scalar(v, t.task, name);
        if (e == "answer") {
          t.emptyOutput = EmptyOutput::kAnswer;
        } else if (e == "missing") {
          t.emptyOutput = EmptyOutput::kMissing;
        } else {
          Fail(v, t.task, name, "takes answer or missing");
        }
      } else if (name == "criteria") {
        if (!v.IsSequence()) Fail(v, t.task, name, "takes a list of names, [a, b]");
        for (const YAML::Node& c : v) {
          const std::string n = Scalar(c, t.task, name);
          if (n.empty()) Fail(c, t.task, name, "a criterion's name is empty");
          t.criteria.push_back(n);
        }
        // Compares by value even when one side is signed and the other not; a plain comparison
        // could convert a negative count to a huge one.
        if (std::cmp_not_equal(t.criteria.size(), contest.criterionCount))
          Fail(v, t.task, name,
               std::to_string(t.criteria.size()) + " names for " +
                   std::to_string(contest.criterionCount) + " criteria in verseny.dat");
      } else {
        Fail(kv.first, t.task, name,
             "unknown key (check, validator_flags, memory, output, checker_cpu, checker_wall, "
             "checker_memory, empty_output, criteria)");
      }
    }

    // From here on the whole entry has been read and t.check is final.
    const bool external = t.check == CheckKind::kTestlib || t.check == CheckKind::kKattis;
    if (flagsAt) {
      if (t.check == CheckKind::kDefault) {
        // Parsed for the default check alone. For kattis the words stay as written in
        // validatorFlags, and for other kinds the key is an error.
        ParseCompareFlags(*flagsAt, t);
      } else if (t.check != CheckKind::kKattis) {
        Fail(*flagsAt, t.task, "validator_flags", "is for default and kattis checks only");
      }
    }
    // Points at the first such key in the file's order, although several may be given.
    if (!external && !checkerKeys.empty())
      Fail(checkerKeys.front().second, t.task, checkerKeys.front().first,
           "is for testlib and kattis checks only");
    // Without a check key the error points at the task's name, as there is no better line to show.
    const YAML::Node checkAt = body["check"] ? body["check"] : key;
    if (external && contest.criterionCount != 1)
      Fail(checkAt, t.task, "check",
           std::string(KindName(t.check)) + " checks judge one criterion; verseny.dat gives " +
               std::to_string(contest.criterionCount));
    if (t.check == CheckKind::kPlacement && contest.criterionCount != 2)
      Fail(checkAt, t.task, "check",
           "the placement check judges 2 criteria; verseny.dat gives " +
               std::to_string(contest.criterionCount));
  }

  // `only`: read that task alone, skipping the others' entries unchecked.
  ContestSettings Read(const std::string& text, std::span<const ContestTask> tasks,
                       const ContestTask* only) const {
    ContestSettings s;
    s.present = true;
    s.file = file_;
    // One entry for each task, in the order given, before the file is looked at: a task the file
    // leaves out keeps its defaults, and index i means the same task in both lists.
    for (const ContestTask& t : tasks) {
      TaskSettings d;
      d.task = t.name;
      s.tasks.push_back(std::move(d));
    }
    YAML::Node root;
    try {
      root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
      // A syntax error carries its own mark, so it is turned into a Fault here instead of going
      // through Fail, which needs a node.
      throw Fault{SettingsError{file_, e.mark.is_null() ? 0 : e.mark.line + 1, "", "", e.msg}};
    }
    // An empty file, or one with comments alone, is valid and leaves the defaults.
    if (root.IsNull()) return s;
    if (!root.IsMap()) Fail(root, "", "", "holds no settings: tasks: and languages: are its keys");
    std::set<std::string> seen;
    for (const auto& kv : root) {
      const std::string name = kv.first.Scalar();
      if (!seen.insert(name).second) Fail(kv.first, "", name, "given twice");
      if (name == "languages") {
        // Skipped before its value is looked at, so a fault in the languages file does not stop
        // the reading of one task.
        if (only) continue;
        const std::string file = Scalar(kv.second, "", name);
        s.languages = Resolve(file);
        std::ifstream probe(s.languages);
        // Opening a directory as a stream can succeed on Linux, so that case needs its own test.
        if (!probe || std::filesystem::is_directory(s.languages))
          Fail(kv.second, "", name, "cannot read " + s.languages.string());
      } else if (name == "tasks") {
        ReadTasks(kv.second, tasks, only, s);
      } else {
        Fail(kv.first, "", name, "unknown key (tasks, languages)");
      }
    }
    return s;
  }

 private:
  void ReadTasks(const YAML::Node& node, std::span<const ContestTask> tasks,
                 const ContestTask* only, ContestSettings& s) const {
    if (node.IsNull()) return;
    if (!node.IsMap()) Fail(node, "", "tasks", "takes the tasks by name, NAME: settings");
    // For each task the line of its entry, or 0 while none has been met; it finds duplicates and
    // tells where the first one stands.
    std::vector<int32_t> takenAt(tasks.size(), 0);
    for (const auto& kv : node) {
      // A key that is a list or a map becomes an empty name, so it is refused below as an unknown
      // task or skipped when one task is read.
      const std::string name = kv.first.IsScalar() ? kv.first.Scalar() : std::string();
      const std::string upper = UpperAscii(name);
      // Comes before the lookup: with one task in the list, the names of the others would fail as
      // unknown.
      if (only && UpperAscii(only->name) != upper) continue;
      std::size_t i = 0;
      while (i < tasks.size() && UpperAscii(tasks[i].name) != upper) ++i;
      // Names are matched without regard to ASCII case, so "polc" and "POLC" in the file are the
      // same task and the second is a duplicate.
      if (i == tasks.size()) Fail(kv.first, name, "", "verseny.dat lists no such task");
      if (takenAt[i] != 0)
        Fail(kv.first, name, "", "given twice (also on line " + std::to_string(takenAt[i]) + ")");
      takenAt[i] = LineOf(kv.first);
      ReadTask(kv.first, kv.second, tasks[i], s.tasks[i]);
    }
  }

 public:
  // Static because it also runs when there is no file and therefore no Reader. It relies on
  // s.tasks having an entry for each of tasks, in the same order.
  static void Warn(std::span<const ContestTask> tasks, ContestSettings& s) {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      // The warning is for tasks the file does not mention; two criteria are what the placement
      // check needs.
      if (s.tasks[i].line != 0 || tasks[i].criterionCount == 2) continue;
      s.warnings.push_back("task " + tasks[i].name + ": the placement check (not set in " +
                           std::string(kFileName) + ") judges 2 criteria; verseny.dat gives " +
                           std::to_string(tasks[i].criterionCount));
    }
  }

 private:
  std::filesystem::path contestDir_;
  std::filesystem::path file_;
};

// The file's text, or nullopt when there is none.
std::optional<std::string> Slurp(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // Tested before ec, which may be set for a missing file as well; otherwise a contest without
  // settings would be an error.
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  // Refuses directories and also pipes, whose opening could wait for a writer.
  if (ec || status.type() != std::filesystem::file_type::regular)
    throw Fault{SettingsError{file, 0, "", "", "is not a readable file"}};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the input and not the string stream: copying an empty file sets the failure bit of text,
  // while in stays good and the result is an empty string.
  if (!in)
    throw Fault{
        SettingsError{file, 0, "", "", std::string("cannot read: ") + std::strerror(errno)}};
  return std::move(text).str();
}

}  // namespace

// The same words that ReadCheck accepts, so a message names a kind as the file spells it. A new
// kind needs both places.
std::string_view KindName(CheckKind kind) {
  switch (kind) {
    case CheckKind::kPlacement:
      return "placement";
    case CheckKind::kDefault:
      return "default";
    case CheckKind::kTestlib:
      return "testlib";
    case CheckKind::kKattis:
      return "kattis";
    case CheckKind::kProgram:
      return "program";
  }
  return "?";
}

// Ignores ASCII case like the reader. The pointer leads into tasks, so it is valid only while that
// list is unchanged; null means no such task.
const TaskSettings* ContestSettings::Find(std::string_view name) const {
  const std::string upper = UpperAscii(name);
  for (const TaskSettings& t : tasks) {
    if (UpperAscii(t.task) == upper) return &t;
  }
  return nullptr;
}

// Leaves out the parts that are not set. With all of them the text reads "FILE:4: task POLC, key
// memory: given twice"; without line, task and key it is "FILE: " and the fault.
std::string SettingsError::Text() const {
  std::string s = file.string();
  if (line > 0) s += ":" + std::to_string(line);
  s += ": ";
  if (!task.empty()) s += "task " + task;
  if (!task.empty() && !key.empty()) s += ", ";
  if (!key.empty()) s += "key " + key;
  if (!task.empty() || !key.empty()) s += ": ";
  return s + what;
}

ReadResult ReadSettings(const std::filesystem::path& contestDir,
                        std::span<const ContestTask> tasks) {
  const std::filesystem::path file = contestDir / kFileName;
  try {
    std::optional<std::string> text = Slurp(file);
    // The same defaults that Read starts from, but without setting present, by which a caller can
    // tell the two apart.
    if (!text) {
      ContestSettings s;
      s.file = file;
      for (const ContestTask& t : tasks) {
        TaskSettings d;
        d.task = t.name;
        s.tasks.push_back(std::move(d));
      }
      Reader::Warn(tasks, s);
      return s;
    }
    ContestSettings s = Reader(contestDir, file).Read(*text, tasks, nullptr);
    // Runs after the whole file is read, since Warn needs to know which tasks had an entry.
    Reader::Warn(tasks, s);
    return s;
  } catch (const Fault& f) {
    return f.error;
  }
}

std::variant<TaskSettings, SettingsError> ReadTaskSettings(const std::filesystem::path& contestDir,
                                                           const ContestTask& task) {
  const std::filesystem::path file = contestDir / kFileName;
  try {
    std::optional<std::string> text = Slurp(file);
    if (!text) {
      TaskSettings d;
      d.task = task.name;
      return d;
    }
    // The list holds this task alone, and passing it as the one to read makes Reader skip the
    // others and the languages key. No warnings are collected on this path.
    ContestSettings s = Reader(contestDir, file).Read(*text, std::span(&task, 1), &task);
    // Read makes one entry for each task it is given, so the front exists even when the file does
    // not mention the task.
    return std::move(s.tasks.front());
  } catch (const Fault& f) {
    return f.error;
  }
}

// Reads digits with an optional K, M or G: "64K" gives 65536. Signs, blanks and fractions give
// nothing, and so does a result above 2^50.
std::optional<int64_t> ParseBytes(std::string_view text) {
  int64_t unit = 1;
  if (!text.empty()) {
    const char last = text.back();
    if (last == 'K' || last == 'k') unit = 1024;
    if (last == 'M' || last == 'm') unit = kMiB;
    if (last == 'G' || last == 'g') unit = 1024 * kMiB;
    if (unit != 1) text.remove_suffix(1);
  }
  // Catches both an empty text and a unit letter without digits, such as "K".
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before the multiplication, so v never passes 2^50 and the 64-bit value cannot
    // overflow however many digits follow.
    if (v > ((int64_t{1} << 50) - (c - '0')) / 10) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // Divides the bound instead of multiplying v, which could overflow. With K the largest number
  // allowed is 1099511627776, which gives 2^50 exactly.
  if (v > (int64_t{1} << 50) / unit) return std::nullopt;
  return v * unit;
}

}  // namespace settings
