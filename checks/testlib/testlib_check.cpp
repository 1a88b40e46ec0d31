/*
 * Runs the jury's checker program on one test case and turns its exit code into an outcome. Check
 * builds the command from the task's settings and the test's file names, passes it to
 * external::RunChecker, then maps the exit code to acceptance, one of four rejections or a jury
 * fault. The rejections carry the first line of errorHead as their message.
 */
#include "checks/testlib/testlib_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "checks/external/external_check.h"
#include "checks/external/jury_program.h"
#include "checks/external/messages.h"
#include "checks/testlib/messages.h"
#include "harness/messages.h"

namespace testlib {

void TestlibCheck::Check(const harness::TestCase& test) {
  const harness::TestFileNames names = test.FileNames();
  const external::JuryRun run{
      task_.programPath.string(),
      {external::Argument(names.input), external::Argument(names.output),
       external::Argument(names.reference)},
      "",
      task_.checkerLimits,
  };
  const std::optional<external::JuryResult> r = external::RunChecker(test, task_, run);
  // Without a result there is no exit code to judge, so no verdict is given here.
  if (!r) return;
  const std::string_view message = external::FirstLine(r->errorHead);
  switch (r->exitCode) {
    case kAccepted:
      external::Accept(test);
      break;
    case kWrongAnswerExit:
      external::Reject(test, message, kWrongAnswer);
      break;
    case kPresentationExit:
      external::Reject(test, message, kPresentationError);
      break;
    // Points: the task's one criterion is met or not, and a checker that
    // gives full points accepts with 0; so points are never full.
    case kPointsExit:
      external::Reject(test, message, kPartialPoints);
      break;
    case kUnexpectedEofExit:
      external::Reject(test, message, kUnexpectedEnd);
      break;
    case kFailExit:
      // An empty first line falls back to the fixed message; otherwise the line follows the test
      // error prefix.
      external::JuryFault(test, task_, kFailedLine,
                          message.empty()
                              ? std::string(external::kCheckerFailedMessage)
                              : std::string(harness::kTestErrorPrefix) + std::string(message));
      break;
    // A code outside the convention, such as 5, is passed on with its number instead of being
    // taken for a verdict.
    default:
      external::UnknownExitCode(test, task_, r->exitCode);
      break;
  }
}

}  // namespace testlib
