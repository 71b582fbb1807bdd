#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace ondrel::platform {

// A fresh directory per test under a known umask; read-only folders that a
// test leaves behind do not stop the clean-up.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "ondrel-platform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        old_umask_ = ::umask(022);
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        ::umask(old_umask_);
        ::chmod(dir_.c_str(), 0755);
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0755);
        }
        fs::remove_all(dir_);
    }

    std::filesystem::path dir_;
    mode_t old_umask_ = 022;
};

}  // namespace ondrel::platform
