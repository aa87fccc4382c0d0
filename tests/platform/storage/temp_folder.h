// A fresh folder per test under the system's temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace storage_test {

// Gives each test an empty directory of its own, named from the process id, suite name and test
// name so that test processes running side by side stay apart. A derived fixture that overrides
// SetUp or TearDown has to call this one's version too.
struct TempFolder : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("snek-storage-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
           info->name());
    // Process ids get reused, so an interrupted run may have left files under the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static std::vector<uint8_t> slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void spit(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write the test file " << p;
  }
};

// Counts the lines a block of code writes to the error output.
inline int line_count(const std::string& s) {
  int n = 0;
  // Counts newlines, so an unfinished last line is left out: "a\nb" gives 1.
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace storage_test
