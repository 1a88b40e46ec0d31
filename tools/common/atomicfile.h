// Files that appear whole or not at all: written under a hidden temporary
// name in the same directory, then renamed over the final name.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>

namespace tools {

// Files committed without their fsync, to be made durable at once: each
// fsync costs a journal commit, and the first one commits every rename
// made before it. Readers still never see a file half-written (the rename
// does that); only a power loss before SyncAll can lose them. Not for use
// from several threads at once.
class PendingSync {
 public:
  // Remembers `final`, a file just renamed into place, and its directory.
  void Add(const std::string& final);
  // Fsyncs every remembered file, opened by name (a last component that is a
  // link is not followed), then each of their directories once; forgets
  // them all. A file that no longer stands, or is no regular file, is a
  // failure: what was written is not there. False, with the first failure
  // in `error`, when any step fails (the others are still made durable).
  bool SyncAll(std::string& error);

 private:
  std::set<std::string> files_;
  std::set<std::string> dirs_;
};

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
// The first without the fsync: the file is left to `later`.
bool CommitTemp(TempFile& t, PendingSync& later, std::string& error);

// Closes and removes the temporary.
void DiscardTemp(TempFile& t);

// CreateTemp, one write, CommitTemp.
bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         std::string& error);
// The same without the fsync: the file is left to `later`.
bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         PendingSync& later, std::string& error);

// CreateOutput, one write, CommitTemp.
bool WriteOutputFile(const std::string& final, const void* data, std::size_t size,
                     std::string& error);

}  // namespace tools
