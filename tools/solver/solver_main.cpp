// solver: an optimal placement for one test input, usable as the reference
// output and as a perfect contestant's output.
#include <iostream>
#include <string_view>

#include "common/juryreader.h"
#include "common/usage.h"
#include "solver/solver.h"

namespace {

constexpr int kExitRefused = 1;
using tools::kExitUsage;

void Usage(std::ostream& out) {
  out << "usage: grading solve TESTINPUT\n"
         "Writes the optimal total profit, the number of placements and one\n"
         "\"item start\" line per placement to standard output, each line ending\n"
         "in CR LF. Exit code 0 when solved, 1 when the input is outside the task's\n"
         "limits (one line per problem on standard error), 2 on bad arguments or a\n"
         "file that cannot be opened.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    Usage(std::cout);
    return 0;
  }
  if (argc != 2) {
    tools::PrintBadUse("grading solve", argc < 2 ? "no TESTINPUT given" : "one TESTINPUT only");
    return kExitUsage;
  }
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> reader = tools::JuryReader::Open(argv[1], openErrno);
  if (!reader) {
    std::cerr << "solver: cannot open " << argv[1] << "\n";
    return kExitUsage;
  }
  tools::PlacementInput input = tools::ReadPlacementInput(*reader);
  if (reader->error()) {
    std::cerr << "solver: " << argv[1] << ": line " << reader->error()->line << ": \""
              << reader->error()->token << "\" is not a number\n";
    return kExitRefused;
  }
  std::vector<std::string> problems = tools::CheckLimits(input);
  // Items of Length 0 or less are refused with the rest: the checker would let
  // such an item earn its profit on no position, any number of times.
  if (!problems.empty()) {
    for (const std::string& p : problems) std::cerr << "solver: " << argv[1] << ": " << p << "\n";
    if (reader->SawLoneLf())
      std::cerr << "solver: " << argv[1]
                << ": lines end in LF alone, and the checker ends no line at a lone LF; convert "
                   "with unix2dos\n";
    return kExitRefused;
  }
  std::cout << tools::FormatSolution(tools::Solve(input));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "solver: cannot write the output\n";
    return kExitUsage;
  }
  return 0;
}
