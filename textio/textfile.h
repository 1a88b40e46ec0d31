// Text files: reading with a large buffer, writing in 128-byte blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "lenstring.h"

namespace textio {

enum class FileMode : uint8_t { kClosed, kReading, kWriting };

// Where a reading TextFile takes its bytes from when it has no descriptor of
// its own: memory in tests and fuzz targets, a file a tool opened under any
// path. The refill step asks it for the next bytes; the readers only ever
// look at the buffer, so a source changes nothing of how bytes are read.
class TextSource {
 public:
  struct Chunk {
    std::size_t size = 0;  // bytes put at the start of the buffer; 0 at the end
    uint16_t error = 0;    // a failed read: its error number, and size 0
  };
  virtual ~TextSource() = default;
  virtual Chunk Read(std::span<uint8_t> buffer) = 0;
};

// Bytes held in memory, handed out at most `chunk` at a time: a small chunk
// stands in for a pipe, which gives a reader less than it asks for.
class MemorySource final : public TextSource {
 public:
  explicit MemorySource(std::string_view bytes,
                        std::size_t chunk = std::numeric_limits<std::size_t>::max());
  explicit MemorySource(std::span<const uint8_t> bytes,
                        std::size_t chunk = std::numeric_limits<std::size_t>::max());
  Chunk Read(std::span<uint8_t> buffer) override;

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
  std::size_t chunk_;
};

// A file opened read-only under a path of any length, closed with the
// source; read with the error numbers of the programs' own files.
class FileSource final : public TextSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  // 0 when the file is open, else the open's errno.
  int OpenErrno() const { return openErrno_; }
  Chunk Read(std::span<uint8_t> buffer) override;

 private:
  int fd_ = -1;
  int openErrno_ = 0;
};

struct TextFile {
  FileMode mode = FileMode::kClosed;
  int fd = -1;
  TextSource* source = nullptr;  // reading from a source instead of fd; not owned
  bool standard = false;         // standard input or output: closing keeps the descriptor
  bool charDevice = false;  // standard output on a character device: written out at every write
  // Reading: buffer[pos, end) holds bytes not yet taken; eof once the
  // descriptor has nothing more. pos == end in any other mode, so a reader
  // that finds bytes between them needs no test of the mode.
  std::size_t pos = 0;
  std::size_t end = 0;
  bool eof = false;
  // Writing: buffer[0, fill) waits to be written out; a disk file gets it in
  // whole 128-byte blocks.
  std::size_t fill = 0;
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

// Opens `source` for reading, from where it stands; an open file is closed
// first. The source must outlive the file's reading.
void OpenRead(TextFile& f, TextSource& source);

// Creates or empties the file and opens it for writing; an open file is
// closed first. The empty name is standard output.
void CreateWrite(TextFile& f, const String255& name);

// Writes out what the buffer holds (writing mode) and closes the file; a
// closed file sets 103. Standard input and output stay open underneath.
void CloseText(TextFile& f);

// Closes without writing out what the buffer holds, as the end of a run
// leaves a file the program opened itself; for running a program's steps
// again in one process. A closed file stays closed.
void AbandonText(TextFile& f);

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
