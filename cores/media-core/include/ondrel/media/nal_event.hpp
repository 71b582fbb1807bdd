#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::media {

// One NAL unit or packetisation fault reported by a depacketiser.
struct NalEvent {
    std::string codec;  // "h264" or "h265"
    std::string kind;
    std::string summary;
    std::optional<std::string> packet_id;
    std::optional<std::string> detail;
    std::optional<std::uint32_t> rtp_timestamp;

    friend bool operator==(const NalEvent&, const NalEvent&) = default;
};

// A NAL event as the depacketiser hands it over: the texts are borrowed and
// hold only during that call. A long capture reports an event or two per
// packet and keeps almost none of them, so only what is kept is copied.
struct NalNote {
    std::string_view codec;
    std::string_view kind;
    std::string_view summary;
    std::optional<std::string_view> packet_id;
    std::optional<std::string_view> detail;
    std::optional<std::uint32_t> rtp_timestamp;
};

[[nodiscard]] NalEvent to_event(const NalNote& note);
// A view of the event, valid while the event lives unchanged.
[[nodiscard]] NalNote note_of(const NalEvent& event);

// Receives the notes of one packet, in order.
class NalSink {
  public:
    virtual void on_nal(const NalNote& note) = 0;

  protected:
    NalSink() = default;
    NalSink(const NalSink&) = default;
    NalSink& operator=(const NalSink&) = default;
    ~NalSink() = default;
};

// Appends every note as an owned event.
class NalEventCollector final : public NalSink {
  public:
    explicit NalEventCollector(std::vector<NalEvent>& events) : events_(events) {}
    void on_nal(const NalNote& note) override { events_.push_back(to_event(note)); }

  private:
    std::vector<NalEvent>& events_;
};

}  // namespace ondrel::media
