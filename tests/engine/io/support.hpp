/*
 * Provides the fixture for tests that touch the disk, giving each a fresh folder in root and
 * undoing afterwards what could disturb the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/io/files.hpp"

namespace eng::io::test {

// Each test gets its own empty folder, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wwio-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // The fault hook outlives a test, so one left set by a failed assertion would break later
    // writes.
    setAtomicWriteFault({});
    std::error_code ec;
    // A folder without owner rights could not be emptied.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root, ec);
  }

  // The names in a folder, sorted, temporaries included.
  std::vector<std::string> entries(const Path& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  Path root;
};

}  // namespace eng::io::test
