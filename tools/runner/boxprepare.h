// Getting a box ready for a run of many boxes: bwrap and boxinit found, a
// box number taken (as root), bwrap tried once, the control groups found.
// The runner and the compiler share it.
#pragma once

#include <optional>
#include <string>

#include "runner/boxconfig.h"
#include "runner/cgroups.h"
#include "runner/sandbox.h"

namespace tools {

// The bwrap program: `given`, else /usr/bin/bwrap, else the first on PATH.
std::string FindBwrap(const std::string& given);

// A file only this process reaches: unnamed, in $TMPDIR (else /tmp), open
// for reading and writing; -1 when it cannot be made.
int PrivateFile();

// boxinit, installed beside the calling program; empty when not found.
std::string FindBoxinit();

struct BoxUnready {
  bool noLease = false;  // no box number could be taken; else bwrap cannot make a box
  std::string why;
};

// Fills bwrap, boxinit, dropUser, uid, cgroups and userTasks of `box`, takes
// a box number into `lease` as root, and removes stale control groups; says
// on standard error, after "TOOL: ", which limits this machine keeps less
// strictly. nullopt when the box can be used.
std::optional<BoxUnready> PrepareBox(const std::string& tool, const std::string& bwrap,
                                     const BoxConfig& config, CgroupChoice choice, BoxLease& lease,
                                     BoxSetup& box);

}  // namespace tools
