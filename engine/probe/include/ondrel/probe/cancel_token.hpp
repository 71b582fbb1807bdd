#pragma once

#include <atomic>
#include <memory>

namespace ondrel::probe {

// A job's cancel flag, shared by everyone who holds a copy. It starts clear,
// cancel() sets it and nothing clears it again, so no other data is ordered by
// it and relaxed access suffices.
class CancelToken {
  public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool is_cancelled() const { return flag_->load(std::memory_order_relaxed); }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// The probe's side of a token: it can look, not set.
class CancelView {
  public:
    CancelView() = default;  // a flag nobody can set
    explicit CancelView(CancelToken token) : token_(std::move(token)) {}

    [[nodiscard]] bool is_cancelled() const { return token_.is_cancelled(); }

  private:
    CancelToken token_;
};

}  // namespace ondrel::probe
