// A file name as the system passes it to an open: a zero byte ends it.
#pragma once

#include <array>
#include <cstddef>

#include "lenstring.h"

namespace textio {

struct FileName {
  std::array<char, 256> path{};  // zero-terminated
  std::size_t size = 0;
  bool empty() const { return size == 0; }
};

inline FileName ToFileName(const String255& name) {
  FileName f;
  for (std::size_t i = 0; i < name.len && name.bytes[i] != 0; ++i) {
    f.path[i] = static_cast<char>(name.bytes[i]);
    f.size = i + 1;
  }
  return f;
}

// Opens an existing file read-only. Returns the descriptor, or -1 with the
// pending error set (a directory is refused with 5).
int OpenExisting(const FileName& name);

}  // namespace textio
