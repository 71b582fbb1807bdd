#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include <tl/expected.hpp>

#include "ondrel/pcap/format.hpp"

namespace ondrel::pcap {

// Non-owning callable taking each frame as the readers walk the file, so the
// whole-file read never builds a list of raw frames.
class FrameSink {
  public:
    // Constrained so that copying a sink copies it, instead of wrapping it.
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, FrameSink>) explicit FrameSink(F& visit)
        : context_(&visit), call_([](void* context, const RawCaptureFrame& frame) {
              (*static_cast<F*>(context))(frame);
          }) {}

    void operator()(const RawCaptureFrame& frame) const { call_(context_, frame); }

  private:
    void* context_;
    void (*call_)(void*, const RawCaptureFrame&);
};

// Both return the number of frames read.
[[nodiscard]] tl::expected<std::uint64_t, std::string> walk_pcap(
    std::span<const std::uint8_t> bytes, FrameSink sink);
[[nodiscard]] tl::expected<std::uint64_t, std::string> walk_pcapng(
    std::span<const std::uint8_t> bytes, FrameSink sink);

}  // namespace ondrel::pcap
