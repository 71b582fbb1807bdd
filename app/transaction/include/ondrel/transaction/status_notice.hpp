#pragma once

#include <cstdint>
#include <string>

namespace ondrel::transaction {

enum class NoticeKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

// The one message of the status bar; a new one replaces the one shown.
struct StatusNotice {
    std::string title;
    std::string detail;  // may be empty
    NoticeKind kind = NoticeKind::Info;

    // The _with forms take a detail composed at run time; both kinds are plain texts.
    [[nodiscard]] static StatusNotice info(std::string title, std::string detail);
    [[nodiscard]] static StatusNotice success(std::string title, std::string detail);
    [[nodiscard]] static StatusNotice success_with(std::string title, std::string detail);
    [[nodiscard]] static StatusNotice warning(std::string title, std::string detail);
    [[nodiscard]] static StatusNotice warning_with(std::string title, std::string detail);
    [[nodiscard]] static StatusNotice error_with(std::string title, std::string detail);

    friend bool operator==(const StatusNotice&, const StatusNotice&) = default;
};

}  // namespace ondrel::transaction
