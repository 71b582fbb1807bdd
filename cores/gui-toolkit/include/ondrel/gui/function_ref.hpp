#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace ondrel::gui {

template <class Signature>
class FunctionRef;

// A borrowed callable for bodies that run before the call returns: no copy of
// the closure, so no allocation however much it captures.
template <class R, class... Args>
class FunctionRef<R(Args...)> {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    FunctionRef(F&& f)  // NOLINT(google-explicit-constructor): stands in for a callable parameter
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

  private:
    void* object_;
    R (*call_)(void*, Args...);
};

}  // namespace ondrel::gui
