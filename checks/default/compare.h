// The default check's comparison of a contestant's output with the
// reference output, token by token, in bounded memory: neither a line nor a
// token is ever held whole. README.md beside this file states the rules.
#pragma once

#include <cstdint>
#include <span>

#include "settings/task_settings.h"
#include "textio/lenstring.h"
#include "textio/textfile.h"

namespace defaultcheck {

// The finding for one criterion.
struct Verdict {
  bool met = false;
  bool juryFault = false;  // the reference output lacks the criterion's line
  textio::String80 message;
};

// Judges `out` against `ref` for verdicts.size() criteria (1..5), both files
// open for reading at their beginning, and leaves one verdict a criterion.
// A read failure of `ref` stops the program with its error (a jury fault);
// one of `out` is the contestant's: what was read before it stands.
void CompareOutputs(textio::TextFile& ref, textio::TextFile& out,
                    const settings::CompareFlags& flags, std::span<Verdict> verdicts);

// The tolerance test for a token of the reference output that reads as the
// number `expected` and the contestant's `found`: equal, or within the
// absolute tolerance, or within the relative tolerance of |expected|. A value
// beyond the range of a double (an infinity) is only equal to itself.
bool WithinTolerance(double found, double expected, const settings::CompareFlags& flags);

// Reads a token as a number, fed a byte at a time: [+-]? then digits with an
// optional '.' and fraction (at least one digit), then an optional exponent
// [eE][+-]?digits. "inf", "nan" and hexadecimal are not numbers. Holds a
// bounded prefix of the digits, enough to round any length to the nearest
// double.
class NumberScanner {
 public:
  void Feed(uint8_t b);
  bool Valid() const;
  // Whether more bytes may still make it a number.
  bool Open() const { return state_ != State::kBad; }
  // The nearest double; only when Valid().
  double Value() const;

  // Significant digits kept: more than the 768 that can decide a double's
  // rounding, with a sticky digit for the rest.
  static constexpr int32_t kKeep = 800;

 private:
  void Digit(uint8_t d, bool fraction);
  enum class State : uint8_t {
    kStart,
    kSign,
    kInt,
    kLeadDot,
    kDot,
    kFrac,
    kExp,
    kExpSign,
    kExpDigits,
    kBad
  };
  State state_ = State::kStart;
  bool negative_ = false;
  bool expNegative_ = false;
  bool sticky_ = false;  // a non-zero digit beyond kKeep
  int32_t count_ = 0;    // digits kept
  int64_t point_ = 0;    // the value is 0.DIGITS times 10^(point_ + exponent)
  int64_t exponent_ = 0;
  char digits_[kKeep];  // the first count_ are set
};

}  // namespace defaultcheck
