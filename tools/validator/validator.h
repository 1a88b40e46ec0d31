// Checks of the jury's files: a placement test input, its reference output
// and verseny.dat. Each returns one message per problem, starting "line N: "
// where a line is to blame; none when the file is sound. `fileName` is named
// in the advice on converting line ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/juryreader.h"
#include "solver/solver.h"

namespace tools {

// Line ends, layout ("PositionCount ItemCount", then one "Length
// LastPosition Profit" line per item, nothing else but empty lines after
// them) and the limits of the task. `input` receives the test input when
// there is no problem.
std::vector<std::string> ValidateTestInput(JuryReader& in, const std::string& fileName,
                                           std::optional<PlacementInput>& input);

// Line ends and layout of a reference output: the optimal profit alone on
// line 1, optionally followed by the number of placements and one "item
// start" line each. With the test input, the profit must be the solver's
// optimum and the placements must keep the rules and earn it.
std::vector<std::string> ValidateReference(JuryReader& in, const std::string& fileName,
                                           const PlacementInput* input);

// A reference output of a task of the default check with `criteria`
// criteria: the lines its criteria judge one by one must be there
// (defaultcheck::NeededReferenceLines). Any line end reads alike to it.
std::vector<std::string> ValidateDefaultReference(JuryReader& in, int32_t criteria);

// Line ends and layout of verseny.dat, with the limits that both the checker
// and the summary keep: 1..5 tasks, task names usable as file stems and
// matched by a checker, a readable time limit above 0, 1..15 test cases, 1..5
// criteria, one line of T points per criterion, each in -32768..32767.
std::vector<std::string> ValidateContestFile(JuryReader& in, const std::string& fileName);

// The validator's last line: "no problems", "1 problem" or "N problems".
std::string ProblemCount(std::size_t problems);

}  // namespace tools
