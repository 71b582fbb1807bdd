#pragma once

// Writes small classic pcap files (little-endian, microseconds, Ethernet) so
// that tests can stage RTSP conversations packet by packet.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ondrel::backend::testing {

using CaptureBytes = std::vector<std::uint8_t>;

struct Endpoint {
    std::array<std::uint8_t, 4> ip;
    std::uint16_t port = 0;
};

class CaptureWriter {
  public:
    static constexpr std::uint64_t kStartUs = 1700000000000000;

    void tcp(const Endpoint& from, const Endpoint& to, std::string_view text, double at_ms) {
        tcp(from, to, CaptureBytes(text.begin(), text.end()), at_ms);
    }
    void tcp(const Endpoint& from, const Endpoint& to, const CaptureBytes& payload, double at_ms) {
        frame(from, to, payload, at_ms, false);
    }
    void udp(const Endpoint& from, const Endpoint& to, const CaptureBytes& payload, double at_ms) {
        frame(from, to, payload, at_ms, true);
    }

    CaptureBytes bytes() const {
        CaptureBytes out = {0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0};
        out.resize(16, 0);
        put32(out, 65535);
        put32(out, 1);  // Ethernet
        for (const Record& record : records_) {
            put32(out, static_cast<std::uint32_t>(record.ts_us / 1000000));
            put32(out, static_cast<std::uint32_t>(record.ts_us % 1000000));
            put32(out, static_cast<std::uint32_t>(record.frame.size()));
            put32(out, static_cast<std::uint32_t>(record.frame.size()));
            out.insert(out.end(), record.frame.begin(), record.frame.end());
        }
        return out;
    }

  private:
    struct Record {
        std::uint64_t ts_us;
        CaptureBytes frame;
    };

    static void put32(CaptureBytes& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static void put16be(CaptureBytes& out, std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }

    void frame(const Endpoint& from, const Endpoint& to, const CaptureBytes& payload, double at_ms,
               bool udp) {
        CaptureBytes f(12, 0x02);  // two MAC addresses
        put16be(f, 0x0800);
        const std::size_t transport_header = udp ? 8 : 20;
        put16be(f, 0x4500);
        put16be(f, static_cast<std::uint16_t>(20 + transport_header + payload.size()));
        f.insert(f.end(), {0, 0, 0x40, 0, 64, static_cast<std::uint8_t>(udp ? 17 : 6), 0, 0});
        f.insert(f.end(), from.ip.begin(), from.ip.end());
        f.insert(f.end(), to.ip.begin(), to.ip.end());
        put16be(f, from.port);
        put16be(f, to.port);
        if (udp) {
            put16be(f, static_cast<std::uint16_t>(8 + payload.size()));
            put16be(f, 0);
        } else {
            f.insert(f.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x18, 0xff, 0xff, 0, 0, 0, 0});
        }
        f.insert(f.end(), payload.begin(), payload.end());
        records_.push_back({kStartUs + static_cast<std::uint64_t>(at_ms * 1000.0), std::move(f)});
    }

    std::vector<Record> records_;
};

inline CaptureBytes interleaved(std::uint8_t channel, const CaptureBytes& packet) {
    CaptureBytes out = {'$', channel, static_cast<std::uint8_t>(packet.size() >> 8),
                        static_cast<std::uint8_t>(packet.size())};
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

}  // namespace ondrel::backend::testing
