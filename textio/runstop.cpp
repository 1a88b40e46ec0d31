#include "runstop.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ioerror.h"
#include "params.h"
#include "runtime.h"
#include "textfile.h"

namespace textio {

namespace {

extern "C" void OnUserBreak(int) { _exit(255); }

EndHook endHook = nullptr;
StopHook stopHook = nullptr;

[[noreturn]] void End(int exitCode) {
  if (endHook != nullptr) endHook(exitCode);
  _exit(exitCode);
}

void WriteOutStandardOutput() {
  TextFile& out = Output();
  if (out.mode == FileMode::kWriting) {
    // Written out whatever is pending: this is the runtime's own step.
    uint16_t pending = TakeIoError();
    FlushText(out, false);
    TakeIoError();
    SetIoError(pending);
  }
}

}  // namespace

void StartProgram(int argc, char** argv) {
  struct sigaction sa {};
  sa.sa_handler = OnUserBreak;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  // A closed pipe is a failed write like any other, not a silent death.
  signal(SIGPIPE, SIG_IGN);

  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SetProgramParams(OwnProgramPath(argc > 0 ? argv[0] : nullptr), commandLine);

  OpenRead(Input(), String255());
  CreateWrite(Output(), String255());
}

void SetEndHook(EndHook hook) { endHook = hook; }

void SetStopHook(StopHook hook) { stopHook = hook; }

void EndProgram(int exitCode) {
  WriteOutStandardOutput();
  End(exitCode & 0xFF);
}

int FormatStopLine(uint16_t error, StopSite site, char* out) {
  // The number in three digits, leading zeros kept.
  return std::snprintf(out, 40, "Runtime error %03u at %04X:%04X.\r\n", error % 1000u,
                       static_cast<unsigned>(site.module), static_cast<unsigned>(site.step));
}

void RunStop(uint16_t error, StopSite site) {
  if (stopHook != nullptr) {
    stopHook(error, site);
    std::abort();  // a hook that returns is a fault of the tool
  }
  WriteOutStandardOutput();
  char line[40];
  int n = FormatStopLine(error, site, line);
  ssize_t ignored = write(STDOUT_FILENO, line, static_cast<std::size_t>(n));
  (void)ignored;
  End(error & 0xFF);
}

void CheckStep(StopSite site) {
  uint16_t e = PendingIoError();
  if (e != 0) RunStop(e, site);
}

}  // namespace textio
