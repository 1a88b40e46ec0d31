// Showing the programs' bytes in UTF-8. The programs translate nothing: each
// fixed text keeps the code page where it arises (852 or 1250), and a report
// copies message lines of either page beside its own 1250 texts, so no single
// conversion reads a whole file right. Here every known text is read in its
// own page, from the constants the programs write; other bytes outside ASCII
// are kept where they form UTF-8 (a name in a driver's own line), else read
// in a stated fallback page and marked as guessed.
//
// Lines are given without their line end. Control bytes (below 32 except
// tab, and 127) come out as \xNN, so that a decoded line is safe on a
// terminal; the stored bytes remain the record.
#pragma once

#include <string>
#include <string_view>

#include "textio/codepage.h"

namespace tools {

using textio::CodePage;

// The name of a code page as options and notes spell it: "852", "1250".
std::string_view CodePageName(CodePage page);
// Reads "852" or "1250" (also "cp852", "CP1250"); false for anything else.
bool ParseCodePage(std::string_view text, CodePage& page);

// `bytes` read wholly in `page`, controls escaped as above; a byte the page
// leaves undefined (1250: 81 83 88 90 98) gives U+FFFD.
std::string DecodeAs(std::string_view bytes, CodePage page);

struct DecodedLine {
  std::string utf8;
  // Some byte outside ASCII belonged to no known text, nor to UTF-8, and was
  // read in the fallback page.
  bool guessed = false;
};

// A line of a grade file (" 1.2 HIBA: ..." and the results and times): the
// messages of the harness and of every check, each in its page.
DecodedLine DecodeGradeLine(std::string_view line, CodePage fallback);

// A line of EREDMENY.TXT: summary's own texts (1250) and the message lines it
// copies from the grade files, each message in its page. Task names come from
// verseny.dat and are read in the fallback page.
DecodedLine DecodeReportLine(std::string_view line, CodePage fallback);

// A line of what the programs show on the screen: stamp's progress line, the
// checker's lines and summary's score table and missing-file line (852).
DecodedLine DecodeScreenLine(std::string_view line, CodePage fallback);

// Appends code point `c` (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The length of the well-formed UTF-8 sequence at the start of `s` (which is
// not empty) and its code point in `c`; 0 when no such sequence starts there.
std::size_t Utf8Sequence(std::string_view s, char32_t& c);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// A name as bytes from the file system (a contestant's directory): itself
// when it is valid UTF-8, with each control character (C0, DEL, C1) as \xNN
// of its bytes; else every byte of an invalid sequence as \xNN too.
std::string DisplayName(std::string_view name);

}  // namespace tools
