// The bounded read and the atomic replacement of a file, including a save cut short
// between the temporary file and the rename.
#include "platform/storage/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_folder.h"

namespace fs = std::filesystem;
using eng::storage::ReadResult;

namespace {

using Files = storage_test::TempFolder;

// Exercises bounded reads, atomic saves and folder creation against real files in a temporary
// folder. A save writes the new content to a temporary path beside the target and then renames it
// into place, so the tests look at both paths after a success, an interruption or a failure. A
// hook called just before the rename stands in for a crash. The remaining tests put folders,
// links, a FIFO and a device where a regular file is expected.
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Clears the hook whatever the test's outcome.
struct HookGuard {
  // The hook is shared by later saves, so one left behind would cut short saves in other tests.
  explicit HookGuard(eng::storage::BeforeRenameHook h) {
    eng::storage::set_before_rename_hook(std::move(h));
  }
  ~HookGuard() { eng::storage::set_before_rename_hook(nullptr); }
};

// The first version is the longer one on purpose: overwriting in place without truncating would
// leave its tail after "short".
TEST_F(Files, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  const fs::path p = dir / "f.dat";
  std::string err;
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("a much longer first version"), err))
      << err;
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("short"), err)) << err;
  EXPECT_EQ(slurp(p), bytes_of("short")) << "nothing of the longer old file remains";
  EXPECT_FALSE(fs::exists(eng::storage::temp_path_for(p)));
  // Counting the entries also catches leftovers under names other than the temporary path.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Files, AnInterruptedSaveKeepsTheOldFileAndTheNextSaveRecovers) {
  const fs::path p = dir / "f.dat";
  std::string err;
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("old"), err)) << err;
  {
    // Declared before the guard because the hook writes to it by reference; the guard is destroyed
    // first and clears the hook while the vector still exists.
    std::vector<uint8_t> in_temp;
    // The hook receives the temporary path, and returning false ends the save before the rename.
    HookGuard g([&](const fs::path& tmp) {
      in_temp = slurp(tmp);
      return false;  // the crash
    });
    EXPECT_FALSE(eng::storage::write_file_atomic(p, bytes_of("new"), err));
    EXPECT_EQ(in_temp, bytes_of("new")) << "the whole new file was on disk before the rename";
  }
  EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
  EXPECT_EQ(slurp(p), bytes_of("old"));
  ASSERT_TRUE(fs::exists(eng::storage::temp_path_for(p))) << "a crash cleans nothing up";

  // The guard's scope has ended, so this save reaches the rename even though the old temporary
  // file is still there.
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("newer"), err)) << err;
  EXPECT_EQ(slurp(p), bytes_of("newer"));
  EXPECT_FALSE(fs::exists(eng::storage::temp_path_for(p))) << "the leftover was reused";
}

TEST_F(Files, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  const fs::path p = dir / "f.dat";
  std::string err;
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("old"), err)) << err;
  // Running as root ignores permission bits, so block the temporary file with a folder.
  fs::create_directory(eng::storage::temp_path_for(p));
  // Cleared before each attempt so that the checks below see the message of that attempt and not
  // an older one.
  err.clear();
  EXPECT_FALSE(eng::storage::write_file_atomic(p, bytes_of("new"), err));
  EXPECT_NE(err.find(".tmp"), std::string::npos) << err;
  EXPECT_EQ(slurp(p), bytes_of("old"));

  // A folder that cannot exist: its parent is a file.
  spit(dir / "plain", bytes_of("x"));
  err.clear();
  // The parent "plain" is a regular file, so no folder can be made under it. The save below fails
  // for the same reason, and both must give a message.
  EXPECT_FALSE(eng::storage::ensure_folder(dir / "plain" / "data", err));
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(eng::storage::write_file_atomic(dir / "plain" / "f.dat", bytes_of("x"), err));
  EXPECT_FALSE(err.empty());
}

// The limit of 5 bytes is inclusive: "small" has exactly 5 and is read, "big" has 6 and fails
// instead of being cut. A missing file is a result of its own and leaves the error empty, so a
// caller can tell a first run from a damaged file.
TEST_F(Files, ReadTellsMissingFromUnreadable) {
  spit(dir / "small", bytes_of("12345"));
  spit(dir / "big", std::vector<uint8_t>(6, 'x'));
  fs::create_directory(dir / "folder");
  struct Case {
    const char* name;
    ReadResult want;
  };
  for (auto [name, want] : {Case{"small", ReadResult::ok}, Case{"none", ReadResult::missing},
                            Case{"big", ReadResult::failed}, Case{"folder", ReadResult::failed}}) {
    std::vector<uint8_t> out;
    std::string err;
    EXPECT_EQ(eng::storage::read_file(dir / name, out, err, 5), want) << name;
    EXPECT_EQ(err.empty(), want != ReadResult::failed) << name << ": " << err;
    if (want == ReadResult::ok) {
      EXPECT_EQ(out, bytes_of("12345"));
    }
  }
}

// Special files where a read or a save lands: nothing blocks, nothing is written through
// a link, and nothing but a regular file is ever replaced.
TEST_F(Files, SpecialFilesAreNeitherReadNorReplaced) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::vector<uint8_t> out;
  std::string err;
  // A FIFO with no writer would block a plain open for ever.
  EXPECT_EQ(eng::storage::read_file(fifo, out, err, 100), ReadResult::failed);
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  // This device never reaches an end of file, so reading until the end would not finish.
  EXPECT_EQ(eng::storage::read_file("/dev/zero", out, err, 100), ReadResult::failed) << "a device";

  spit(dir / "other", bytes_of("other"));
  fs::create_symlink(dir / "other", dir / "link");
  fs::create_directory(dir / "folder");
  // The target's type has to be checked before the temporary file is made, which is why no
  // temporary may exist after the refusal.
  for (const char* name : {"fifo", "link", "folder"}) {
    err.clear();
    EXPECT_FALSE(eng::storage::write_file_atomic(dir / name, bytes_of("new"), err)) << name;
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << name << ": " << err;
    EXPECT_FALSE(fs::exists(eng::storage::temp_path_for(dir / name))) << name;
  }
  // symlink_status looks at the entry itself; a plain status call would follow the link and report
  // the file behind it.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
  EXPECT_EQ(slurp(dir / "other"), bytes_of("other"));
}

// A link at the target makes a save fail, but one at the temporary name is only a leftover to get
// rid of: the save must succeed, and the file the link points to must keep its content.
TEST_F(Files, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
  const fs::path p = dir / "f.dat";
  spit(dir / "victim", bytes_of("precious"));
  std::string err;
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("old"), err)) << err;
  fs::create_symlink(dir / "victim", eng::storage::temp_path_for(p));
  ASSERT_TRUE(eng::storage::write_file_atomic(p, bytes_of("new"), err)) << err;
  EXPECT_EQ(slurp(dir / "victim"), bytes_of("precious"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << "the link was not renamed over it";
  EXPECT_EQ(slurp(p), bytes_of("new"));
}

TEST_F(Files, CreatesTheDataFolderWithItsParents) {
  std::string err;
  ASSERT_TRUE(eng::storage::ensure_folder(dir / "a" / "b", err)) << err;
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  // Creating the folder again must succeed, so callers need not check first whether it exists.
  EXPECT_TRUE(eng::storage::ensure_folder(dir / "a" / "b", err)) << "already there is fine";
}

}  // namespace
