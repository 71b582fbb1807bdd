/*
 * Checks the set-up of each purpose twice: as plain values against a table, and as the calls a
 * fake desktop portal records when the same kinds of request go through a PendingDialog. The
 * second check runs the real portal chooser, so it also covers how mode, name and filter are
 * translated into portal options.
 */
#include "ondrel/dialog/dialog_purpose.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ondrel/dialog/pending_dialog.hpp"
#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/test_support/fake_portal.hpp"

namespace ondrel::dialog {
namespace {

using exports::ExportKind;
using platform::FileFilter;
using platform::OpenFile;
using platform::SaveFile;

// One row: the purpose and suggested name that go in, then the mode, title and filter expected
// back. The filter's extensions are listed in the order the request holds them, which for captures
// is alphabetical and not the order in which dialog_setup passes them.
struct PurposeCase {
    DialogPurpose purpose;
    std::optional<std::string_view> suggested_name;
    platform::DialogMode mode;
    std::string title;
    FileFilter filter;
};

// A local static, built on the first call and shared by later ones, so the rows do not depend on
// the initialization order of other globals.
const std::vector<PurposeCase>& purpose_cases() {
    static const std::vector<PurposeCase> cases = {
        {OpenCapture{},
         std::nullopt,
         OpenFile{},
         "Open Capture or RTSP Session",
         {"RTSP Captures & Sessions", {"cap", "odsession", "pcap", "pcapng"}}},
        {OpenCapture{},
         "ignored.pcap",
         OpenFile{},
         "Open Capture or RTSP Session",
         {"RTSP Captures & Sessions", {"cap", "odsession", "pcap", "pcapng"}}},
        {Export{ExportKind::Json},
         "rtsp-diagnosis.json",
         SaveFile{"rtsp-diagnosis.json"},
         "Export Ondrel Artifact",
         {"JSON", {"json"}}},
        {Export{ExportKind::Markdown},
         std::nullopt,
         SaveFile{"rtsp-diagnosis.md"},
         "Export Ondrel Artifact",
         {"MD", {"md"}}},
        {Export{ExportKind::Html},
         std::nullopt,
         SaveFile{"rtsp-diagnosis.html"},
         "Export Ondrel Artifact",
         {"HTML", {"html"}}},
        {Export{ExportKind::Pdf},
         std::nullopt,
         SaveFile{"rtsp-diagnosis.pdf"},
         "Export Ondrel Artifact",
         {"PDF", {"pdf"}}},
        {Export{ExportKind::Session},
         std::nullopt,
         SaveFile{"rtsp-diagnosis.odsession"},
         "Export Ondrel Artifact",
         {"ODSESSION", {"odsession"}}},
        {Export{ExportKind::AnnexB},
         std::nullopt,
         SaveFile{"rtsp-diagnosis.h264"},
         "Export Ondrel Artifact",
         {"H264", {"h264"}}},
        {Export{ExportKind::AnnexB},
         "rtsp-diagnosis.h265",
         SaveFile{"rtsp-diagnosis.h265"},
         "Export Ondrel Artifact",
         {"H265", {"h265"}}},
        // A name without a usable extension keeps the kind's own filter.
        {Export{ExportKind::Pdf},
         "report",
         SaveFile{"report"},
         "Export Ondrel Artifact",
         {"PDF", {"pdf"}}},
        {Snapshot{"cam-3"},
         "cam-3-snapshot.png",
         SaveFile{"cam-3-snapshot.png"},
         "Save Camera Snapshot (PNG)",
         {"PNG Image", {"png"}}},
        {Snapshot{"cam-3"},
         std::nullopt,
         SaveFile{"camera-snapshot.png"},
         "Save Camera Snapshot (PNG)",
         {"PNG Image", {"png"}}},
        {Recording{"cam-3"},
         "cam-3-recording.mp4",
         SaveFile{"cam-3-recording.mp4"},
         "Record Live Camera Stream (MP4)",
         {"MP4 Video", {"mp4"}}},
        {Recording{"cam-3"},
         std::nullopt,
         SaveFile{"camera-recording.mp4"},
         "Record Live Camera Stream (MP4)",
         {"MP4 Video", {"mp4"}}},
    };
    return cases;
}

// The row index is added to each failure message, since many rows share a title and could not be
// told apart by it.
TEST(DialogSetup, EachPurposeGetsItsModeTitleFilterAndName) {
    for (std::size_t i = 0; i < purpose_cases().size(); ++i) {
        const PurposeCase& c = purpose_cases()[i];
        const DialogSetup setup = dialog_setup(c.purpose, c.suggested_name);
        EXPECT_EQ(setup.mode, c.mode) << "case " << i;
        EXPECT_EQ(setup.request.title, c.title) << "case " << i;
        // Compares the whole list, so a second filter would fail as well as a wrong one.
        EXPECT_EQ(setup.request.filters, std::vector<FileFilter>{c.filter}) << "case " << i;
        // These two stay unset for every purpose: dialog_setup leaves the starting directory and
        // the label for all files alone.
        EXPECT_FALSE(setup.request.starting_directory) << "case " << i;
        EXPECT_FALSE(setup.request.all_files_label) << "case " << i;
    }
}

// Only Annex B looks at the family: an empty one falls back to "h264", and a session stays
// "odsession" even with "h265".
TEST(DefaultExportName, AnnexBFollowsTheCodecFamily) {
    EXPECT_EQ(default_export_name(ExportKind::AnnexB, "h265"), "rtsp-diagnosis.h265");
    EXPECT_EQ(default_export_name(ExportKind::AnnexB, "h264"), "rtsp-diagnosis.h264");
    EXPECT_EQ(default_export_name(ExportKind::AnnexB, ""), "rtsp-diagnosis.h264");
    EXPECT_EQ(default_export_name(ExportKind::Session, "h265"), "rtsp-diagnosis.odsession");
}

// What the desktop portal receives for each purpose, through the slot.
TEST(DialogSetup, ReachesThePortalAsOneCallPerPurpose) {
    using namespace std::chrono_literals;
    // Declared before the slot, so the slot and its chooser are destroyed while the bus still
    // exists.
    test_support::FakePortalBus bus(test_support::FakePortalOptions::answering({"cancel"}));
    // The order of the rows matters: the expected handle tokens run from "ondrel1" to "ondrel4",
    // so a row put in the middle shifts those after it. The open call carries no current_name,
    // which shows that "x.pcap" was dropped.
    const struct {
        DialogPurpose purpose;
        std::optional<std::string_view> suggested_name;
        std::string call;
    } cases[] = {
        {OpenCapture{}, "x.pcap",
         R"j({"method": "OpenFile", "options": {"filters": [["RTSP Captures & Sessions", )j"
         R"j([[0, "*.cap"], [0, "*.odsession"], [0, "*.pcap"], [0, "*.pcapng"]]]], )j"
         R"j("handle_token": "ondrel1"}, "parent": "", "title": "Open Capture or RTSP Session"})j"},
        {Export{ExportKind::AnnexB}, "rtsp-diagnosis.h265",
         R"j({"method": "SaveFile", "options": {"current_name": "rtsp-diagnosis.h265", )j"
         R"j("filters": [["H265", [[0, "*.h265"]]]], "handle_token": "ondrel2"}, "parent": "", )j"
         R"j("title": "Export Ondrel Artifact"})j"},
        {Snapshot{"front door"}, "front door-snapshot.png",
         R"j({"method": "SaveFile", "options": {"current_name": "front door-snapshot.png", )j"
         R"j("filters": [["PNG Image", [[0, "*.png"]]]], "handle_token": "ondrel3"}, )j"
         R"j("parent": "", "title": "Save Camera Snapshot (PNG)"})j"},
        {Recording{"cam-1"}, std::nullopt,
         R"j({"method": "SaveFile", "options": {"current_name": "camera-recording.mp4", )j"
         R"j("filters": [["MP4 Video", [[0, "*.mp4"]]]], "handle_token": "ondrel4"}, )j"
         R"j("parent": "", "title": "Record Live Camera Stream (MP4)"})j"},
    };
    // One slot serves all the rows, so each request also needs the previous dialog to have been
    // taken in.
    PendingDialog slot(std::make_shared<platform::PortalFileChooser>(bus.address()));
    // Waking does nothing here, because the loop below polls on its own instead of waiting for a
    // frame.
    const RepaintWaker waker([] {});
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // The purpose is copied into the call, which leaves the row intact for the comparison
        // further down.
        ASSERT_TRUE(request_file_dialog(slot, waker, c.purpose, c.suggested_name));
        std::optional<DialogCompletion> done;
        // The chooser answers in its own time, so the test polls; the limit turns a lost answer
        // into a failed assertion and not a hang.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            done = poll_native_dialog(slot);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(done->purpose, c.purpose);
        // A cancelled dialog still completes and names its purpose; only the path is absent.
        EXPECT_FALSE(done->path);
        expected.push_back(c.call);
    }
    // Compared once at the end, so a duplicate, missing or reordered call fails along with a wrong
    // one.
    EXPECT_EQ(bus.recorded_calls(), expected);
}

}  // namespace
}  // namespace ondrel::dialog
