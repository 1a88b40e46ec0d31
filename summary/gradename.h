// Opening a grade file by a name matched without regard to letter case, as
// the file system the grade files come from did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/lenstring.h"
#include "textio/textfile.h"

namespace summary {

// Opens `name` for reading. When no entry of exactly that name exists, the
// directory that the rest of the name gives is searched for a file name equal
// to it with a-z and A-Z folded together, and the smallest in byte order is
// opened. Returns 0 when a file is open, else the error of the failed open;
// no error is left pending. An entry of the exact name that cannot be opened
// is a failure: other spellings are not tried then.
uint16_t OpenGradeFile(textio::TextFile& f, const textio::String255& name);

// The name under which the grade file `file` of directory `dir` is found, by
// the rule above: `file` itself when an entry of exactly that name exists (or
// its absence cannot be told), else the smallest folded match; nullopt when
// there is none or the directory cannot be read. `dir` may be of any length.
std::optional<std::string> FindGradeName(const std::string& dir, std::string_view file);

// The names of one directory, read once, so that several files are found in
// it by the rule above without a scan each.
class DirectoryNames {
 public:
  // Reads the directory; false when it cannot be read.
  bool Read(const std::string& dir);
  // The name under which `file` (no "/" in it) is found: `file` itself when
  // the directory holds it, else the smallest folded match; nullopt for none.
  std::optional<std::string> Find(std::string_view file) const;

 private:
  std::vector<std::string> names_;
};

}  // namespace summary
