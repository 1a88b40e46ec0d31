// The run loop of `checker`, after start-up.
#pragma once

namespace harness {

// Each test case of the run, TaskCheck where its preparation succeeded, then
// FinishRun. Apart from main so that a fuzz target runs the same loop.
[[noreturn]] void RunTests();

}  // namespace harness
