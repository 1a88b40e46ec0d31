// A plain reader of verseny.dat for the tools: the entries as the checker
// reads them, with its counts narrowed to 16 bits as it narrows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/juryreader.h"
#include "harness/test_preparation.h"
#include "textio/lenstring.h"

namespace tools {

// A name line is kept to this many bytes.
inline constexpr std::size_t kNameMax = textio::String255::kCapacity;
// One for each test-case suffix.
inline constexpr int32_t kMaxTests = static_cast<int32_t>(harness::kTestSuffixes.size());

// The character that names test case t (1..kMaxTests) in file names; "?"
// for any other t.
inline char TestSuffix(int32_t t) {
  return t >= 1 && t <= kMaxTests ? harness::kTestSuffixes[static_cast<std::size_t>(t - 1)] : '?';
}

struct ContestEntry {
  std::string name;            // the name line as written, at most 255 bytes
  std::string timeLimitToken;  // the time-limit token, unconverted
  int16_t testCount = 0;       // T
  int16_t criterionCount = 0;  // C
  int32_t firstLine = 0;       // the line that holds the name
};

struct ContestFile {
  int16_t entryCount = 0;             // N
  std::vector<ContestEntry> entries;  // those the file holds, at most N
  std::optional<BadToken> error;      // the first token that was no number
  bool sawLoneLf = false;
};

// Reads every entry while the file lasts. The points rows are read (so the
// entries after them are found) and not kept; a bad points token is kept in
// `error` like any other.
ContestFile ReadContestFile(JuryReader& r);

// The entry the checker of `taskName` would take: upper-cased name lines
// (a-z only) compared with the upper-cased task name, a later match taking
// over only when it equals the name line taken so far upper-cased.
std::optional<ContestEntry> FindTask(const ContestFile& contest, const std::string& taskName);

// Why a task name cannot serve as a file stem (empty, a "/", a zero byte,
// ".." or "." alone), or nullopt when it can.
std::optional<std::string> UnsafeStem(const std::string& name);

// "a".."z" to "A".."Z"; every other byte unchanged.
std::string UpperAscii(std::string s);

}  // namespace tools
