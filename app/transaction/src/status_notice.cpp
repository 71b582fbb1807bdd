/*
 * Builds status notices through one helper, each factory adding only its kind; success_with and
 * warning_with give the same result as success and warning.
 */
#include "ondrel/transaction/status_notice.hpp"

#include <utility>

namespace ondrel::transaction {

namespace {

// Takes the texts by value and moves them into the notice. The braces fill the fields in
// declaration order, so swapping title and detail in the struct would still compile but exchange
// the two texts.
StatusNotice make(std::string title, std::string detail, NoticeKind kind) {
    return {std::move(title), std::move(detail), kind};
}

}  // namespace

StatusNotice StatusNotice::info(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Info);
}
StatusNotice StatusNotice::success(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Success);
}
StatusNotice StatusNotice::success_with(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Success);
}
StatusNotice StatusNotice::warning(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Warning);
}
StatusNotice StatusNotice::warning_with(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Warning);
}
StatusNotice StatusNotice::error_with(std::string title, std::string detail) {
    return make(std::move(title), std::move(detail), NoticeKind::Error);
}

}  // namespace ondrel::transaction
