// Fuzz inputs as files the text layer can open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// An in-memory file whose path the text layer opens like any other; each
// Set replaces its contents.
class MemFile {
 public:
  explicit MemFile(const char* name);
  void Set(const uint8_t* data, std::size_t size);
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace fuzz
