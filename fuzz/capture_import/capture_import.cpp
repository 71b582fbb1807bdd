// Arbitrary capture files through the whole import: reassembly, RTSP
// handling, SETUP mapping, RTP/RTCP replay and the session build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <ondrel/capture/capture_import.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto session = ondrel::capture::build_capture_session(
        "fuzz.pcap", std::vector<std::uint8_t>(data, data + size));
    (void)session;
    return 0;
}
