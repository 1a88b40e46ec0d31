/*
 * Checks the parser on texts in memory and the loader on real files. The parser cases sit in one
 * table that pairs a text with either the expected values or the exact message, so a change of
 * wording in the parser needs the same change here. The loader tests share a fixture that gives
 * them a scratch directory and an environment without the configuration variable, and puts the
 * caller's value back afterwards.
 */
#include "runner/boxconfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tools {
namespace {

TEST(BoxConfig, DefaultsAreTheBuiltInOnes) {
  const BoxConfig c;
  EXPECT_EQ(c.firstUid, 60000u);
  EXPECT_EQ(c.boxes, 1000);
  EXPECT_EQ(c.lockDir, "/run/grading");
  // Box 999 is the last of the default 1000, and 60000 + 999 = 60999.
  EXPECT_EQ(c.UidOf(999), 60999u);
}

// Successful cases compare all three fields, so a key that is left out is also shown to keep its
// default. Failing cases compare the whole message, which pins the line number, the key and the
// order of the parser's checks.
TEST(ParseBoxConfig, ReadsWhatIsGivenAndRefusesTheRestNamingLineAndKey) {
  struct Want {
    uid_t firstUid;
    int boxes;
    const char* lockDir;
  };
  struct Case {
    const char* name;
    // A std::string, not a C string, so that a case can hold a zero byte in its middle.
    std::string text;
    std::optional<Want> want;  // nullopt: an error
    // Read for failing cases alone; those that succeed leave it empty.
    const char* wantError;     // the whole message, after "box.conf: "
  };
  // The range cases sit right at the limit: 296 boxes from 4294967000 end at 4294967295, one past
  // the last uid, while 295 would still fit. Swapping the two keys moves the blame to whichever
  // comes later. The zero byte case passes its length, 19, because a string built from the bare
  // literal would stop before the zero.
  const Case cases[] = {
      {"empty file: the defaults", "", Want{60000, 1000, "/run/grading"}, ""},
      {"comments and blank lines only", "# the machine's boxes\n\n   \t\n  # indented\n",
       Want{60000, 1000, "/run/grading"}, ""},
      {"every key", "first_uid = 70000\nboxes = 16\nlock_dir = /var/lock/grading\n",
       Want{70000, 16, "/var/lock/grading"}, ""},
      {"one key, the rest default", "boxes=4", Want{60000, 4, "/run/grading"}, ""},
      {"blanks, tabs and CR LF around", "\t first_uid\t=  61000 \r\nlock_dir = /run/x y\r\n",
       Want{61000, 1000, "/run/x y"}, ""},
      {"the last uid of all", "first_uid = 4294967294\nboxes = 1\n",
       Want{4294967294u, 1, "/run/grading"}, ""},
      {"uid 1", "first_uid = 1", Want{1, 1000, "/run/grading"}, ""},
      {"most boxes", "boxes = 100000", Want{60000, 100000, "/run/grading"}, ""},
      {"leading zeros", "boxes = 0010", Want{60000, 10, "/run/grading"}, ""},

      {"unknown key", "first_uid = 1\nmax_boxes = 3\n", std::nullopt,
       "line 2: unknown key \"max_boxes\" (the keys are first_uid, boxes and lock_dir)"},
      {"keys are lower case", "Boxes = 3", std::nullopt,
       "line 1: unknown key \"Boxes\" (the keys are first_uid, boxes and lock_dir)"},
      {"no equals sign", "\n\nboxes 3\n", std::nullopt, "line 3: \"boxes 3\" is not KEY = VALUE"},
      {"no key", "= 3", std::nullopt, "line 1: no key before \"=\""},
      {"no value", "lock_dir =", std::nullopt, "line 1: lock_dir: no value"},
      {"a key twice", "boxes = 3\n# again\nboxes = 4\n", std::nullopt,
       "line 3: boxes: given twice (first on line 1)"},
      {"uid not a number", "first_uid = sixty", std::nullopt,
       "line 1: first_uid: \"sixty\" is not a uid (decimal digits, at most 4294967294)"},
      {"uid negative", "first_uid = -1", std::nullopt,
       "line 1: first_uid: \"-1\" is not a uid (decimal digits, at most 4294967294)"},
      {"uid with a sign", "first_uid = +60000", std::nullopt,
       "line 1: first_uid: \"+60000\" is not a uid (decimal digits, at most 4294967294)"},
      {"uid in hex", "first_uid = 0xEA60", std::nullopt,
       "line 1: first_uid: \"0xEA60\" is not a uid (decimal digits, at most 4294967294)"},
      {"uid -1 of 32 bits", "first_uid = 4294967295", std::nullopt,
       "line 1: first_uid: \"4294967295\" is not a uid (decimal digits, at most 4294967294)"},
      {"uid past 64 bits", "first_uid = 99999999999999999999999", std::nullopt,
       "line 1: first_uid: \"99999999999999999999999\" is not a uid (decimal digits, at most "
       "4294967294)"},
      {"uid 0 is root", "first_uid = 0", std::nullopt,
       "line 1: first_uid: 0 is root: box users are unprivileged (1 or more)"},
      {"a comment after the value", "boxes = 3 # three", std::nullopt,
       "line 1: boxes: \"3 # three\" is not a number of boxes (1 to 100000)"},
      {"no boxes", "boxes = 0", std::nullopt,
       "line 1: boxes: \"0\" is not a number of boxes (1 to 100000)"},
      {"too many boxes", "boxes = 100001", std::nullopt,
       "line 1: boxes: \"100001\" is not a number of boxes (1 to 100000)"},
      {"boxes fractional", "boxes = 2.5", std::nullopt,
       "line 1: boxes: \"2.5\" is not a number of boxes (1 to 100000)"},
      {"range past the last uid, boxes later", "first_uid = 4294967000\nboxes = 1000\n",
       std::nullopt,
       "line 2: boxes: 1000 boxes from uid 4294967000 end at uid 4294967999, past the last one, "
       "4294967294"},
      {"range past the last uid, first_uid later", "boxes = 296\nfirst_uid = 4294967000\n",
       std::nullopt,
       "line 2: first_uid: 296 boxes from uid 4294967000 end at uid 4294967295, past the last "
       "one, 4294967294"},
      {"range past the last uid with the default count", "first_uid = 4294967000", std::nullopt,
       "line 1: first_uid: 1000 boxes from uid 4294967000 end at uid 4294967999, past the last "
       "one, 4294967294"},
      {"relative lock directory", "lock_dir = run/grading", std::nullopt,
       "line 1: lock_dir: \"run/grading\" is not an absolute path"},
      {"lock directory with a zero byte", std::string("lock_dir = /run/a\0b", 19), std::nullopt,
       "line 1: lock_dir: a path holds no zero byte"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<BoxConfig> got = ParseBoxConfig(c.text, "box.conf", error);
    if (c.want) {
      // ASSERT, not EXPECT: got is dereferenced next, so a failure has to leave the test, and the
      // cases after it do not run.
      ASSERT_TRUE(got) << c.name << ": " << error;
      EXPECT_EQ(got->firstUid, c.want->firstUid) << c.name;
      EXPECT_EQ(got->boxes, c.want->boxes) << c.name;
      EXPECT_EQ(got->lockDir, c.want->lockDir) << c.name;
    } else {
      EXPECT_FALSE(got) << c.name;
      EXPECT_EQ(error, std::string("box.conf: ") + c.wantError) << c.name;
    }
  }
}

// LoadBoxConfig: which file, and what a missing one means.
class LoadBoxConfigTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time apart. The variable
  // is cleared so that a value from the developer's shell cannot choose the file under test.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("boxconfig-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const char* was = getenv(kBoxConfigVariable);
    // Copied into a string, because the pointer from getenv may not survive the unsetenv that
    // follows.
    if (was) saved_ = was;
    unsetenv(kBoxConfigVariable);
  }
  // Tests set the variable freely and leave the cleanup to this: it gets its old value back, or is
  // removed if it had none.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    if (saved_) {
      setenv(kBoxConfigVariable, saved_->c_str(), 1);
    } else {
      unsetenv(kBoxConfigVariable);
    }
  }
  // The stream is a temporary, destroyed at the end of its statement, so the text is flushed and
  // the file closed before the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
  // Empty optional: the variable was not set at all, which is kept apart from set to an empty
  // string.
  std::optional<std::string> saved_;
};

TEST_F(LoadBoxConfigTest, TheOptionComesBeforeTheVariable) {
  const std::string option = Write("option.conf", "boxes = 2\n");
  const std::string variable = Write("variable.conf", "boxes = 3\n");
  setenv(kBoxConfigVariable, variable.c_str(), 1);
  std::string error;
  std::optional<BoxConfig> c = LoadBoxConfig(option, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->boxes, 2);
  // The variable still names its file; with no option given, that file is now the one read, and
  // the count changes from 2 to 3.
  c = LoadBoxConfig("", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->boxes, 3);
}

TEST_F(LoadBoxConfigTest, ANamedFileMustBeThereAndReadable) {
  const std::string missing = (dir_ / "missing.conf").string();
  std::string error;
  EXPECT_FALSE(LoadBoxConfig(missing, error));
  EXPECT_EQ(error, "cannot read the box configuration " + missing + ": No such file or directory");
  // The same missing file, now named by the variable: it too is an error, not a reason to fall
  // back on the defaults.
  setenv(kBoxConfigVariable, missing.c_str(), 1);
  error.clear();
  EXPECT_FALSE(LoadBoxConfig("", error));
  EXPECT_EQ(error, "cannot read the box configuration " + missing + ": No such file or directory");
  error.clear();
  // On Linux a directory opens for reading and fails at the first read, so this case reaches the
  // loader's second error path, past the open.
  EXPECT_FALSE(LoadBoxConfig(dir_.string(), error));  // a directory
  EXPECT_NE(error.find(dir_.string() + ": Is a directory"), std::string::npos) << error;
}

TEST_F(LoadBoxConfigTest, ErrorsNameTheFileAsGiven) {
  const std::string bad = Write("bad.conf", "boxes = 3\nfirst_uid = 0\n");
  std::string error;
  EXPECT_FALSE(LoadBoxConfig(bad, error));
  EXPECT_EQ(error, bad + ": line 2: first_uid: 0 is root: box users are unprivileged (1 or more)");
}

TEST_F(LoadBoxConfigTest, AnEmptyVariableCountsAsUnset) {
  setenv(kBoxConfigVariable, "", 1);
  std::string error;
  std::optional<BoxConfig> c = LoadBoxConfig("", error);
  // The machine's own file, or the defaults where it has none.
  if (access(kBoxConfigPath, F_OK) != 0) {
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->boxes, BoxConfig{}.boxes);
  } else {
    EXPECT_TRUE(c || error.find(kBoxConfigPath) != std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tools
