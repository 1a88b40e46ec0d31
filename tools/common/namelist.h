// Contestant directories given in a list rather than on the command line,
// which the kernel limits: `--contestants FILE` (- for standard input), one
// name a line, or NUL-separated with -0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// For the usage texts of the tools that take such a list.
inline constexpr std::string_view kNameListHelp =
    "--contestants FILE: the contestant directories, one a line, from FILE (-\n"
    "  for standard input), after any given as arguments. A line cannot hold a\n"
    "  newline: for names that may, give -0 as well and end each name in a NUL\n"
    "  byte (find -print0, printf '%s\\0'). Empty names are skipped.\n";

struct NameListOption {
  std::string file;  // empty: none given
  bool nul = false;
};

// Takes argv[i] when it is --contestants (with its value, advancing i) or
// -0; false when it is neither. A missing value is set in `error`.
bool TakeNameListOption(int argc, char** argv, int& i, NameListOption& o, std::string& error);

// Appends the names of the list to `names`; false with `error` set when it
// cannot be read, or when -0 was given without a list.
bool ReadNameList(const NameListOption& o, std::vector<std::string>& names, std::string& error);

// The names of one list's bytes: each ends at the separator, a last one
// without it counts, and empty ones are skipped.
std::vector<std::string> SplitNameList(std::string_view bytes, char separator);

}  // namespace tools
