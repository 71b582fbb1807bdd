// A capture imported by the real application, shown in the Wire workspace and
// held against tshark's reading of the same file.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/process/child.hpp"
#include "ondrel/process/file_descriptor.hpp"
#include "ondrel/wire/packet_stream.hpp"
#include "wire_fixture.hpp"

namespace ondrel::wire::testing {
namespace {

using gui::Role;

// tshark's fields for every frame its filter keeps, one line per frame.
std::vector<std::vector<std::string>> tshark_rows(const std::string& file, std::string_view filter,
                                                  const std::vector<std::string>& fields) {
    process::SpawnRequest request;
    request.program = "tshark";
    request.args = {
        "-r",     file, "-o",          "rtp.heuristic_rtp:TRUE", "-Y", std::string(filter), "-T",
        "fields", "-E", "occurrence=f"};
    for (const std::string& f : fields) {
        request.args.push_back("-e");
        request.args.push_back(f);
    }
    request.out = process::Stdio::pipe;
    auto child = process::spawn(request);
    if (!child) return {};
    std::string out;
    std::vector<std::byte> buffer(std::size_t{1} << 16);
    while (true) {
        const auto n = process::read_some(child->stdout_pipe().get(), buffer);
        if (!n || *n == 0) break;
        out.append(reinterpret_cast<const char*>(buffer.data()), *n);
    }
    (void)child->wait();
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) row.push_back(cell);
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(WireFixture, UdpCaptureRowsMatchTshark) {
    if (!process::find_in_path("tshark")) GTEST_SKIP() << "tshark is not installed";
    start_wire({.engine_jobs = true});
    const std::string file = application::testing::capture_path("h264-udp.pcapng");
    app->open_capture_file(file);
    ASSERT_TRUE(frames_until([&] { return !app->probe_job && !app->session.rtp_packets.empty(); }));
    app->active_tab = application::WorkspaceTab::Wire;
    settle();

    // The camera's media; tshark also lists the client's empty hole punch (SSRC 0).
    std::vector<std::vector<std::string>> expected;
    for (auto& row :
         tshark_rows(file, "rtp && rtp.ssrc != 0",
                     {"rtp.seq", "rtp.timestamp", "rtp.ssrc", "udp.length", "rtp.cc"})) {
        if (row.size() == 5) expected.push_back(std::move(row));
    }
    ASSERT_FALSE(expected.empty()) << "tshark read no RTP";
    const auto& packets = app->session.rtp_packets;
    ASSERT_EQ(packets.size(), expected.size());
    ASSERT_EQ(app->packet_rows.size(), packets.size());
    for (std::size_t i = 0; i < 40 && i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const model::RtpPacketRecord& p = packets[app->packet_rows[i]];
        const auto& e = expected[i];
        EXPECT_EQ(std::to_string(p.sequence), e[0]);
        EXPECT_EQ(std::to_string(p.rtp_timestamp), e[1]);
        EXPECT_EQ(ssrc_text(p.ssrc), e[2]);
        // UDP header 8, RTP header 12, four bytes per CSRC.
        EXPECT_EQ(p.payload_size, std::stoull(e[3]) - 8 - 12 - 4 * std::stoull(e[4]));
    }
    // The first rows as the table shows them.
    const auto cells = rtp_packet_cells(packets[app->packet_rows.front()]);
    EXPECT_NE(find(cells[2]), nullptr);
    EXPECT_NE(find(cells[5]), nullptr);
    EXPECT_NE(find(cells[6]), nullptr);

    // The camera's RTCP over UDP, one record per datagram from its first
    // report; the client's empty punch (sender SSRC 0) is left out as for RTP.
    std::vector<std::vector<std::string>> reports;
    for (auto& row : tshark_rows(file, "rtcp && rtcp.senderssrc != 0",
                                 {"rtcp.pt", "rtcp.senderssrc", "rtcp.length"})) {
        if (row.size() == 3) reports.push_back(std::move(row));
    }
    const auto& rtcp = app->session.rtcp_packets;
    ASSERT_FALSE(rtcp.empty());
    ASSERT_EQ(rtcp.size(), reports.size());
    for (std::size_t i = 0; i < rtcp.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::to_string(rtcp[i].packet_type), reports[i][0]);
        ASSERT_TRUE(rtcp[i].ssrc);
        EXPECT_EQ(ssrc_text(*rtcp[i].ssrc), reports[i][1]);
        EXPECT_EQ(std::to_string(rtcp[i].length_words), reports[i][2]);
    }
    click("RTCP (" + std::to_string(rtcp.size()) + ")", Role::Button);
    EXPECT_EQ(count(Role::ListItem, "Row "), std::min<std::size_t>(rtcp.size(), 40));
    EXPECT_NE(find(rtcp_packet_cells(rtcp.front())[4]), nullptr);
}

}  // namespace
}  // namespace ondrel::wire::testing
