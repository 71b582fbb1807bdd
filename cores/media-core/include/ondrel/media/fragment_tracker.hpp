#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::media {

// A fragmented NAL unit that has started and not yet ended.
struct FragmentInProgress {
    std::uint32_t ssrc = 0;
    std::string packet_id;  // id of the start fragment's packet
    std::uint8_t nal_type = 0;
};

// Per-SSRC fragments in progress. Lists them in the order their SSRC's
// current fragment first started, independent of hashing.
class FragmentTracker {
  public:
    bool has(std::uint32_t ssrc) const;
    // Stores or silently replaces the SSRC's fragment; a replacement keeps its place.
    void start(std::uint32_t ssrc, std::string_view packet_id, std::uint8_t nal_type);
    void end(std::uint32_t ssrc);
    std::vector<FragmentInProgress> in_order() const;

  private:
    // An ended fragment keeps its entry, marked inactive, so that the next
    // fragment of the SSRC (one per picture or slice) allocates nothing.
    struct Entry {
        std::uint64_t order = 0;
        std::string packet_id;
        std::uint8_t nal_type = 0;
        bool active = false;
    };
    std::unordered_map<std::uint32_t, Entry> entries_;
    std::uint64_t next_order_ = 0;
    // Whether the last SSRC asked about has a fragment: the middle fragments
    // of one stream then cost no hash lookup.
    mutable std::uint32_t cached_ssrc_ = 0;
    mutable bool cached_valid_ = false;
    mutable bool cached_has_ = false;
};

}  // namespace ondrel::media
