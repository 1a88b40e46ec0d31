// How a program starts and ends: normal end, run-time stop, user break.
#pragma once

#include <cstdint>

namespace textio {

// Where a run-time stop happened, printed as MMMM:SSSS. Each module owns a
// module number; each stopping step inside it has its own step number, so
// the line names the step without depending on code positions.
struct StopSite {
  uint16_t module;
  uint16_t step;
};

// Opens standard input and output as TextFiles with the empty name, keeps the
// command line for ProgramParam and makes SIGINT end the program at once with
// exit code 255 and no message. Call first in main.
void StartProgram(int argc, char** argv);

// Writes out standard output, then ends with the low 8 bits of `exitCode`.
// Files the program opened itself are left as they are.
[[noreturn]] void EndProgram(int exitCode);

// Writes out standard output, then "Runtime error NNN at MMMM:SSSS." CR LF,
// and ends with exit code `error`. Files the program opened itself lose what
// their buffers still held.
[[noreturn]] void RunStop(uint16_t error, StopSite site);

// The end of a checked step: stops with the pending error, if any.
void CheckStep(StopSite site);

// For fuzzing a program's steps in one process: when set, EndProgram and
// RunStop call it with the exit code instead of ending the process (after
// writing what they write). It must not return; a fuzz target throws from
// it. The programs never set it.
using EndHook = void (*)(int exitCode);
void SetEndHook(EndHook hook);

// For tools that run a program's steps on many inputs in one process: when
// set, RunStop calls it with the error and the site before anything is
// written, instead of writing the stop line and ending. It must not return;
// such a tool throws from it. The programs never set it.
using StopHook = void (*)(uint16_t error, StopSite site);
void SetStopHook(StopHook hook);

// The exact bytes of the stop line, for tests and for RunStop itself.
// `out` must hold 40 bytes; returns the length (33).
int FormatStopLine(uint16_t error, StopSite site, char* out);

}  // namespace textio
