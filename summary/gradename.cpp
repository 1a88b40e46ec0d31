#include "gradename.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "textio/ioerror.h"
#include "textio/lenstring.h"

namespace summary {

namespace {

// Room for a 255-byte name and its terminating zero.
using CName = std::array<char, 256>;

CName ToCName(std::string_view s) {
  CName c{};
  std::size_t n = std::min(s.size(), c.size() - 1);
  std::memcpy(c.data(), s.data(), n);
  c[n] = '\0';
  return c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (textio::UpCase(static_cast<uint8_t>(a[i])) != textio::UpCase(static_cast<uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Byte order, unsigned; names compared here have equal lengths.
bool Smaller(std::string_view a, std::string_view b) { return a.compare(b) < 0; }

bool NoEntry(const CName& path) {
  struct stat st;
  return lstat(path.data(), &st) != 0 && errno == ENOENT;
}

// Finds the smallest entry of `dir` equal to `file` when case is folded;
// false when there is none or the directory cannot be read.
bool FindFolded(const CName& dir, std::string_view file, CName& found) {
  DIR* d = opendir(dir.data());
  if (d == nullptr) return false;
  bool any = false;
  std::string_view best;
  while (const dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (!EqualFolded(entry, file)) continue;
    if (!any || Smaller(entry, best)) {
      found = ToCName(entry);
      best = std::string_view(found.data(), entry.size());
      any = true;
    }
  }
  closedir(d);
  return any;
}

}  // namespace

uint16_t OpenGradeFile(textio::TextFile& f, const textio::String255& name) {
  textio::OpenRead(f, name);
  uint16_t error = textio::TakeIoError();
  if (error == 0) return 0;

  // The name as the file system sees it: a zero byte ends it.
  std::string_view path = name.sv();
  path = path.substr(0, path.find('\0'));
  if (path.empty() || !NoEntry(ToCName(path))) return error;

  std::size_t slash = path.rfind('/');
  std::string_view prefix = slash == std::string_view::npos ? "" : path.substr(0, slash + 1);
  std::string_view file = path.substr(prefix.size());
  if (file.empty()) return error;
  std::string_view dir =
      prefix.empty() ? "." : (prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1));

  CName found{};
  if (!FindFolded(ToCName(dir), file, found)) return error;
  // The found spelling has the length of `file`, so the name still fits.
  textio::String255 other(prefix);
  other.Append(std::string_view(found.data(), file.size()));
  textio::OpenRead(f, other);
  return textio::TakeIoError();
}

}  // namespace summary
