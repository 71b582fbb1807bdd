/*
 * Picks the theme colour for a tone. The accent shade counts only for the Accent tone, while
 * Neutral and None both end at the muted text colour.
 */
#include "ondrel/ecomp/tone_color.hpp"

namespace ondrel::ecomp {

gui::Color32 tone_color(const ThemeTokens& tokens, Tone tone, AccentShade accent) {
    switch (tone) {
        case Tone::Accent:
            return accent == AccentShade::Strong ? tokens.accent_strong : tokens.accent;
        case Tone::Success:
            return tokens.success;
        case Tone::Warning:
            return tokens.warning;
        case Tone::Danger:
            return tokens.danger;
        case Tone::Neutral:
        case Tone::None:
            break;
    }
    return tokens.text_muted;
}

}  // namespace ondrel::ecomp
