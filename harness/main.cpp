// The main program of `checker`: start-up, one pass per test case, the
// grade file.
#include "harness/run_loop.h"
#include "harness/startup.h"
#include "textio/runstop.h"

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  harness::LoadTask();
  harness::RunTests();
}
