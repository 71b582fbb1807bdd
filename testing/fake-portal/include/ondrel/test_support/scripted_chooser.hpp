#pragma once

// A file chooser for tests: records every dialog it is asked to show and
// answers when the test says so (or at once, when told to).

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/platform/file_chooser.hpp"

namespace ondrel::test_support {

class ScriptedFileChooser final : public platform::FileChooser {
  public:
    struct Call {
        platform::ChooserConfig config;
        platform::DialogMode mode;
    };

    // Every later dialog answers `path` as soon as it is shown.
    void answer_at_once(std::optional<std::string> path) {
        const std::lock_guard lock(mutex_);
        instant_ = std::move(path);
        instant_set_ = true;
    }

    platform::DialogTask show(const platform::ChooserConfig& config,
                              const platform::DialogMode& mode,
                              platform::DialogWake wake) override {
        auto channel = std::make_shared<platform::DialogChannel>(std::move(wake));
        const std::lock_guard lock(mutex_);
        calls_.push_back({config, mode});
        if (instant_set_) {
            channel->finish(instant_);
        } else {
            open_.push_back(channel);
        }
        return platform::DialogTask(std::move(channel));
    }

    // The user closes the oldest open dialog with `path` (none: cancelled).
    // Safe from any thread; false when no dialog is open.
    bool answer(std::optional<std::string> path) {
        std::shared_ptr<platform::DialogChannel> channel;
        {
            const std::lock_guard lock(mutex_);
            if (open_.empty()) return false;
            channel = std::move(open_.front());
            open_.pop_front();
        }
        channel->finish(std::move(path));
        return true;
    }

    [[nodiscard]] std::vector<Call> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<std::shared_ptr<platform::DialogChannel>> open_;
    std::optional<std::string> instant_;
    bool instant_set_ = false;
};

}  // namespace ondrel::test_support
