#include "common/contestreader.h"

#include "harness/contest_file.h"
#include "textio/lenstring.h"
#include "textio/token.h"

namespace tools {

ContestFile ReadContestFile(JuryReader& r) {
  ContestFile contest;
  // The checker keeps the counts in signed 16 bits: the low 16 bits of the
  // number read, two's complement.
  contest.entryCount = static_cast<int16_t>(r.ReadInteger());
  r.SkipLine();
  for (int32_t i = 1; i <= contest.entryCount && !r.Ended() && !r.error(); ++i) {
    ContestEntry e;
    e.firstLine = r.Line();
    e.name = r.ReadLine(kNameMax);
    r.SkipLine();
    e.timeLimitToken = r.ReadToken(textio::kRealTokenMax);
    r.SkipLine();
    e.testCount = static_cast<int16_t>(r.ReadInteger());
    r.SkipLine();
    e.criterionCount = static_cast<int16_t>(r.ReadInteger());
    r.SkipLine();
    // Past the end of the file every row is empty: stop there, whatever the
    // counts say.
    for (int32_t c = 1; c <= e.criterionCount && !r.Ended(); ++c) {
      for (int32_t t = 1; t <= e.testCount && !r.Ended(); ++t) r.ReadInteger();
      r.SkipLine();
    }
    contest.entries.push_back(e);
  }
  contest.error = r.error();
  contest.sawLoneLf = r.SawLoneLf();
  return contest;
}

std::string UpperAscii(std::string s) {
  // The checker's own capitalisation, byte by byte.
  for (char& c : s) c = static_cast<char>(textio::UpCase(static_cast<uint8_t>(c)));
  return s;
}

std::optional<ContestEntry> FindTask(const ContestFile& contest, const std::string& taskName) {
  // A longer name than the checker can hold matches no name line.
  if (taskName.size() > textio::String255::kCapacity) return std::nullopt;
  textio::String255 current = textio::UpCase(textio::String255(taskName));
  std::optional<ContestEntry> found;
  for (const ContestEntry& e : contest.entries) {
    const textio::String255 nameLine(e.name);
    if (!harness::IsTaskEntry(nameLine, current)) continue;
    found = e;
    current = nameLine;
  }
  return found;
}

std::optional<std::string> UnsafeStem(const std::string& name) {
  if (name.empty()) return "the task name is empty";
  if (name.find('/') != std::string::npos) return "the task name holds a \"/\"";
  if (name.find('\0') != std::string::npos) return "the task name holds a zero byte";
  if (name.find("..") != std::string::npos) return "the task name holds \"..\"";
  // TASK.be1 would be "..be1", and the checker CONTESTDIR/. the directory.
  if (name == ".") return "the task name \".\" names the directory itself";
  return std::nullopt;
}

}  // namespace tools
