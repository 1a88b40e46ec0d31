// Test helpers: text files with given bytes in a private temporary directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ioerror.h"
#include "lenstring.h"
#include "textfile.h"

namespace textio::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string t = (std::filesystem::temp_directory_path() / "textio-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
};

// A reader over `bytes`, with no error pending.
struct Reader {
  ScratchDir dir;
  TextFile file;
  explicit Reader(const std::string& bytes) {
    TakeIoError();
    OpenRead(file, String255(dir.Write("in.txt", bytes)));
  }
  ~Reader() {
    if (file.mode != FileMode::kClosed) CloseText(file);
    TakeIoError();
  }
};

}  // namespace textio::testing
