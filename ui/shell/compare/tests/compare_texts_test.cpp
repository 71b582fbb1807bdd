// The dialog's pure texts: the Markdown diff against goldens written by hand,
// the table's label lookup, the session card's video line and the summary's
// choice of sentence, colour and badges.
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "compare_test_texts.hpp"
#include "compare_texts.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::compare {
namespace {

using diagnosis::BaselineComparison;
using diagnosis::ComparisonRow;
using diagnosis::DeltaStatus;
using ecomp::Tone;

using testing::catalog_texts;
using testing::label_texts;

// Checks the dialog's texts as plain functions, without a window or an app. The Markdown cases
// start from the comparison built here and vary its rows or the language; the other tests feed
// labels, sessions, counts and statuses to one function each and compare with literal results.
// Product texts come from catalog_texts, while the label lookup uses the small catalog of
// label_texts.
BaselineComparison two_rows() {
    BaselineComparison c;
    c.baseline_title = "front-door.pcap";
    c.active_title = "rtsp://10.0.0.7/stream";
    c.summary = "1 metric(s) regressed, 1 changed.";
    c.rows = {
        {"Transport", "Negotiated Mode", "TCP interleaved", "UDP unicast", DeltaStatus::Changed},
        {"Network", "RTP Packet Loss", "0.00%", "1.50%", DeltaStatus::Regressed}};
    c.regressed = 1;
    c.changed = 1;
    return c;
}

TEST(CompareMarkdown, MatchesTheHandWrittenGoldens) {
    // Only the rows are replaced, so the summary still speaks of one regressed and one changed
    // metric above rows that are SAME and IMPROVED. The golden keeps that line, which shows that
    // the formatter copies the summary and does not count rows.
    BaselineComparison piped = two_rows();
    piped.rows = {
        {"Codec", "Video Stream Spec", "H264 | 1080p", "a|b", DeltaStatus::Same},
        {"GOP X-Ray", "GOP Interval", "25 f (1.00 s)", "50 f (2.00 s)", DeltaStatus::Improved}};
    BaselineComparison empty = two_rows();
    // Without rows the heading and separator lines must still be written, with nothing after them.
    empty.rows.clear();

    // Each golden is the whole text, so a changed blank line, column or final line break fails
    // too. The German row fixes what is translated, the title and the two session labels; the
    // summary line, the column headings, the rows and the status words stay English.
    const struct {
        const char* name;
        BaselineComparison comparison;
        ecomp::LanguageId language;
        std::string golden;
    } cases[] = {
        {"two rows", two_rows(), ecomp::LanguageId::English,
         "# Side-by-Side A/B Stream Comparison\n"
         "\n"
         "- **Baseline A**: front-door.pcap\n"
         "- **Active B**: rtsp://10.0.0.7/stream\n"
         "- **Summary**: 1 metric(s) regressed, 1 changed.\n"
         "\n"
         "| Category | Metric | Baseline A | Active B | Delta |\n"
         "|---|---|---|---|---|\n"
         "| Transport | Negotiated Mode | TCP interleaved | UDP unicast | CHANGED |\n"
         "| Network | RTP Packet Loss | 0.00% | 1.50% | REGRESSED |\n"},
        {"a bar in a value is not escaped", piped, ecomp::LanguageId::English,
         "# Side-by-Side A/B Stream Comparison\n"
         "\n"
         "- **Baseline A**: front-door.pcap\n"
         "- **Active B**: rtsp://10.0.0.7/stream\n"
         "- **Summary**: 1 metric(s) regressed, 1 changed.\n"
         "\n"
         "| Category | Metric | Baseline A | Active B | Delta |\n"
         "|---|---|---|---|---|\n"
         "| Codec | Video Stream Spec | H264 | 1080p | a|b | SAME |\n"
         "| GOP X-Ray | GOP Interval | 25 f (1.00 s) | 50 f (2.00 s) | IMPROVED |\n"},
        {"no rows ends after the separator", empty, ecomp::LanguageId::English,
         "# Side-by-Side A/B Stream Comparison\n"
         "\n"
         "- **Baseline A**: front-door.pcap\n"
         "- **Active B**: rtsp://10.0.0.7/stream\n"
         "- **Summary**: 1 metric(s) regressed, 1 changed.\n"
         "\n"
         "| Category | Metric | Baseline A | Active B | Delta |\n"
         "|---|---|---|---|---|\n"},
        {"German: title and labels only", two_rows(), ecomp::LanguageId::German,
         "# A/B-Streamvergleich nebeneinander\n"
         "\n"
         "- **Referenz A**: front-door.pcap\n"
         "- **Aktiv B**: rtsp://10.0.0.7/stream\n"
         "- **Summary**: 1 metric(s) regressed, 1 changed.\n"
         "\n"
         "| Category | Metric | Baseline A | Active B | Delta |\n"
         "|---|---|---|---|---|\n"
         "| Transport | Negotiated Mode | TCP interleaved | UDP unicast | CHANGED |\n"
         "| Network | RTP Packet Loss | 0.00% | 1.50% | REGRESSED |\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_compare_markdown(catalog_texts(c.language), c.comparison), c.golden)
            << c.name;
    }
}

TEST(CompareLocalisation, TranslatesOnlyAnExactEnglishName) {
    const ecomp::CatalogRef german = label_texts(ecomp::LanguageId::German);
    const ecomp::CatalogRef english = label_texts();
    // The flag selects the category or the metric lookup. The same label can hit in one and miss
    // in the other: Failure Boundary becomes Fehlerstelle as a metric and stays as it is when
    // asked for as a category.
    const struct {
        std::string_view label;
        bool metric;
        std::string_view german;
    } cases[] = {
        {"Verdict", false, "Urteil"},
        {"GOP X-Ray", false, "GOP-Durchleuchtung"},
        {"Network", false, "Netzwerk"},
        {"Failure Boundary", true, "Fehlerstelle"},
        {"Corrupted Frames", true, "Beschädigte Bilder"},
        {"Peak RTP Jitter", true, "Höchster RTP-Jitter"},
        // Case, spacing and a category asked for as a metric all miss.
        {"verdict", false, "verdict"},
        {"Network ", false, "Network "},
        {"Verdict", true, "Verdict"},
        {"Failure Boundary", false, "Failure Boundary"},
        {"Audio Sync", true, "Audio Sync"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        // Both functions have the same signature, so one loop can cover them.
        const auto localize = c.metric ? localize_compare_metric : localize_compare_category;
        // A miss gives the label back unchanged, so a row the catalog does not know still shows
        // its English name.
        EXPECT_EQ(localize(german, c.label), c.german) << c.label;
        // In English hits and misses look alike: every label, even the empty one, comes back as
        // given.
        EXPECT_EQ(localize(english, c.label), c.label) << c.label;
    }
}

TEST(CompareVideoLine, JoinsSummaryTransportAndBitrate) {
    model::StreamSession plain = model::StreamSession::empty();
    // Each session is a copy of the one before it with some fields changed, so the expected lines
    // differ just by those fields.
    model::StreamSession tcp = plain;
    // Spaces and tabs around the transport must be trimmed from the line.
    tcp.transport_used = "  TCP interleaved \t";
    tcp.video_spec.codec = "H264";
    tcp.video_spec.width = 1920;
    tcp.video_spec.height = 1080;
    // The bitrate is read from the RTP metrics; plain has no entry there and is expected to show 0
    // kbps.
    tcp.rtp_metrics.push_back({});
    tcp.rtp_metrics.back().bitrate_kbps = 2047.5;  // a tie rounds to even
    model::StreamSession blank = tcp;
    // Nothing is left of this after trimming, so it must show the same dash as a transport that
    // was never set.
    blank.transport_used = " \t ";
    // The other side of the tie: 2048.5 goes down to 2048 just as 2047.5 goes up to it. Rounding
    // halves up would print 2049 here.
    blank.rtp_metrics.back().bitrate_kbps = 2048.5;
    EXPECT_EQ(format_compare_video_line(plain), "No video metadata · — · 0 kbps");
    EXPECT_EQ(format_compare_video_line(tcp), "H264 · 1920×1080 · TCP interleaved · 2048 kbps");
    EXPECT_EQ(format_compare_video_line(blank), "H264 · 1920×1080 · — · 2048 kbps");
}

// The table rows give the counts in this order: {2, 1, 0} is two improved, one regressed and none
// changed.
struct Counts {
    std::uint64_t improved, regressed, changed;
};

TEST(CompareSummary, FirstMatchingRowChoosesSentenceColourAndIcon) {
    // Improved and regressed together give the mixed sentence whatever the third count is. After
    // that a regression decides, then an improvement, then a change, and three zeros mean the
    // same. So {0, 2, 5} is the regressed sentence although more metrics changed than regressed.
    const struct {
        Counts n;
        SummaryChoice choice;
        std::string sentence;
        // A count of zero gets no badge. Being placed from the right, changed comes first in the
        // list and improved last, so on screen they read improved, regressed, changed.
        std::vector<CountBadge> badges;  // placed from the right edge
    } cases[] = {
        {{2, 1, 0},
         {"cmp.summary_mixed", SummaryColour::Accent, true, 177},
         "2 improved · 1 regressed · 0 changed",
         {{"1 REGRESSED", Tone::Danger}, {"+2 IMPROVED", Tone::Success}}},
        {{1, 3, 4},
         {"cmp.summary_mixed", SummaryColour::Accent, true, 177},
         "1 improved · 3 regressed · 4 changed",
         {{"4 CHANGED", Tone::Accent},
          {"3 REGRESSED", Tone::Danger},
          {"+1 IMPROVED", Tone::Success}}},
        {{0, 2, 5},
         {"cmp.summary_regressed", SummaryColour::Red, true, 134},
         "2 metric(s) regressed compared to Baseline A",
         {{"5 CHANGED", Tone::Accent}, {"2 REGRESSED", Tone::Danger}}},
        {{3, 0, 1},
         {"cmp.summary_improved", SummaryColour::Emerald, true, 139},
         "3 metric(s) improved compared to Baseline A",
         {{"1 CHANGED", Tone::Accent}, {"+3 IMPROVED", Tone::Success}}},
        {{0, 0, 2},
         {"cmp.summary_changed", SummaryColour::Accent, false, 132},
         "2 stream characteristic(s) differ with equal health",
         {{"2 CHANGED", Tone::Accent}}},
        {{0, 0, 0},
         {"cmp.summary_same", SummaryColour::Border, false, 139},
         "Active Session B matches Baseline A across all measured metrics",
         {}},
    };
    for (const auto& c : cases) {
        // Only the counts are set; the sentence and the badges must come from them and not from
        // the empty rows.
        BaselineComparison comparison;
        comparison.improved = c.n.improved;
        comparison.regressed = c.n.regressed;
        comparison.changed = c.n.changed;
        const std::string name =
            fmt::format("I={} R={} C={}", c.n.improved, c.n.regressed, c.n.changed);
        // The choice takes the bare counts, while the sentence and the badges below take the whole
        // comparison; all three must agree on the same row.
        EXPECT_EQ(compare_summary_choice(c.n.improved, c.n.regressed, c.n.changed), c.choice)
            << name;
        EXPECT_EQ(compare_summary_sentence(catalog_texts(), comparison), c.sentence) << name;
        EXPECT_EQ(compare_count_badges(catalog_texts(), comparison), c.badges) << name;
    }
}

TEST(CompareStatus, WordsAndBadgesPerStatus) {
    // A status has two texts: a fixed English word, the one the Markdown goldens show, and a
    // catalog key with a tone for the badge, whose text follows the language.
    const struct {
        DeltaStatus status;
        std::string_view word;
        StatusBadge badge;
        std::string_view german;
    } cases[] = {
        {DeltaStatus::Same, "SAME", {"exp.badge_same", Tone::Neutral}, "GLEICH"},
        {DeltaStatus::Improved, "IMPROVED", {"exp.badge_improved", Tone::Success}, "BESSER"},
        {DeltaStatus::Regressed, "REGRESSED", {"exp.badge_regressed", Tone::Danger}, "SCHLECHTER"},
        {DeltaStatus::Changed, "CHANGED", {"exp.badge_changed", Tone::Accent}, "GEÄNDERT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_status_word(c.status), c.word);
        EXPECT_EQ(compare_status_badge(c.status), c.badge);
        // Looking the key up in the product's German catalog also proves that the key exists there
        // and is translated.
        EXPECT_EQ(catalog_texts(ecomp::LanguageId::German).lookup(c.badge.key), c.german);
    }
    // Error and Warning have tones of their own here, while Info shares Accent with a changed
    // metric and Ok shares Success with an improved one.
    EXPECT_EQ(severity_tone(model::Severity::Error), Tone::Danger);
    EXPECT_EQ(severity_tone(model::Severity::Warning), Tone::Warning);
    EXPECT_EQ(severity_tone(model::Severity::Info), Tone::Accent);
    EXPECT_EQ(severity_tone(model::Severity::Ok), Tone::Success);
}

}  // namespace
}  // namespace ondrel::compare
