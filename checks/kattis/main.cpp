// The main program of a kattis task's checker: start-up with the task's
// settings, one run of the jury's output validator per test case, the grade file.
#include "checks/external/external_check.h"
#include "checks/kattis/kattis_check.h"
#include "settings/task_settings.h"

int main(int argc, char** argv) {
  external::CheckerMain<kattis::KattisCheck>(argc, argv, settings::CheckKind::kKattis);
}
