// Reading a text file the way the checker reads it: a line ends at CR (an LF
// right after it belongs to that line end), a lone LF ends no line, and a
// Ctrl-Z ends the file for every read. The tools use it wherever they must
// see what the checker will see in a file.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace tools {

struct BadToken {
  int32_t line = 0;   // counted in CRs passed, as the checker counts lines
  std::string token;  // at most 32 bytes
};

struct DosReader {
  std::istream* in = nullptr;
  int32_t line = 1;
  int previous = -1;              // the byte taken last, -1 before the first
  bool sawLoneLf = false;         // an LF was taken that no CR came before
  std::optional<BadToken> error;  // the first token that was no number
};

DosReader MakeDosReader(std::istream& in);

// The next byte without taking it; -1 at the end of the stream.
int PeekByte(DosReader& r);

// True when every further read gives 0 or an empty line: the stream has
// ended or the next byte is Ctrl-Z.
bool Ended(DosReader& r);

// The next token: bytes 0..32 (but Ctrl-Z) before it are passed over, and it
// ends before a byte 0..32 or after `max` bytes; empty at the end of the file.
// Empty once r.error is set.
std::string ReadToken(DosReader& r, std::size_t max);

// One integer token by the checker's rules: bytes 0..32 (but Ctrl-Z) before
// it are passed over, it ends before a byte 0..32 or after 32 bytes. 0 at the
// end of the file. A token that is no number gives 0 and is kept in r.error;
// after that every read gives 0 and takes nothing.
int32_t ReadInteger(DosReader& r);

// Passes up to and including the next CR and an LF right after it; stops
// before Ctrl-Z and at the end. Does nothing once r.error is set.
void SkipLine(DosReader& r);

// Up to `max` bytes, stopping before CR or Ctrl-Z or at the end; then the
// rest of the line is left for SkipLine. Empty once r.error is set.
std::string ReadLine(DosReader& r, std::size_t max);

}  // namespace tools
