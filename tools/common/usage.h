// How a tool reached through the front end names itself to its user, and
// its one line on bad use: the user typed `grading run`, not `runner`, and
// wants the fault, not the whole usage, on a wrong command line.
#pragma once

#include <iostream>
#include <string_view>

namespace tools {

// Bad use ends every tool with 2, as every subcommand of the front end.
inline constexpr int kExitUsage = 2;

// "grading run: no TASK given (see grading run --help)", on standard error.
inline void PrintBadUse(std::string_view command, std::string_view what) {
  std::cerr << command << ": " << what << " (see " << command << " --help)\n";
}

}  // namespace tools
