// Whether the runner can run a program in its box on this machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace blackbox {

// Why `runner` cannot set up a box here (its own words, from a trial run of
// a program that only exits), or nullopt when it can. A trial that fails
// in another way counts as "can": the tests then show that failure. The
// answer is kept for the rest of the process.
std::optional<std::string> WhyNoRunnerBox(const std::filesystem::path& runner);

}  // namespace blackbox
