/*
 * Pins down the exact text of the probe, the form of its id and the timing derived from the
 * requested timeout. The message builder receives the id as an argument, so its output can be
 * compared with a fixed text, while the random ids are checked only for form and difference.
 */
#include "probe_message.hpp"

#include <gtest/gtest.h>

#include "message_id_form.hpp"
#include "scan_window.hpp"

namespace ondrel::discovery {
namespace {

using std::chrono::milliseconds;

TEST(ProbeMessage, IsTheFourteenLineOnvifProbe) {
    const std::string id = "uuid:0f8e2d4c-6b1a-4e3f-9c7d-5a2b8e1f4d6c";
    // The whole string is compared, so indentation, line breaks and the missing newline after the
    // last tag all count.
    EXPECT_EQ(build_probe_message(id),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"\n"
              " xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"\n"
              " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"\n"
              " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">\n"
              " <e:Header>\n"
              "  <w:MessageID>uuid:0f8e2d4c-6b1a-4e3f-9c7d-5a2b8e1f4d6c</w:MessageID>\n"
              "  <w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>\n"
              "  <w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>\n"
              " </e:Header>\n"
              " <e:Body>\n"
              "  <d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>\n"
              " </e:Body>\n"
              "</e:Envelope>");
}

TEST(ProbeMessage, IdIsAFreshVersionFourUuid) {
    // Upper-case digits and a version digit of 1 must be refused; this shows that the checker can
    // fail before it is used on generated ids.
    EXPECT_FALSE(testing::is_probe_message_id("uuid:0F8E2D4C-6B1A-4E3F-9C7D-5A2B8E1F4D6C"));
    EXPECT_FALSE(testing::is_probe_message_id("uuid:0f8e2d4c-6b1a-1e3f-9c7d-5a2b8e1f4d6c"));
    const std::string first = make_probe_message_id();
    const std::string second = make_probe_message_id();
    EXPECT_TRUE(testing::is_probe_message_id(first)) << first;
    EXPECT_TRUE(testing::is_probe_message_id(second)) << second;
    EXPECT_NE(first, second);
}

// The window is held between 400 and 5000 ms, while the resend threshold is half the unclamped
// request, rounded down: 401 / 2 = 200.
TEST(ScanWindow, ClampsTheWindowButHalvesTheRequest) {
    struct Case {
        std::uint64_t timeout;
        milliseconds window;
        milliseconds resend_below;
    };
    // The largest request halves to 2^63 - 1, exactly INT64_MAX, so the threshold still fits a
    // signed 64-bit count; converting before halving would not.
    const Case cases[] = {
        {0, milliseconds(400), milliseconds(0)},
        {100, milliseconds(400), milliseconds(50)},
        {401, milliseconds(401), milliseconds(200)},
        {1600, milliseconds(1600), milliseconds(800)},
        {5000, milliseconds(5000), milliseconds(2500)},
        // Beyond the window: the resend goes out at the first pass.
        {12000, milliseconds(5000), milliseconds(6000)},
        {UINT64_MAX, milliseconds(5000), milliseconds(INT64_MAX)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        const ScanWindow w = scan_window(c.timeout);
        EXPECT_EQ(w.window, c.window);
        EXPECT_EQ(w.resend_below, c.resend_below);
    }
}

}  // namespace
}  // namespace ondrel::discovery
