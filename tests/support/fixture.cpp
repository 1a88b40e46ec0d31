/*
 * Builds the exact bytes that tests write as input or expect as output, puts files and directories
 * in place on disk, and holds the sample contestant lists with the options and bytes that go
 * together.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "blackbox.h"
#include "textio/stopsites.h"

namespace fixture {

namespace fs = std::filesystem;

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Dashes(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// The unsigned cast lets negative values shift in zero bits: 260 gives 04 01 00 00 and -1 gives FF
// FF FF FF.
std::string Le32(int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

std::string TimeFile(int32_t ticks, int32_t flag) { return Le32(ticks) + Le32(flag); }

// Error 2 is written as 002. An unregistered site records a failure without ending the test, and
// the line is still returned.
std::string Stop(int error, const std::string& site) {
  char n[16];
  std::snprintf(n, sizeof n, "%03d", error);
  std::string line = "Runtime error " + std::string(n) + " at " + site + ".\r\n";
  // An expected stop names a registered step, so the register covers the tests.
  std::optional<textio::stops::StopLine> parsed = textio::stops::ParseStopLine(line);
  if (!parsed || !textio::stops::FindStopStep(parsed->site)) {
    ADD_FAILURE() << "stop site " << site << " is not in the register";
  }
  return line;
}

void Replace(const fs::path& path, const std::string& bytes) {
  fs::remove_all(path);
  blackbox::WriteFile(path, bytes);
}

// Only the last level is created, so the parent must exist, whereas Replace creates missing
// parents through WriteFile.
void MakeDirectory(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directory(path);
}

const std::vector<ContestantList> kContestantLists = {
    {false, false, {"-a b", "anna"}},
    {true, false, {"-a b"}},
    {true, true, {"new\nline", "-a b"}},
};

std::vector<std::string> ContestantList::Options(const std::string& file) const {
  std::vector<std::string> o{"--contestants", onStdin ? "-" : file};
  if (nul) o.insert(o.begin(), "-0");
  return o;
}

// The leading end byte is the empty name: the second list with prefix d/ gives LF, "d/-a b", LF.
std::string ContestantList::Bytes(const std::string& prefix) const {
  const char end = nul ? '\0' : '\n';
  std::string bytes(1, end);
  for (const std::string& n : names) bytes += prefix + n + end;
  return bytes;
}

}  // namespace fixture
