/*
 * Turns the text of a box configuration into a BoxConfig, or into one message that names the file,
 * line and key at fault. LoadBoxConfig picks the path, reads the whole file into memory and passes
 * the text on; ParseBoxConfig starts from the defaults, overwrites the fields whose keys appear,
 * and stops at the first error. The range of uids is checked after the last line, because it
 * depends on two keys that may come in either order or not at all.
 */
#include "runner/boxconfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

// The result is a view into the same text, so it lives no longer than that text. A newline is not
// among the blanks because the caller has already split at it; "\r" is, which lets CR LF files
// through.
std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Decimal digits only, no sign: nullopt for anything else or past `max`.
std::optional<uint64_t> Number(std::string_view text, uint64_t max) {
  // The digit test comes first, so "+5", "2.5" and "0x10" fail here, and from_chars is left with
  // overflow alone: 99999999999999999999999 passes this line and is refused below through ec.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::optional<BoxConfig> ParseBoxConfig(std::string_view text, const std::string& file,
                                        std::string& error) {
  BoxConfig config;
  // The line each key was given on, 0 while it was not.
  int uidLine = 0;
  // Line numbers start at 1, so 0 can stand for "not given" in these counters.
  int boxesLine = 0;
  int lockDirLine = 0;
  int lineNumber = 0;
  auto fail = [&](int line, std::string_view key, const std::string& what) {
    error = file + ": line " + std::to_string(line) + ": ";
    if (!key.empty()) error += std::string(key) + ": ";
    error += what;
    return std::nullopt;
  };
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    // A last line without a newline ends at the end of the text; at then becomes size + 1, which
    // ends the loop. A final newline adds no empty line after it.
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = Trim(text.substr(at, nl - at));
    at = nl + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // The first "=" splits the line, so a lock directory may itself contain one.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return fail(lineNumber, {}, Quoted(line) + " is not KEY = VALUE");
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    // One pointer answers two questions: null means the key is unknown, and a nonzero target means
    // it was given before.
    int* seen = key == "first_uid"  ? &uidLine
                : key == "boxes"    ? &boxesLine
                : key == "lock_dir" ? &lockDirLine
                                    : nullptr;
    // Tested before the unknown key, since an empty key leaves seen null as well.
    if (key.empty()) return fail(lineNumber, {}, "no key before \"=\"");
    if (!seen)
      return fail(lineNumber, {},
                  "unknown key " + Quoted(key) + " (the keys are first_uid, boxes and lock_dir)");
    if (*seen)
      return fail(lineNumber, key, "given twice (first on line " + std::to_string(*seen) + ")");
    *seen = lineNumber;
    if (value.empty()) return fail(lineNumber, key, "no value");
    if (key == "first_uid") {
      std::optional<uint64_t> uid = Number(value, kMaxBoxUid);
      if (!uid)
        return fail(lineNumber, key,
                    Quoted(value) + " is not a uid (decimal digits, at most " +
                        std::to_string(kMaxBoxUid) + ")");
      // Zero passes Number, so it is refused apart, with a message that says why.
      if (*uid == 0)
        return fail(lineNumber, key, "0 is root: box users are unprivileged (1 or more)");
      config.firstUid = static_cast<uid_t>(*uid);
    } else if (key == "boxes") {
      std::optional<uint64_t> boxes = Number(value, kMaxBoxCount);
      if (!boxes || *boxes == 0)
        return fail(lineNumber, key,
                    Quoted(value) + " is not a number of boxes (1 to " +
                        std::to_string(kMaxBoxCount) + ")");
      config.boxes = static_cast<int>(*boxes);
    } else {
      if (value.front() != '/')
        return fail(lineNumber, key, Quoted(value) + " is not an absolute path");
      // System calls take a path up to its first zero byte, so a longer value would name another
      // directory than the one written.
      if (value.find('\0') != std::string_view::npos)
        return fail(lineNumber, key, "a path holds no zero byte");
      config.lockDir = std::string(value);
    }
  }
  // Added in 64 bits: 4294967000 + 1000 - 1 is 4294967999, which in 32 bits would wrap to 703 and
  // pass the check.
  const uint64_t lastUid = uint64_t{config.firstUid} + static_cast<uint64_t>(config.boxes) - 1;
  if (lastUid > kMaxBoxUid) {
    // Said on the line of the later of the two keys, the one that made it overflow.
    const bool boxesLater = boxesLine > uidLine;
    // The line is never 0 here: with the default first uid even the largest count ends at 159999,
    // so first_uid must have been given.
    return fail(boxesLater ? boxesLine : uidLine, boxesLater ? "boxes" : "first_uid",
                std::to_string(config.boxes) + " boxes from uid " +
                    std::to_string(config.firstUid) + " end at uid " + std::to_string(lastUid) +
                    ", past the last one, " + std::to_string(kMaxBoxUid));
  }
  return config;
}

std::optional<BoxConfig> LoadBoxConfig(const std::string& given, std::string& error) {
  std::string path = given;
  if (path.empty()) {
    const char* named = std::getenv(kBoxConfigVariable);
    if (named && named[0] != '\0') path = named;
  }
  // Noted before the default path is filled in, since afterwards the two cases look alike.
  const bool machineDefault = path.empty();
  if (machineDefault) path = kBoxConfigPath;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (machineDefault && errno == ENOENT) return BoxConfig{};
    error = "cannot read the box configuration " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may change errno.
      error = "cannot read the box configuration " + path + ": " + std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(fd);
  return ParseBoxConfig(text, path, error);
}

}  // namespace tools
