// The file list a drag source hands over (text/uri-list).
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x11_drag.hpp"

namespace ondrel::window {
namespace {

TEST(UriList, GivesEachEntryItsLocalPathWhenItIsAFile) {
    using Files = std::vector<std::pair<std::optional<std::string>, std::string>>;
    const struct {
        std::string list;
        Files files;
    } cases[] = {
        {"file:///tmp/a%20b.pcap\r\n", {{"/tmp/a b.pcap", "file:///tmp/a%20b.pcap"}}},
        // Comments and blank lines are skipped; a line feed alone ends a line too.
        {"# from a file manager\r\nfile:///x.pcap\r\n\r\nfile:///tmp/%FF.pcap\n",
         {{"/x.pcap", "file:///x.pcap"}, {"/tmp/\xff.pcap", "file:///tmp/%FF.pcap"}}},
        // Not a local file: named, without a path.
        {"https://example.com/c.pcap\r\nfile://otherhost/d.pcap",
         {{std::nullopt, "https://example.com/c.pcap"}, {std::nullopt, "file://otherhost/d.pcap"}}},
        // Some sources close the text with a NUL byte.
        {std::string("file:///e.pcap\r\n\0", 17), {{"/e.pcap", "file:///e.pcap"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Files got;
        for (const gui::DroppedFile& f : files_from_uri_list(c.list))
            got.emplace_back(f.path, f.name);
        EXPECT_EQ(got, c.files) << c.list;
    }
}

}  // namespace
}  // namespace ondrel::window
