// Files that appear whole or not at all: written under a hidden temporary
// name in the same directory, then renamed over the final name.
#pragma once

#include <sys/types.h>

#include <string>

namespace tools {

struct TempFile {
  std::string path;   // the temporary name; empty when written in place
  std::string final;  // the name it is renamed to
  int fd = -1;
  bool inPlace = false;  // `final` itself is open (a device or a pipe)
};

// Creates ".<name>.XXXXXX" beside `final`, open for writing and closed at
// exec. False (with errno set) when it cannot be created.
bool CreateTemp(const std::string& final, TempFile& t);

// For an output file a user names: like CreateTemp, except that an existing
// entry that is no regular file (/dev/null, /dev/stdout, a pipe) is opened
// and written as it is, since a rename would replace the device itself. False
// (with errno set) when neither can be opened.
bool CreateOutput(const std::string& final, TempFile& t);

// Writes out, gives the usual rights, closes and renames (an output written
// in place is only closed). False, with the temporary removed and `error`
// set, when any step fails.
bool CommitTemp(TempFile& t, std::string& error);
// The same with the rights `mode` (less the umask), 0755 for a program.
bool CommitTemp(TempFile& t, mode_t mode, std::string& error);

// Closes and removes the temporary.
void DiscardTemp(TempFile& t);

// CreateTemp, one write, CommitTemp.
bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         std::string& error);

// CreateOutput, one write, CommitTemp.
bool WriteOutputFile(const std::string& final, const void* data, std::size_t size,
                     std::string& error);

}  // namespace tools
