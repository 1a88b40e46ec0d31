// Building the bytes of fixture files: text lines, time files and the
// expected stop line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// Each line followed by CR LF.
std::string Lines(const std::vector<std::string>& lines);
std::string Repeat(const std::string& s, int n);
std::string Blanks(int n);
std::string Dashes(int n);

// A signed 32-bit value, least significant byte first.
std::string Le32(int32_t v);
// A time file: the tick count, then the run flag.
std::string TimeFile(int32_t ticks, int32_t flag = 0);

// "Runtime error NNN at MMMM:SSSS." CR LF, `site` given as "MMMM:SSSS"; a
// site that the register of stop sites lacks fails the test.
std::string Stop(int error, const std::string& site);

// Puts a file of `bytes`, or an empty directory, where `path` was, whatever
// was there before.
void Replace(const std::filesystem::path& path, const std::string& bytes);
void MakeDirectory(const std::filesystem::path& path);

// One way of giving contestant directories in a --contestants list, for the
// tools that take one; the names hold a blank, a leading "-" and a newline.
struct ContestantList {
  bool onStdin;
  bool nul;
  std::vector<std::string> names;
  // The options, the list read from `file` unless it comes on standard input.
  std::vector<std::string> Options(const std::string& file) const;
  // The list's bytes: each name after `prefix`, ended by LF or NUL, and an
  // empty name to be skipped.
  std::string Bytes(const std::string& prefix) const;
};
// A file a line each, standard input a line each, standard input with -0.
extern const std::vector<ContestantList> kContestantLists;

}  // namespace fixture
