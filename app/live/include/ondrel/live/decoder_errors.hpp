#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::live {

struct DecoderFailure {
    std::string text;    // what the tile shows
    bool fatal = false;  // 401, 403 and 404 end the reader

    friend bool operator==(const DecoderFailure&, const DecoderFailure&) = default;
};

// Turns the first error line of a run into the tile's text.
[[nodiscard]] DecoderFailure classify_decoder_error(std::string_view line);

// Joins the white-space-separated pieces with single spaces; a piece holding
// a URL loses surrounding quotes, commas and colons and then its credentials.
[[nodiscard]] std::string collapse_whitespace(std::string_view line);

// Keeps the first non-empty, trimmed line of a child's error output while the
// rest keeps being read and thrown away, so a chatty child costs no memory.
class FirstLineCollector {
  public:
    static constexpr std::size_t kMaxLineBytes = 1024;

    void feed(std::span<const std::byte> bytes);
    void feed(std::string_view bytes);
    // The line, or nothing when there was none or it is not valid UTF-8.
    [[nodiscard]] std::optional<std::string> finish();

  private:
    void end_line();
    std::string line_;
    bool found_ = false;
    bool overflow_ = false;
};

}  // namespace ondrel::live
