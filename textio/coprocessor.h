// The start test of `summary` for its numeric coprocessor.
#pragma once

namespace textio {

// Variable 87 beginning with Y or y: assumed present; set to anything else,
// empty included: none. Unset: probed, and present on this hardware. Without
// one, writes "Numeric co-processor required" CR LF and ends with 255.
void CoprocessorStartTest();

// The decision alone, for tests: `value` is the variable's value or nullptr.
bool CoprocessorPresent(const char* value);

}  // namespace textio
