// Files of fixed-size records, read-only.
#pragma once

#include <cstdint>
#include <span>

#include "lenstring.h"

namespace textio {

struct RecordFile {
  int fd = -1;
  bool open = false;
  uint16_t recordSize = 0;
};

// Opens an existing file. The empty name fails with 2. A failure sets the
// pending error (replacing one already pending).
void OpenRecordFile(RecordFile& f, const String255& name, uint16_t recordSize);

// Reads the next record into `dest` (recordSize bytes). 100 when the file
// ends before a whole record, 103 when the file is not open. Runs even while
// an error is pending.
void ReadRecord(RecordFile& f, std::span<uint8_t> dest);

// Closes the file; 103 when it is not open.
void CloseRecordFile(RecordFile& f);

}  // namespace textio
