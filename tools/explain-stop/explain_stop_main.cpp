// explain-stop: one line for the jury on why checker or summary ended as it
// did, read from the end of its screen output.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/usage.h"
#include "explain-stop/explain_stop.h"

namespace {

using tools::kExitUsage;
// The stop line is the last thing a program writes; this much of the screen
// holds it whatever came before.
constexpr std::streamoff kTailBytes = 256;

int Usage(std::ostream& out, int exitCode) {
  out << "usage: explain-stop checker|summary EXITCODE SCREENFILE CONTESTDIR CONTESTANTDIR [TASK]\n"
         "\n"
         "Prints one line on why the program ended with EXITCODE (as the shell reports\n"
         "it): for a run-time stop, read from the stop line that SCREENFILE ends with,\n"
         "the error's meaning, the step and what to check. TASK names the checker's\n"
         "task. Exit code 0, or 2 on bad arguments.\n";
  return exitCode;
}

// The last kTailBytes of the file, or less; empty when it cannot be read.
std::string Tail(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  const std::streamoff size = in.tellg();
  if (size < 0) return "";
  in.seekg(size > kTailBytes ? size - kTailBytes : 0);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ParseExitCode(std::string_view s, int& code) {
  if (s.empty() || s.size() > 3) return false;
  code = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    code = code * 10 + (c - '0');
  }
  return code <= 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))
    return Usage(std::cout, 0);
  if (argc < 6 || argc > 7) return Usage(std::cerr, kExitUsage);
  tools::EndContext context;
  const std::string_view program = argv[1];
  if (program == "checker") {
    context.program = tools::Program::kChecker;
  } else if (program == "summary") {
    context.program = tools::Program::kSummary;
  } else {
    return Usage(std::cerr, kExitUsage);
  }
  int exitCode = 0;
  if (!ParseExitCode(argv[2], exitCode)) return Usage(std::cerr, kExitUsage);
  context.contestDir = argv[4];
  context.contestantDir = argv[5];
  if (argc == 7) context.task = argv[6];
  std::cout << tools::ExplainEnd(context, exitCode, Tail(argv[3])) << "\n";
  return 0;
}
