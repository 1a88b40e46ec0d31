// Running a program's steps many times in one process: the end of a run as
// a C++ throw, the screen read back, the files of a run dropped, and the
// defined outcomes checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/recordfile.h"
#include "textio/testing.h"
#include "textio/textfile.h"

namespace fuzz {

// Thrown by EndProgram and RunStop once SetUpPrograms has run.
using ProgramEnded = textio::testing::ProgramEnded;

// Once per process: EndProgram and RunStop throw ProgramEnded, and standard
// output goes to an unnamed file so that each run's screen can be read.
void SetUpPrograms();

// Before each run: nothing pending, standard input and output open as a
// program finds them, the screen empty.
void BeginRun();

// Everything the run has written to standard output.
std::string Screen();

// Closes a file of the run, as a run that has ended leaves it (a text file
// with textio::AbandonText); a closed file stays closed.
void Drop(textio::RecordFile& f);

// Ends the fuzzer with a message: a run broke a rule.
[[noreturn]] void Fail(const char* what, const std::string& detail = {});

// The exit code is one of `allowed`. A run-time stop (any code but 0 and 1)
// ends the screen with its stop line and a normal end does not.
void CheckEnd(int exitCode, std::initializer_list<int> allowed);

// A fresh directory for this process, removed at exit.
std::string MakeScratchDir(const char* tag);

// Runs with the current directory set to `dir`, and back afterwards (also
// when the run ends by a throw), so the fuzzer's own relative paths hold.
using InDir = textio::testing::InDir;

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);
void WriteWholeFile(const std::string& path, std::string_view bytes);
// nullopt when the file cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Splits a fuzz input at each "\xFF\xFF\xFF" into at most `maxParts` parts;
// the last part keeps the rest.
std::vector<std::span<const uint8_t>> SplitInput(const uint8_t* data, std::size_t size,
                                                 std::size_t maxParts);

}  // namespace fuzz
