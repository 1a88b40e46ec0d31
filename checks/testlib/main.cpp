// The main program of a testlib task's checker: start-up with the task's
// settings, one run of the jury's checker program per test case, the grade file.
#include "checks/external/external_check.h"
#include "checks/testlib/testlib_check.h"
#include "settings/task_settings.h"

int main(int argc, char** argv) {
  external::CheckerMain<testlib::TestlibCheck>(argc, argv, settings::CheckKind::kTestlib);
}
