// Reading a jury's file through textio, as the checker reads it, with what
// the tools report besides: the line of a token that is no number, and
// whether an LF that ends no line for the checker was passed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "textio/textfile.h"

namespace tools {

struct BadToken {
  int32_t line = 0;   // counted in CRs passed, as the checker counts lines
  std::string token;  // at most textio::kIntegerTokenMax bytes
};

class JuryReader {
 public:
  // The file at `path`, of any length; nullptr, with errno in `openErrno`,
  // when it cannot be opened.
  static std::unique_ptr<JuryReader> Open(const std::string& path, int& openErrno);
  // Bytes held in memory.
  explicit JuryReader(std::string_view bytes);
  ~JuryReader();
  JuryReader(const JuryReader&) = delete;
  JuryReader& operator=(const JuryReader&) = delete;

  // True when every further read gives 0 or an empty line: the file has
  // ended or the next byte is Ctrl-Z.
  bool Ended();

  // One integer token by textio's rules; 0 at the end of the file. A token
  // that is no number gives 0 and is kept in error(); after that every read
  // gives 0 or nothing and takes nothing.
  int32_t ReadInteger();

  // The next token of at most `max` bytes, unconverted; empty at the end.
  std::string ReadToken(std::size_t max);

  // Up to `max` bytes, stopping before CR or Ctrl-Z or at the end.
  std::string ReadLine(std::size_t max);

  // Passes up to and including the next CR and an LF right after it.
  void SkipLine();

  // The next byte of the file as it stands (Ctrl-Z and what follows it
  // too), without taking it or with; -1 at the end. For the checks of line
  // ends, which see what the readers pass over.
  int PeekByte();
  int TakeByte();

  // The line of the next byte, from 1.
  int32_t Line() const;

  // An LF that no CR came before was among the bytes passed.
  bool SawLoneLf() const;

  const std::optional<BadToken>& error() const { return error_; }

 private:
  class Counter;
  explicit JuryReader(std::unique_ptr<textio::TextSource> source);
  uint64_t Taken() const;

  std::unique_ptr<textio::TextSource> inner_;
  std::unique_ptr<Counter> counter_;
  std::unique_ptr<textio::TextFile> file_;
  std::optional<BadToken> error_;
};

}  // namespace tools
