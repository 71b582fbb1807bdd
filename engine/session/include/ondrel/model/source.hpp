#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace ondrel::model {

// The probe transport choice.
enum class Transport { AutoDual, Tcp, Udp };

// "auto-dual", "tcp", "udp"; also the settings' texts.
std::string_view json_text(Transport value);
[[nodiscard]] std::optional<Transport> transport_from_json_text(std::string_view text);
// Label of the transport chip: "Auto TCP+UDP", "TCP", "UDP".
std::string_view display_text(Transport value);

// Where the evidence of a session came from.
struct ProbeSource {
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct Sample {
        std::string scenario_name;
        friend bool operator==(const Sample&, const Sample&) = default;
    };
    struct LiveRtsp {
        std::string sanitized_url;
        Transport transport = Transport::Tcp;
        std::string user_agent;
        std::optional<std::string> remote_addr;
        friend bool operator==(const LiveRtsp&, const LiveRtsp&) = default;
    };
    struct PacketCapture {
        std::string file_name;
        std::string format;  // "pcap" or "pcapng"
        std::uint64_t capture_packets = 0;
        friend bool operator==(const PacketCapture&, const PacketCapture&) = default;
    };
    struct SessionFile {
        std::string file_name;
        friend bool operator==(const SessionFile&, const SessionFile&) = default;
    };

    // Alternatives in the order of their "kind" texts.
    using Variant = std::variant<Empty, Sample, LiveRtsp, PacketCapture, SessionFile>;

    Variant value;

    ProbeSource() = default;
    template <class T>
    requires std::is_constructible_v<Variant, T&&> &&
        (!std::is_same_v<std::remove_cvref_t<T>, ProbeSource>)ProbeSource(T&& alternative)
        : value(std::forward<T>(alternative)) {}  // NOLINT: implicit by design

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ProbeSource&, const ProbeSource&) = default;
};

// "empty", "sample", "live-rtsp", "packet-capture", "session-file".
std::string_view kind_text(const ProbeSource& source);

}  // namespace ondrel::model
