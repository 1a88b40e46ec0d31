/*
 * Holds the one harness state and placement check that fuzz runs share, and verifies what a check
 * recorded. A target calls ResetChecker, runs the check on CheckerState(), then calls
 * CheckPlacementRecords, which relies on that reset: it expects zero results and empty messages
 * everywhere but in the tested case's first two criteria.
 */
#include "checker_run.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "program.h"

namespace fuzz {

namespace {

// Messages are compared byte for byte, so the format error needs two spellings: its accented
// letter is A0 in code page 852 and E1 in 1250.
constexpr std::string_view kCorrect = "HELYES";
constexpr std::string_view kWrongProfit = "HIBA: Az haszon hibas";
constexpr std::string_view kFormat852 = "HIBA: Output form\xA0tum hiba";
constexpr std::string_view kFormat1250 = "HIBA: Output form\xE1tum hiba";
constexpr std::string_view kBadPlacement = "HIBA: Hib\xA0s \x81ltet\x82s";
constexpr std::string_view kNotOptimal = "HIBA: A megold\xA0s nem optim\xA0lis";

// The placement check's paths: criterion 1's result and message, criterion
// 2's result and message.
struct Path {
  int16_t result1;
  std::string_view message1;
  int16_t result2;
  std::string_view message2;
};
// A row must match as a whole: result 1 with kWrongProfit fits none, since that message goes only
// with 0.
constexpr Path kPaths[] = {
    {0, kWrongProfit, 0, ""},   {1, kCorrect, 0, kFormat852}, {1, kCorrect, 0, kFormat1250},
    {1, kFormat1250, 0, ""},    {1, kBadPlacement, 0, ""},    {1, kNotOptimal, 0, ""},
    {1, kCorrect, 1, kCorrect},
};

// A zero start: copying it keeps the large state off the stack.
const harness::HarnessState kZero{};

harness::HarnessState state;
placement::PlacementState placementState;

}  // namespace

harness::HarnessState& CheckerState() { return state; }

placement::PlacementCheck& Check() {
  static placement::PlacementCheck check(placementState);
  return check;
}

void ResetChecker() {
  harness::HarnessState& h = state;
  // The files are let go before the assignment below, which overwrites the variables that refer to
  // them.
  textio::AbandonText(h.contestFile);
  Drop(h.programFile);
  Drop(h.timeFile);
  textio::AbandonText(h.contestantOutput);
  textio::AbandonText(h.testInput);
  textio::AbandonText(h.referenceOutput);
  textio::AbandonText(h.gradeFile);
  h = kZero;
}

void CheckPlacementRecords(int16_t test) {
  const harness::HarnessState& h = state;
  // Tests count from 1, so test 1 is column 0; a test of 0 would wrap to a huge index.
  const std::size_t t = static_cast<std::size_t>(test - 1);
  bool matched = false;
  for (const Path& p : kPaths) {
    matched = matched || (h.results[0][t] == p.result1 && h.messages[0][t].sv() == p.message1 &&
                          h.results[1][t] == p.result2 && h.messages[1][t].sv() == p.message2);
  }
  if (!matched) {
    Fail("records of no path of the placement check",
         std::to_string(h.results[0][t]) + " " + std::string(h.messages[0][t].sv()) + " | " +
             std::to_string(h.results[1][t]) + " " + std::string(h.messages[1][t].sv()));
  }
  for (std::size_t c = 0; c < h.results.size(); ++c) {
    for (std::size_t u = 0; u < h.results[c].size(); ++u) {
      // Only criteria 1 and 2 of this test are exempt; a third criterion's place in the same
      // column must still be untouched.
      if (u == t && c < 2) continue;
      if (h.results[c][u] != 0 || !h.messages[c][u].empty()) {
        Fail("the check touched another place",
             std::to_string(c + 1) + "," + std::to_string(u + 1));
      }
    }
  }
}

}  // namespace fuzz
