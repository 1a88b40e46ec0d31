#include "contestfile.h"

#include "textio/lenstring.h"

namespace tools {

ContestFile ReadContestFile(std::istream& in) {
  DosReader r = MakeDosReader(in);
  ContestFile contest;
  // The checker keeps the counts in signed 16 bits: the low 16 bits of the
  // number read, two's complement.
  contest.entryCount = static_cast<int16_t>(ReadInteger(r));
  SkipLine(r);
  for (int32_t i = 1; i <= contest.entryCount && !Ended(r) && !r.error; ++i) {
    ContestEntry e;
    e.firstLine = r.line;
    e.name = ReadLine(r, kNameMax);
    SkipLine(r);
    e.timeLimitToken = ReadToken(r, kRealTokenMax);
    SkipLine(r);
    e.testCount = static_cast<int16_t>(ReadInteger(r));
    SkipLine(r);
    e.criterionCount = static_cast<int16_t>(ReadInteger(r));
    SkipLine(r);
    // Past the end of the file every row is empty: stop there, whatever the
    // counts say.
    for (int32_t c = 1; c <= e.criterionCount && !Ended(r); ++c) {
      for (int32_t t = 1; t <= e.testCount && !Ended(r); ++t) ReadInteger(r);
      SkipLine(r);
    }
    contest.entries.push_back(e);
  }
  contest.error = r.error;
  contest.sawLoneLf = r.sawLoneLf;
  return contest;
}

std::string UpperAscii(std::string s) {
  // The checker's own capitalisation, byte by byte.
  for (char& c : s) c = static_cast<char>(textio::UpCase(static_cast<uint8_t>(c)));
  return s;
}

std::optional<ContestEntry> FindTask(const ContestFile& contest, const std::string& taskName) {
  std::string current = UpperAscii(taskName);
  std::optional<ContestEntry> found;
  for (const ContestEntry& e : contest.entries) {
    if (UpperAscii(e.name) != current) continue;
    found = e;
    current = e.name;
  }
  return found;
}

std::optional<std::string> UnsafeStem(const std::string& name) {
  if (name.empty()) return "the task name is empty";
  if (name.find('/') != std::string::npos) return "the task name holds a \"/\"";
  if (name.find('\0') != std::string::npos) return "the task name holds a zero byte";
  if (name.find("..") != std::string::npos) return "the task name holds \"..\"";
  return std::nullopt;
}

}  // namespace tools
