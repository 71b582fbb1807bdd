#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "atlas_bake.hpp"
#include "ondrel/gui/repaint.hpp"

namespace ondrel::gui {

// A bake the UI thread asked for, and what it holds beyond the plan.
struct BakeJob {
    BakePlan plan;
    std::uint64_t generation = 0;   // later jobs are larger
    std::uint64_t definitions = 0;  // the font definitions it was planned from
    std::vector<char32_t> extra;    // the extra characters it bakes, sorted
};

struct FinishedBake {
    AtlasBake atlas;
    std::uint64_t generation = 0;
    std::uint64_t definitions = 0;
    std::vector<char32_t> extra;
};

// Bakes atlases on a thread of its own, the newest job first: a job
// submitted while another waits replaces it. The thread ends when no job is
// left, so an idle program keeps none. The finished atlas waits to be
// taken by the UI thread between frames, which a repaint request wakes.
class FontBaker {
  public:
    FontBaker(std::shared_ptr<RepaintScheduler> repaint, std::size_t threads);
    ~FontBaker();
    FontBaker(const FontBaker&) = delete;
    FontBaker& operator=(const FontBaker&) = delete;

    void submit(BakeJob job);
    // The newest finished bake, once.
    [[nodiscard]] std::optional<FinishedBake> take_finished();
    // Whether a job waits or bakes.
    [[nodiscard]] bool busy() const;
    // Returns once no job waits or bakes.
    void wait_idle();

  private:
    void run();
    void bake(BakeJob job);

    std::shared_ptr<RepaintScheduler> repaint_;
    std::size_t threads_ = 1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<BakeJob> pending_;
    bool baking_ = false;
    bool running_ = false;  // the thread has not yet run out of work
    bool quit_ = false;
    std::optional<FinishedBake> finished_;
    std::atomic<bool> stop_{false};
    GlyphCache cache_;  // the baking thread's alone
    std::thread thread_;
};

}  // namespace ondrel::gui
