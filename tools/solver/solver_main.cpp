// solver: an optimal placement for one test input, usable as the reference
// output and as a perfect contestant's output.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/contestreader.h"
#include "common/contestsettings.h"
#include "common/juryreader.h"
#include "common/usage.h"
#include "solver/solver.h"
#include "summary/contest.h"

namespace {

constexpr int kExitRefused = 1;
using tools::kExitUsage;

void Usage(std::ostream& out) {
  out << "usage: grading solve TESTINPUT\n"
         "Writes the optimal total profit, the number of placements and one\n"
         "\"item start\" line per placement to standard output, each line ending\n"
         "in CR LF. A test input TASK.be<s> beside a verseny.dat that lists TASK is\n"
         "solved only when the task settings (grading.yaml) make TASK a placement\n"
         "task. Exit code 0 when solved, 1 when the input is outside the task's\n"
         "limits (one line per problem on standard error), 2 on bad arguments, a\n"
         "file that cannot be opened, or a task that is not the placement task.\n";
}

// Why a test input may not be solved: it is TASK.be<s> of a contest
// directory whose settings give TASK another kind of check, or whose
// settings cannot be read. Nullopt when it is a placement task's, or lies
// in no contest directory.
std::optional<std::string> NotPlacement(const std::string& inputPath) {
  const std::filesystem::path path(inputPath);
  const std::string name = path.filename().string();
  if (name.size() < 5 || name.compare(name.size() - 4, 3, ".be") != 0 ||
      harness::kTestSuffixes.find(name.back()) == std::string_view::npos)
    return std::nullopt;
  const std::filesystem::path parent = path.parent_path();
  const std::string dir = parent.empty() ? "." : parent.string();
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> in =
      tools::JuryReader::Open(dir + "/" + std::string(summary::kContestFileName), openErrno);
  if (!in) return std::nullopt;
  const tools::ContestFile contest = tools::ReadContestFile(*in);
  const std::optional<tools::ContestEntry> entry =
      tools::FindTask(contest, name.substr(0, name.size() - 4));
  if (!entry) return std::nullopt;
  const settings::ReadResult read = tools::ReadContestSettings(dir, contest);
  if (const auto* error = std::get_if<settings::SettingsError>(&read)) return error->Text();
  const settings::TaskSettings* own = std::get<settings::ContestSettings>(read).Find(entry->name);
  if (!own || own->check == settings::CheckKind::kPlacement) return std::nullopt;
  return entry->name + " is checked by its " + std::string(settings::KindName(own->check)) +
         " check (" + std::get<settings::ContestSettings>(read).file.string() +
         "): the solver solves the placement task only";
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
  if (const std::optional<std::string> why = NotPlacement(argv[1])) {
    std::cerr << "solver: " << argv[1] << ": " << *why << "\n";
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
