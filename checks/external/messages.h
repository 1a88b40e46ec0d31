// The texts the testlib and kattis checks share: what they store and show
// when the jury's checker program fails. A settings fault at start-up shows
// harness::kSettingsErrorLine.
// All ASCII; numbers and the program's own words follow where a text ends
// with ": " or a blank.
#pragma once

#include <array>
#include <string_view>

#include "textio/codepage.h"

namespace external {

// Stored messages, after "TEST ERROR: ".
inline constexpr std::string_view kCheckerFailedMessage = "TEST ERROR: Checker failed";
inline constexpr std::string_view kExitCodeMessage = "TEST ERROR: Checker exit code ";
inline constexpr std::string_view kSignalMessage = "TEST ERROR: Checker killed by signal ";
inline constexpr std::string_view kCpuTimeMessage = "TEST ERROR: Checker CPU time limit exceeded";
inline constexpr std::string_view kWallTimeMessage =
    "TEST ERROR: Checker wall-clock limit exceeded";
inline constexpr std::string_view kNotStartedMessage = "TEST ERROR: Checker could not be started";
inline constexpr std::string_view kNoSetupMessage = "TEST ERROR: Checker run could not be set up";

// Screen lines: "Testlib error: test 3: checker PROGRAM " and what happened.
inline constexpr std::string_view kFaultLineTest = "Testlib error: test ";
inline constexpr std::string_view kFaultLineChecker = ": checker ";
inline constexpr std::string_view kExitCodeLine = " ended with an exit code it may not use: ";
inline constexpr std::string_view kSignalLine = " was killed by signal ";
inline constexpr std::string_view kCpuTimeLine = " ran over its CPU time limit (checker_cpu) of ";
inline constexpr std::string_view kWallTimeLine =
    " ran over its wall-clock limit (checker_wall) of ";
inline constexpr std::string_view kSecondsLine = " s";
inline constexpr std::string_view kNotStartedLine = " could not be started: ";
inline constexpr std::string_view kNoSetupLine = " could not be set up: ";

inline constexpr std::array<textio::CodedText, 7> kExternalMessages = {{
    {kCheckerFailedMessage, textio::CodePage::k1250},
    {kExitCodeMessage, textio::CodePage::k1250},
    {kSignalMessage, textio::CodePage::k1250},
    {kCpuTimeMessage, textio::CodePage::k1250},
    {kWallTimeMessage, textio::CodePage::k1250},
    {kNotStartedMessage, textio::CodePage::k1250},
    {kNoSetupMessage, textio::CodePage::k1250},
}};

inline constexpr std::array<textio::CodedText, 1> kExternalScreenLines = {{
    {kFaultLineTest, textio::CodePage::k852},
}};

}  // namespace external
