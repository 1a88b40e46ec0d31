/*
 * Checks word splitting, the program path and the coprocessor setting. The parameter tests store
 * their own path and line first, since ProgramParam reads what the last SetProgramParams left.
 */
#include "params.h"

#include <gtest/gtest.h>

#include <string>

#include "coprocessor.h"

namespace textio {
namespace {

TEST(ProgramParam, WordsSplitAtBlanksAndControlBytes) {
  SetProgramParams(String255("/x/prog"), "  a   b");
  EXPECT_EQ(ProgramParam(0).sv(), "/x/prog");
  EXPECT_EQ(ProgramParam(1).sv(), "a");
  EXPECT_EQ(ProgramParam(2).sv(), "b");
  EXPECT_EQ(ProgramParam(3).sv(), "");
  EXPECT_EQ(ProgramParam(-1).sv(), "");
  // Quotes do not group, so "a b" gives two words. The literal is broken after \x01 because the d
  // would otherwise be read as another hexadecimal digit.
  SetProgramParams(String255(),
                   "\"a b\"\tc\x01"
                   "d");
  EXPECT_EQ(ProgramParam(1).sv(), "\"a");
  EXPECT_EQ(ProgramParam(2).sv(), "b\"");
  EXPECT_EQ(ProgramParam(3).sv(), "c");
  EXPECT_EQ(ProgramParam(4).sv(), "d");
}

TEST(ProgramParam, AWordIsCutAt255Bytes) {
  SetProgramParams(String255(), "x " + std::string(300, 'w'));
  EXPECT_EQ(ProgramParam(2).len, 255);
}

// Only the ending is compared, as the front depends on the directory the test runs in.
TEST(OwnProgramPath, RelativeNameIsMadeAbsolute) {
  String255 p = OwnProgramPath("sub/PELDA");
  ASSERT_GT(p.len, 0);
  EXPECT_EQ(p.bytes[0], '/');
  EXPECT_TRUE(p.sv().ends_with("/sub/PELDA"));
  EXPECT_EQ(OwnProgramPath("/abs/PELDA").sv(), "/abs/PELDA");
}

TEST(Coprocessor, DecidedByTheFirstByteOfVariable87) {
  EXPECT_TRUE(CoprocessorPresent(nullptr));
  EXPECT_TRUE(CoprocessorPresent("Y"));
  EXPECT_TRUE(CoprocessorPresent("yes"));
  EXPECT_FALSE(CoprocessorPresent("N"));
  EXPECT_FALSE(CoprocessorPresent(""));
  EXPECT_FALSE(CoprocessorPresent(" y"));
}

}  // namespace
}  // namespace textio
