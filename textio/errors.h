// The run-time error numbers the three programs can stop with: one name for
// each, and a short meaning for tools that explain a stop line.
//
// A tool looks a number up with FindError(n): the entry's name and meaning,
// or nullptr for a number not listed here, which is then the operating
// system's own error number (errno) passed on by an open, read, write or
// close.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

// File errors, set as the pending error by the file operations.
inline constexpr uint16_t kErrorFileNotFound = 2;
inline constexpr uint16_t kErrorPathNotFound = 3;
inline constexpr uint16_t kErrorTooManyFiles = 4;
inline constexpr uint16_t kErrorAccessDenied = 5;
inline constexpr uint16_t kErrorReadPastEnd = 100;
inline constexpr uint16_t kErrorDiskFull = 101;
inline constexpr uint16_t kErrorFileNotOpen = 103;
inline constexpr uint16_t kErrorNotOpenForInput = 104;
inline constexpr uint16_t kErrorNotOpenForOutput = 105;
inline constexpr uint16_t kErrorInvalidNumber = 106;
// Arithmetic and range errors, stopping at once.
inline constexpr uint16_t kErrorDivideByZero = 200;
inline constexpr uint16_t kErrorRange = 201;
inline constexpr uint16_t kErrorRealOverflow = 205;
inline constexpr uint16_t kErrorOverflow = 215;

struct ErrorEntry {
  uint16_t number;
  std::string_view name;     // a few words, as a stop explanation names the error
  std::string_view meaning;  // what usually caused it
};

inline constexpr ErrorEntry kErrors[] = {
    {kErrorFileNotFound, "file not found", "the file to be opened does not exist"},
    {kErrorPathNotFound, "directory not found", "the directory of the file does not exist"},
    {kErrorTooManyFiles, "too many open files", "no file descriptor was free"},
    {kErrorAccessDenied, "access denied", "the file may not be read or written, or is a directory"},
    {kErrorReadPastEnd, "read past end", "a record file ended before a whole record"},
    {kErrorDiskFull, "disk full", "the disk took fewer bytes than were written"},
    {kErrorFileNotOpen, "file not open", "a close or record read of a file that is not open"},
    {kErrorNotOpenForInput, "file not open for input", "a read of a file not open for reading"},
    {kErrorNotOpenForOutput, "file not open for output", "a write to a file not open for writing"},
    {kErrorInvalidNumber, "invalid number", "a token where a number is read is no number"},
    {kErrorDivideByZero, "division by zero", "a real division by zero"},
    {kErrorRange, "range check error", "a value or a table index outside its range"},
    {kErrorRealOverflow, "floating point overflow", "a real number too large for its format"},
    {kErrorOverflow, "arithmetic overflow", "an integer sum or product outside its width"},
};

// The entry of error `number`, or nullptr when it is the system's own number.
constexpr const ErrorEntry* FindError(uint16_t number) {
  for (const ErrorEntry& e : kErrors) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

}  // namespace textio
