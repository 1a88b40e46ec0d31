/*
 * Collects contestant names from a file or standard input into a vector the caller may already
 * have filled. TakeNameListOption notes the options while the arguments are walked; ReadNameList
 * then reads the whole list, and SplitNameList cuts it at LF or NUL. Names are appended after the
 * last check, so a failure leaves the vector as it was.
 */
#include "common/namelist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/textdecode.h"

namespace tools {

bool TakeNameListOption(int argc, char** argv, int& i, NameListOption& o, std::string& error) {
  std::string_view a = argv[i];
  if (a == "-0") {
    o.nul = true;
    return true;
  }
  if (a != "--contestants") return false;
  // An empty value counts as missing. The option is still reported as taken, so the caller has to
  // look at error too.
  if (i + 1 >= argc || argv[i + 1][0] == '\0') {
    error = "--contestants needs a file (- for standard input)";
  } else {
    o.file = argv[++i];
  }
  return true;
}

std::vector<std::string> SplitNameList(std::string_view bytes, char separator) {
  std::vector<std::string> names;
  while (!bytes.empty()) {
    std::size_t end = bytes.find(separator);
    std::string_view name = bytes.substr(0, end);
    if (!name.empty()) names.emplace_back(name);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return names;
}

bool ReadNameList(const NameListOption& o, std::vector<std::string>& names, std::string& error) {
  if (o.file.empty()) {
    if (o.nul) error = "-0 goes with --contestants FILE";
    return !o.nul;
  }
  bool stdinput = o.file == "-";
  int fd = stdinput ? STDIN_FILENO : open(o.file.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char buf[65536];
  // A failed open starts at -1 and so shares the error path of a failed read.
  ssize_t n = fd < 0 ? -1 : 0;
  while (fd >= 0 && ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))) {
    if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
  }
  // close may change errno, so it is saved first.
  int why = errno;
  if (fd >= 0 && !stdinput) close(fd);
  if (n < 0) {
    error = "cannot read the list " +
            (stdinput ? std::string("on standard input") : DisplayName(o.file)) + ": " +
            std::strerror(why);
    return false;
  }
  if (!o.nul && bytes.find('\0') != std::string::npos) {
    error = "the list " + DisplayName(o.file) +
            " holds a NUL byte, which no name can: for a NUL-separated list give -0";
    return false;
  }
  std::vector<std::string> read = SplitNameList(bytes, o.nul ? '\0' : '\n');
  names.insert(names.end(), std::make_move_iterator(read.begin()),
               std::make_move_iterator(read.end()));
  return true;
}

}  // namespace tools
