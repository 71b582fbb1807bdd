/*
 * Gives the export tests plain file reading and writing, recorded test data and a fixture with its
 * own temporary directory. The fixture creates the directory before a test body runs and deletes
 * it afterwards, so tests can leave files lying in it.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace ondrel::exports::testing {

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, so a
// missing file shows up as a failed comparison rather than an exception.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_test_data(const std::string& name) {
    return read_file(std::filesystem::path(ONDREL_TEST_DATA_DIR) / name);
}

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // The process id separates test programs running at the same time, and the random number
        // separates tests within one process.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("ondrel-export-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Passing an error code keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(dir_, ignored);
    }

    // Names in the directory, for checking that nothing was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order, so the names are sorted to let tests list them
        // alphabetically. Subdirectories appear by name but are not entered.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};

}  // namespace ondrel::exports::testing

namespace ondrel::exports::testing {

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline unsigned current_umask() {
    // The mask can be read just by setting it, so it is zero until the next call restores it. It
    // belongs to the whole process, so files created by another thread in between would miss the
    // mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace ondrel::exports::testing
