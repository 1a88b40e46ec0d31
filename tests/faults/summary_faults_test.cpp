// summary under faults of the disk and the file system.
#include <gtest/gtest.h>

#include "faults.h"

namespace {

// Placeholder so the target builds while its cases are written.

}  // namespace
