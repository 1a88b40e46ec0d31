#include "gradename.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "textio/ioerror.h"
#include "textio/lenstring.h"

namespace summary {

namespace {

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (textio::UpCase(static_cast<uint8_t>(a[i])) != textio::UpCase(static_cast<uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The rule's choice among the spellings of `file` other than its own: the
// smallest in byte order (unsigned; the names compared have equal lengths).
void TakeIfSmaller(std::string_view entry, std::string_view file,
                   std::optional<std::string>& best) {
  if (EqualFolded(entry, file) && (!best || entry.compare(*best) < 0)) best = std::string(entry);
}

bool NoEntry(const char* path) {
  struct stat st;
  return lstat(path, &st) != 0 && errno == ENOENT;
}

}  // namespace

std::optional<std::string> FindGradeName(const std::string& dir, std::string_view file) {
  if (!NoEntry((dir + "/" + std::string(file)).c_str())) return std::string(file);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) TakeIfSmaller(e->d_name, file, best);
  closedir(d);
  return best;
}

bool DirectoryNames::Read(const std::string& dir) {
  names_.clear();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* e = readdir(d)) names_.emplace_back(e->d_name);
  closedir(d);
  return true;
}

std::optional<std::string> DirectoryNames::Find(std::string_view file) const {
  std::optional<std::string> best;
  for (const std::string& name : names_) {
    if (name == file) return name;
    TakeIfSmaller(name, file, best);
  }
  return best;
}

uint16_t OpenGradeFile(textio::TextFile& f, const textio::String255& name) {
  textio::OpenRead(f, name);
  uint16_t error = textio::TakeIoError();
  if (error == 0) return 0;

  // The name as the file system sees it: a zero byte ends it.
  std::string_view path = name.sv();
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return error;

  std::size_t slash = path.rfind('/');
  std::string_view prefix = slash == std::string_view::npos ? "" : path.substr(0, slash + 1);
  std::string_view file = path.substr(prefix.size());
  if (file.empty()) return error;
  std::string_view dir =
      prefix.empty() ? "." : (prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1));

  std::optional<std::string> found = FindGradeName(std::string(dir), file);
  if (!found || *found == file) return error;
  // The found spelling has the length of `file`, so the name still fits.
  textio::String255 other(prefix);
  other.Append(*found);
  textio::OpenRead(f, other);
  return textio::TakeIoError();
}

}  // namespace summary
