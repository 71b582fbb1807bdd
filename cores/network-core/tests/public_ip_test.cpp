/*
 * Checks which addresses is_public_ip counts as public and which texts parse_ip_address takes. The
 * first test sends each text through the parser into the classifier, so a failure there can come
 * from either of them. The second looks at the parser alone: one address compared octet by octet,
 * then texts that must give no address.
 */
#include <ondrel/network/public_ip.hpp>

#include <gtest/gtest.h>

namespace ondrel::network {
namespace {

TEST(PublicIp, ClassifiesRangeEdges) {
    struct Case {
        const char* address;
        bool is_public;
    };
    const Case cases[] = {
        {"8.8.8.8", true},
        {"10.0.0.1", false},
        {"9.255.255.255", true},
        {"127.0.0.1", false},
        {"172.15.0.1", true},
        {"172.16.0.0", false},
        {"172.31.255.255", false},
        {"172.32.0.1", true},
        {"192.168.1.64", false},
        {"192.169.0.1", true},
        {"169.254.10.1", false},
        {"100.63.255.255", true},
        {"100.64.0.1", false},
        {"100.127.255.255", false},
        {"100.128.0.0", true},
        {"224.0.0.1", false},
        {"239.255.255.255", false},
        {"240.0.0.1", true},
        {"255.255.255.254", true},
        {"255.255.255.255", false},
        {"0.0.0.0", false},
        {"0.1.2.3", true},
        {"203.0.113.18", true},
        {"::", false},
        {"::1", false},
        {"::2", true},
        {"ff02::1", false},
        {"fc00::1", false},
        {"fd00::1", false},
        {"fe80::1", false},
        {"febf:ffff::1", false},
        {"fec0::1", true},
        {"2001:db8::1", true},
        {"::ffff:10.0.0.1", true},
    };
    for (const auto& c : cases) {
        const auto address = parse_ip_address(c.address);
        ASSERT_TRUE(address.has_value()) << c.address;
        EXPECT_EQ(is_public_ip(*address), c.is_public) << c.address;
    }
}

TEST(PublicIp, ParsesOnlyPlainAddresses) {
    EXPECT_EQ(parse_ip_address("192.168.1.64"), IpAddress(Ipv4Address{{192, 168, 1, 64}}));
    for (const char* bad :
         {"", "1.2.3", "1.2.3.256", "[::1]", "fe80::1%eth0", "host", "1.2.3.4:80"}) {
        EXPECT_FALSE(parse_ip_address(bad).has_value()) << bad;
    }
    // The length of 8 keeps the NUL in the view, after the seven characters of the address.
    // Without it the view would end before the NUL and hold a plain address.
    EXPECT_FALSE(parse_ip_address(std::string_view("1.2.3.4\0", 8)).has_value());
}

}  // namespace
}  // namespace ondrel::network
