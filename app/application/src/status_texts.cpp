/*
 * Builds the short texts that report the state of the program: progress, source, live streams and
 * traffic figures. Counted phrases and the title for an empty source come from the product catalog
 * in the context's language, while the traffic figures are formatted here with fixed units. It
 * also maps language codes to the catalog's languages.
 */
#include "ondrel/application/status_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::application {

namespace {

std::string counted(const gui::Context& ctx, std::string_view key, std::uint64_t count) {
    const std::string number = fmt::format("{}", count);
    const std::array<ecomp::TemplateArg, 1> args{{{"count", number}}};
    return i18n::product_catalog(ctx).format(key, args);
}

}  // namespace

// Infinity and NaN read as 0, tested first because clamp would turn infinity into 1 and let NaN
// through. 0.25 gives 25 and 1.7 gives 100; the caller adds the percent sign.
std::string percent_text(float fraction) {
    const float percent =
        std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) * 100.0f : 0.0f;
    return text::readable_percent(static_cast<double>(percent));
}

// The first case that applies wins: a running job, then live streams, then the transport of the
// session, then the bare title.
std::string status_line_text(const gui::Context& ctx, const model::StreamSession& session,
                             const std::optional<JobProgress>& progress, std::uint64_t live_count) {
    if (progress)
        return fmt::format("{} ({}%)", progress->message, percent_text(progress->fraction));
    std::string title = current_source_title(ctx, session.source);
    if (live_count > 0) {
        return fmt::format("{} \u00b7 {}", counted(ctx, i18n::keys::status_live_badge, live_count),
                           title);
    }
    if (!text::trim(session.transport_used).empty())
        return fmt::format("{} \u00b7 {}", title, session.transport_used);
    return title;
}

std::string current_source_title(const gui::Context& ctx, const model::ProbeSource& source) {
    if (std::holds_alternative<model::ProbeSource::Empty>(source.value))
        return std::string(i18n::product_catalog(ctx).lookup(i18n::keys::wall_window_title));
    return model::display_name(source);
}

// The stream count stands in only while the session has no RTP packets; once it has some, their
// figures are shown even with streams live.
std::string live_summary_text(const gui::Context& ctx, const model::StreamSession& session,
                              std::uint64_t live_count) {
    const std::uint64_t packets = model::total_rtp_packets(session);
    if (live_count > 0 && packets == 0)
        return counted(ctx, i18n::keys::status_live_streams, live_count);
    return fmt::format("{} RTP \u00b7 {} kbps \u00b7 {} ms jitter", packets,
                       text::readable_kbps(model::total_bitrate_kbps(session)),
                       text::format_fixed(model::max_jitter_ms(session), 1));
}

ecomp::LanguageId parse_language_code(std::string_view code) {
    using ecomp::LanguageId;
    // Keys must be lower case, since the wanted code is lowered before the search.
    static constexpr std::array<std::pair<std::string_view, LanguageId>, 16> kCodes{{
        {"zh", LanguageId::ChineseSimplified},
        {"zh-cn", LanguageId::ChineseSimplified},
        {"zh-hans", LanguageId::ChineseSimplified},
        {"zh-tw", LanguageId::ChineseTraditional},
        {"zh-hk", LanguageId::ChineseTraditional},
        {"zh-hant", LanguageId::ChineseTraditional},
        {"ja", LanguageId::Japanese},
        {"jp", LanguageId::Japanese},
        {"ko", LanguageId::Korean},
        {"kr", LanguageId::Korean},
        {"de", LanguageId::German},
        {"fr", LanguageId::French},
        {"es", LanguageId::Spanish},
        {"pt", LanguageId::Portuguese},
        {"pt-br", LanguageId::Portuguese},
        {"ru", LanguageId::Russian},
    }};
    const std::string wanted = text::to_ascii_lower(text::trim(code));
    // The whole code must match: " pt-BR " becomes "pt-br" and gives Portuguese, but "de-at" is
    // not listed and falls back to English.
    for (const auto& [known, language] : kCodes) {
        if (known == wanted) return language;
    }
    return LanguageId::English;
}

}  // namespace ondrel::application
