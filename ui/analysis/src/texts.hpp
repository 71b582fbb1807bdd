/*
 * Gives names to the strings that views hand to a catalog's lookup, as the scope chart does for
 * its title and its empty message, so that a key is spelled once; scope and ladder keys share the
 * prefix "ov.", GOP keys use "gop.".
 */
#pragma once

#include <string_view>

// Catalog keys of the analysis views' texts.
namespace ondrel::analysis::keys {

inline constexpr std::string_view kGopEmpty = "gop.empty";
inline constexpr std::string_view kGopCaption = "gop.chart_caption";
inline constexpr std::string_view kGopBadgeLoss = "gop.badge_loss";
inline constexpr std::string_view kGopBadgeCascade = "gop.badge_cascade";
inline constexpr std::string_view kScopeEmpty = "ov.scope_empty";
inline constexpr std::string_view kScopeTitle = "ov.scope_title";
inline constexpr std::string_view kLadderTitle = "ov.ladder_title";
inline constexpr std::string_view kLadderSteps = "ov.steps_count";
inline constexpr std::string_view kLadderEmpty = "ov.ladder_empty";
inline constexpr std::string_view kLadderClient = "ov.ladder_client";
inline constexpr std::string_view kLadderCamera = "ov.ladder_camera";

}  // namespace ondrel::analysis::keys
