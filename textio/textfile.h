// Text files: reading with a large buffer, writing in 128-byte blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lenstring.h"

namespace textio {

enum class FileMode : uint8_t { kClosed, kReading, kWriting };

struct TextFile {
  FileMode mode = FileMode::kClosed;
  int fd = -1;
  bool standard = false;    // standard input or output: closing keeps the descriptor
  bool charDevice = false;  // standard output on a character device: written out at every write
  // Reading: buffer[pos, end) holds bytes not yet taken; eof once the
  // descriptor has nothing more.
  std::size_t pos = 0;
  std::size_t end = 0;
  bool eof = false;
  // Writing: buffer[0, end) waits to be written out; a disk file gets it in
  // whole 128-byte blocks.
  std::array<uint8_t, 64 * 1024> buffer{};
};

inline constexpr std::size_t kWriteBlock = 128;

// Standard input and output, opened by StartProgram.
TextFile& Input();
TextFile& Output();

// Opens an existing file for reading, read-only; an open file is closed
// first. The empty name (or one that a zero byte makes empty) is standard
// input. A failure sets the pending error (2, 3, 4, 5, ...).
void OpenRead(TextFile& f, const String255& name);

// Creates or empties the file and opens it for writing; an open file is
// closed first. The empty name is standard output.
void CreateWrite(TextFile& f, const String255& name);

// Writes out what the buffer holds (writing mode) and closes the file; a
// closed file sets 103. Standard input and output stay open underneath.
void CloseText(TextFile& f);

// The next byte, without taking it; -1 at the end of the file. Fills the
// buffer when it is empty; a read failure sets the pending error and reads as
// the end.
int PeekByte(TextFile& f);

// True when nothing more can be read: the file has ended or the next byte is
// Ctrl-Z (26). Every later number then reads as 0 and every line as empty.
bool TextEnded(TextFile& f);

// Passes the buffer to the descriptor (writing mode); used by the write
// operations and at the end of the program.
void FlushText(TextFile& f, bool wholeBlocksOnly);

}  // namespace textio
