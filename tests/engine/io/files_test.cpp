/*
 * Exercises the file functions on real files in a temporary folder: whole-file reads and writes,
 * listing, deleting and replacing a file atomically. An atomic write goes to a temporary in the
 * target's folder and is then renamed over the target; staging and committing expose these two
 * halves separately. A fault hook stops a write at a chosen step, and the tests then check that
 * the old content is intact and no temporary remains. The hook stays in force until it is cleared,
 * so each test that sets it must reset it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/io/files.hpp"
#include "tests/engine/io/support.hpp"

using namespace eng::io;
namespace io = eng::io;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class Files : public test::TempFolder {};

// Writes through a plain stream, so the input does not depend on the functions under test. The
// stream is a temporary that closes at the end of the statement, so the file is complete when the
// function returns.
void putRaw(const Path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST_F(Files, FoldersAndWholeFileRoundTrips) {
  const Path deep = root / "Saves" / "a" / "b";
  EXPECT_FALSE(io::exists(deep));
  // None of the three levels exists yet, so this call has to create the parents too.
  ASSERT_TRUE(createFolder(deep));
  EXPECT_TRUE(createFolder(deep));  // already there
  EXPECT_TRUE(isFolder(deep));
  EXPECT_FALSE(isFile(deep));

  const std::string text = "Bitva u Kurska \xc5\xbe\xc3\xa1\xc4\x8d\nline 2\n";
  ASSERT_TRUE(writeText(deep / "SceneData.txt", text));
  EXPECT_TRUE(isFile(deep / "SceneData.txt"));
  EXPECT_EQ(readText(deep / "SceneData.txt"), text);

  // Zero bytes, a line feed and a carriage return must come back unchanged, without ending the
  // data early or being translated.
  const Bytes bytes{0x1f, 0x8b, 0x00, 0xff, 0x00, 0x0a, 0x0d};
  ASSERT_TRUE(writeBytes(deep / "blob", bytes));
  EXPECT_EQ(readBytes(deep / "blob"), bytes);
  ASSERT_TRUE(writeBytes(deep / "empty", {}));
  // An empty file is a successful read of no bytes, distinct from the nullopt of a failed read.
  EXPECT_EQ(readBytes(deep / "empty"), Bytes{});

  // A byte-order mark written by another tool is not part of the text.
  putRaw(root / "bom.txt", "\xEF\xBB\xBFhello");
  EXPECT_EQ(readText(root / "bom.txt"), "hello");
  // The byte read keeps the mark: 3 bytes for it and 5 for "hello" make 8.
  EXPECT_EQ(readBytes(root / "bom.txt")->size(), 8u);

  EXPECT_TRUE(deleteFile(deep / "blob"));
  EXPECT_FALSE(io::exists(deep / "blob"));
  EXPECT_FALSE(deleteFile(deep / "blob"));
  EXPECT_FALSE(deleteFile(deep));  // folders are not files
  EXPECT_TRUE(isFolder(deep));
}

TEST_F(Files, ReadsFailWithAReasonNamingThePath) {
  std::string error;
  EXPECT_EQ(readText(root / "missing.txt", &error), std::nullopt);
  EXPECT_THAT(error, HasSubstr("missing.txt"));
  // A folder exists but has no content to read, so it gets its own reason instead of looking like
  // a missing file.
  EXPECT_EQ(readBytes(root, &error), std::nullopt);
  EXPECT_THAT(error, HasSubstr("is a folder"));
}

TEST_F(Files, ListingIsFilesOnlySortedByName) {
  for (const char* name : {"b.txt", "a.txt", "A.txt", "9.sav", "10.sav", "x.sav.meta"}) putRaw(root / name, "x");
  createFolder(root / "AutoSaves");
  putRaw(root / ".wwtmp-99-1", "left by a crash");

  std::vector<std::string> names;
  for (const auto& p : listFiles(root)) {
    EXPECT_EQ(p.parent_path(), root);
    names.push_back(p.filename());
  }
  // The order compares characters and not numbers: "10.sav" comes before "9.sav" because '1' sorts
  // before '9', and capitals come before small letters. The subfolder and the leftover temporary
  // are left out.
  EXPECT_THAT(names, ElementsAre("10.sav", "9.sav", "A.txt", "a.txt", "b.txt", "x.sav.meta"));
  // A missing folder, or a path that is a file, gives an empty list, so callers need no check
  // beforehand.
  EXPECT_TRUE(listFiles(root / "nowhere").empty());
  EXPECT_TRUE(listFiles(root / "a.txt").empty());
}

TEST_F(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  const Path target = root / "save.json";
  ASSERT_TRUE(writeFileAtomic(target, std::string_view("old")));
  ::chmod(target.c_str(), 0600);
  // The rename puts a new file in place of the old one, so the mode 0600 set above survives only
  // if it is carried over to the new file.
  ASSERT_TRUE(writeFileAtomic(target, std::string_view("new and longer")));
  EXPECT_EQ(readText(target), "new and longer");
  EXPECT_THAT(entries(root), ElementsAre("save.json"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A name near the limit still works: the temporary does not borrow the target's name.
  const Path longName = root / std::string(250, 'n');
  // File systems commonly allow 255 bytes in a name. These 250 would leave room for only 5 more,
  // too few for a temporary named after the target.
  EXPECT_TRUE(writeFileAtomic(longName, std::string_view("x")));
}

// A write cut off at any step, including just before the rename, keeps the old file and cleans up.
TEST_F(Files, AtomicWriteStoppedAtAnyStepKeepsTheOldFile) {
  const Path target = root / "TERRAIN.txt";
  ASSERT_TRUE(writeFileAtomic(target, std::string_view("previous")));
  for (auto step : {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    std::vector<AtomicWriteStep> seen;
    // The hook is called with each step and the target's path, and returning true makes that step
    // fail. It refers to variables of this loop pass, so it must be replaced or cleared before any
    // write after the pass.
    setAtomicWriteFault([&](AtomicWriteStep s, const Path& p) {
      EXPECT_EQ(p, target);
      seen.push_back(s);
      return s == step;
    });
    std::string error;
    EXPECT_FALSE(writeFileAtomic(target, std::string_view("replacement"), &error));
    EXPECT_THAT(error, HasSubstr("TERRAIN.txt"));
    EXPECT_EQ(seen.back(), step);  // nothing ran after the failed step
    EXPECT_EQ(readText(target), "previous");
    EXPECT_THAT(entries(root), ElementsAre("TERRAIN.txt"));
  }
  // Clears the hook, which still refers to variables of the finished loop, before the next write
  // can call it.
  setAtomicWriteFault({});
  EXPECT_TRUE(writeFileAtomic(target, std::string_view("replacement")));
  EXPECT_EQ(readText(target), "replacement");
}

// A staged write leaves the target alone until it is committed; a failed commit or a discard leaves no
// temporary behind.
TEST_F(Files, AStagedWriteTouchesTheTargetOnlyWhenCommitted) {
  const Path target = root / "Ridge.txt";
  ASSERT_TRUE(writeFileAtomic(target, std::string_view("old")));
  const auto staged = stageFile(target, std::string_view("new"));
  ASSERT_TRUE(staged);
  EXPECT_EQ(readText(target), "old");
  // The second entry is the temporary, which lies beside the target. Unlike listFiles, entries
  // shows it, and that makes it the right check for leftovers.
  EXPECT_EQ(entries(root).size(), 2u);
  EXPECT_THAT(listFiles(root), ElementsAre(target)) << "a temporary is not listed";
  ASSERT_TRUE(commitStagedFile(*staged, target));
  EXPECT_EQ(readText(target), "new");
  EXPECT_THAT(entries(root), ElementsAre("Ridge.txt"));

  const auto dropped = stageFile(target, Bytes{1, 2, 3});
  ASSERT_TRUE(dropped);
  discardStagedFile(*dropped);
  EXPECT_FALSE(io::exists(*dropped));
  EXPECT_EQ(readText(target), "new");

  // Staging covers the steps before the rename, so this fault lets stageFile succeed and strikes
  // in commitStagedFile.
  setAtomicWriteFault([](AtomicWriteStep s, const Path&) { return s == AtomicWriteStep::Rename; });
  const auto refused = stageFile(target, std::string_view("third"));
  ASSERT_TRUE(refused);
  std::string error;
  EXPECT_FALSE(commitStagedFile(*refused, target, &error));
  EXPECT_THAT(error, HasSubstr("rename"));
  // A failed commit removes the temporary itself; the caller does not have to discard it.
  EXPECT_FALSE(io::exists(*refused));
  EXPECT_EQ(readText(target), "new");
  // A fault while writing strikes during staging, so there is no staged file to commit or discard.
  setAtomicWriteFault([](AtomicWriteStep s, const Path&) { return s == AtomicWriteStep::Write; });
  EXPECT_FALSE(stageFile(target, std::string_view("fourth")));
  setAtomicWriteFault({});
  EXPECT_EQ(readText(target), "new");
  EXPECT_THAT(entries(root), ElementsAre("Ridge.txt"));
}

// Root ignores permission bits, so the always-blocked case is a "folder" that is really a file.
TEST_F(Files, AtomicWriteIntoUnwritableFolderFails) {
  const Path notAFolder = root / "Saves";
  putRaw(notAFolder, "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(writeFileAtomic(notAFolder / "slot.json", std::string_view("data"), &error));
  EXPECT_THAT(error, HasSubstr("slot.json"));
  EXPECT_EQ(readText(notAFolder), "a file where the folder should be");

  // The write does not create missing parent folders; callers have to do that first.
  EXPECT_FALSE(writeFileAtomic(root / "missing" / "slot.json", std::string_view("data")));
  EXPECT_FALSE(io::exists(root / "missing"));

  createFolder(root / "dir");
  EXPECT_FALSE(writeFileAtomic(root / "dir", std::string_view("data")));
  EXPECT_TRUE(isFolder(root / "dir"));
}

TEST_F(Files, AtomicWriteIntoReadOnlyFolderKeepsTheOldFile) {
  const Path folder = root / "ro";
  ASSERT_TRUE(createFolder(folder));
  ASSERT_TRUE(writeFileAtomic(folder / "slot.json", std::string_view("kept")));
  ::chmod(folder.c_str(), 0555);
  // Some users, such as root, can write despite the mode 0555, and for them the failure expected
  // below would not happen.
  if (::access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
  // The old file itself is not read-only. The write fails because its temporary must be created in
  // the folder, and it does not fall back to overwriting the file in place.
  EXPECT_FALSE(writeFileAtomic(folder / "slot.json", std::string_view("lost")));
  EXPECT_EQ(readText(folder / "slot.json"), "kept");
  EXPECT_THAT(entries(folder), ElementsAre("slot.json"));
}

}  // namespace
