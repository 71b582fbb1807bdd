/*
 * Gathers NAL notes into one group per RTP timestamp and reads from each note's kind text what the
 * group contains. A 32-bit timestamp is first unwrapped into a 64-bit key that sorts in stream
 * order, and the kind is classified, through a small cache where possible. Adding a note then
 * merges both into the ordered group store. The store is bounded and keeps the lowest keys, so a
 * late group can still push out the newest one.
 */
#include "ondrel/capture/nal_groups.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include <ondrel/text/ascii.hpp>

#include "ondrel/capture/session_draft.hpp"

namespace ondrel::capture {
namespace {

// Whether a lower-case kind names a unit that carries no picture.
bool names_no_picture(std::string_view lower) {
    if (lower == "fu-a-start" || lower == "fu-a-end") return true;
    // At most one wrapper is removed and the rest must match a whole name: "stap-a-sps" becomes
    // "sps" and carries no picture, while "stap-a-idr" becomes "idr" and does.
    for (const std::string_view wrapper : {"stap-a-", "ap-", "fu-start-", "fu-end-"}) {
        if (lower.starts_with(wrapper)) {
            lower.remove_prefix(wrapper.size());
            break;
        }
    }
    return lower == "aud" || lower == "sei" || lower == "sps" || lower == "pps" || lower == "vps";
}

}  // namespace

std::int64_t unwrap_rtp_timestamp(std::optional<FrameClock>& clock, std::uint32_t rtp_timestamp) {
    if (!clock) {
        clock = FrameClock{rtp_timestamp, 0};
        return 0;
    }
    // The unsigned difference wraps and is then read as signed, so a step across zero stays small:
    // from 4294967290 to 10 is +16, and position 100 gives key 116. This holds for steps shorter
    // than half the 32-bit range.
    const auto delta = static_cast<std::int32_t>(rtp_timestamp - clock->last_rtp_timestamp);
    const std::int64_t key = clock->position + delta;
    // A late or repeated timestamp gets its key but does not move the clock back, so the reference
    // stays the furthest timestamp reached.
    if (delta > 0) *clock = FrameClock{rtp_timestamp, key};
    return key;
}

bool NalGroups::may_keep(std::int64_t key) const {
    // In a full store a key up to the last one either has its group already or will displace the
    // last group.
    return groups_.size() < kMaxGroups || key <= last_key_;
}

NalKindFlags classify_nal_kind(std::string_view kind) {
    // Kinds are short: lower-cased once into a buffer, then read in one pass.
    char buffer[64];
    std::string lowered;
    std::string_view lower;
    if (kind.size() <= sizeof buffer) {
        for (std::size_t i = 0; i < kind.size(); ++i) buffer[i] = text::to_ascii_lower(kind[i]);
        lower = std::string_view(buffer, kind.size());
    } else {
        lowered = text::to_ascii_lower(kind);
        lower = lowered;
    }
    // One pass that notes every word where it starts: the same answers as a
    // search for each word, without a search per word.
    bool non_idr = false;
    bool non_idr_underscore = false;
    bool idr = false;
    bool cra = false;
    bool trail = false;
    NalKindFlags flags;
    for (std::size_t at = 0; at < lower.size(); ++at) {
        const std::string_view rest = lower.substr(at);
        switch (rest.front()) {
            case 'n':
                non_idr = non_idr || rest.starts_with("non-idr");
                non_idr_underscore = non_idr_underscore || rest.starts_with("non_idr");
                break;
            case 'i':
                idr = idr || rest.starts_with("idr");
                break;
            case 'c':
                cra = cra || rest.starts_with("cra");
                break;
            case 'v':
                flags.vps = flags.vps || rest.starts_with("vps");
                break;
            case 's':
                flags.sps = flags.sps || rest.starts_with("sps");
                break;
            case 'p':
                flags.pps = flags.pps || rest.starts_with("pps");
                break;
            case 't':
                trail = trail || rest.starts_with("trail");
                break;
            default:
                break;
        }
    }
    // "non-idr" also contains "idr", so both words are noted and the negative one must win: it
    // gives no keyframe but sets non_idr_or_trail.
    flags.keyframe = !non_idr && !non_idr_underscore && (idr || cra);
    flags.non_idr_or_trail = non_idr || trail;
    flags.picture = !names_no_picture(lower);
    return flags;
}

namespace {

template <class Word>
Word load_word(const char* at) {
    // Copying the bytes allows a load from an unaligned address, which a pointer cast would not.
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether `n` letters (3 to 24) are the same, compared a word at a time with
// overlapping loads: cheaper than a call to compare for texts this short.
bool same_letters(const char* a, const char* b, std::size_t n) {
    using W8 = std::uint64_t;
    using W4 = std::uint32_t;
    using W2 = std::uint16_t;
    if (n >= 16) {
        // For 20 letters the three loads cover bytes 0 to 7, 8 to 15 and 12 to 19; past 24 a gap
        // would open before the last load.
        return load_word<W8>(a) == load_word<W8>(b) &&
               load_word<W8>(a + 8) == load_word<W8>(b + 8) &&
               load_word<W8>(a + n - 8) == load_word<W8>(b + n - 8);
    }
    if (n >= 8)
        return load_word<W8>(a) == load_word<W8>(b) &&
               load_word<W8>(a + n - 8) == load_word<W8>(b + n - 8);
    if (n >= 4)
        return load_word<W4>(a) == load_word<W4>(b) &&
               load_word<W4>(a + n - 4) == load_word<W4>(b + n - 4);
    return load_word<W2>(a) == load_word<W2>(b) && a[n - 1] == b[n - 1];
}

}  // namespace

NalKindFlags NalKindCache::classify(std::string_view kind) {
    // The slot formula reads the third letter from the end, and the entry must hold the whole
    // text, so other lengths are classified without the cache.
    if (kind.size() < 3 || kind.size() > Entry{}.text.size()) return classify_nal_kind(kind);
    const auto letter = [&](std::size_t at) { return static_cast<unsigned char>(kind[at]); };
    const std::size_t slot =
        (kind.size() + letter(0) * 5u + letter(kind.size() - 3) * 38u + letter(kind.size() - 1)) %
        entries_.size();
    Entry& entry = entries_[slot];
    // Different kinds can share a slot, so the stored text decides; on a mismatch the newcomer
    // replaces the entry.
    if (entry.size == kind.size() && same_letters(entry.text.data(), kind.data(), kind.size()))
        return entry.flags;
    entry.flags = classify_nal_kind(kind);
    std::copy(kind.begin(), kind.end(), entry.text.begin());
    entry.size = static_cast<std::uint8_t>(kind.size());
    return entry.flags;
}

void NalGroups::add(const media::NalNote& note, std::int64_t key, const NalKindFlags& kind) {
    if (!note.rtp_timestamp || !may_keep(key)) return;
    auto [it, inserted] = groups_.try_emplace(key);
    if (inserted) {
        it->second.rtp_timestamp = *note.rtp_timestamp;
        // A new key admitted to a full store lies below the last one, so the group erased here is
        // never the one just added. Lowering last_key_ afterwards makes may_keep refuse later
        // notes of the erased group, which thus cannot return half filled.
        if (groups_.size() > kMaxGroups) groups_.erase(std::prev(groups_.end()));
        last_key_ = groups_.rbegin()->first;
    }
    NalGroup& group = it->second;
    // A note past the cap changes nothing in the group, its flags included.
    if (group.event_count == kMaxEventsPerGroup) return;
    ++group.event_count;
    group.keyframe = group.keyframe || kind.keyframe;
    group.parameter_set = group.parameter_set || kind.vps || kind.sps || kind.pps;
    group.non_idr_or_trail = group.non_idr_or_trail || kind.non_idr_or_trail;
    group.picture = group.picture || kind.picture;
    if (group.shown_kinds.size() < NalGroup::kShownKinds) group.shown_kinds.emplace_back(note.kind);
    if (note.packet_id) group.packet_ids.emplace_back(*note.packet_id);
    if (note.detail) group.details.emplace_back(*note.detail);
}

}  // namespace ondrel::capture
