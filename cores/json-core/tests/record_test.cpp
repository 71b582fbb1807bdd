#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ondrel/json/json.hpp"

namespace sample {

enum class Level { Error, Warning, Info, Ok };

struct Step {
    std::string id;
    std::optional<std::uint16_t> status_code;
    double offset_ms = 0;
    std::optional<double> rtt_ms;
    Level level = Level::Ok;
    std::vector<std::string> notes;
    bool operator==(const Step&) const = default;
};

struct Message {
    std::string id;
    std::uint64_t body_length = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    bool operator==(const Message&) const = default;
};

struct Nothing {
    bool operator==(const Nothing&) const = default;
};
struct Live {
    std::string url;
    std::optional<std::string> remote;
    bool operator==(const Live&) const = default;
};
struct Capture {
    std::string file_name;
    std::uint64_t packets = 0;
    bool operator==(const Capture&) const = default;
};
using Source = std::variant<Nothing, Live, Capture>;

struct Doc {
    std::string name;
    std::int32_t delta = 0;
    std::uint8_t confidence = 0;
    Source source;
    std::vector<Step> steps;
    std::vector<Message> messages;
    std::optional<Capture> extra;
    std::map<std::string, std::string> metadata;
    bool operator==(const Doc&) const = default;
};

}  // namespace sample

namespace ondrel::json {
template <>
struct EnumTexts<sample::Level> {
    static constexpr std::string_view name = "Level";
    static constexpr std::array values = {
        enum_text(sample::Level::Error, "error"), enum_text(sample::Level::Warning, "warning"),
        enum_text(sample::Level::Info, "info"), enum_text(sample::Level::Ok, "ok")};
};
template <>
struct Record<sample::Step> {
    static constexpr std::string_view name = "Step";
    static constexpr auto fields = std::tuple{
        field("id", &sample::Step::id),           field("status_code", &sample::Step::status_code),
        field("offset_ms", &sample::Step::offset_ms), field("rtt_ms", &sample::Step::rtt_ms),
        field("level", &sample::Step::level),     field("notes", &sample::Step::notes)};
};
template <>
struct Record<sample::Message> {
    static constexpr auto fields =
        std::tuple{field("id", &sample::Message::id), field("body_length", &sample::Message::body_length),
                   field("headers", &sample::Message::headers)};
};
template <>
struct Record<sample::Nothing> {
    static constexpr auto fields = std::tuple{};
};
template <>
struct Record<sample::Live> {
    static constexpr auto fields =
        std::tuple{field("url", &sample::Live::url), field("remote", &sample::Live::remote)};
};
template <>
struct Record<sample::Capture> {
    static constexpr auto fields = std::tuple{field("file_name", &sample::Capture::file_name),
                                              field("packets", &sample::Capture::packets)};
};
template <>
struct TaggedVariant<sample::Source> {
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> texts = {"empty", "live", "capture"};
};
template <>
struct Record<sample::Doc> {
    static constexpr auto fields = std::tuple{
        field("name", &sample::Doc::name),         field("delta", &sample::Doc::delta),
        field("confidence", &sample::Doc::confidence), field("source", &sample::Doc::source),
        field("steps", &sample::Doc::steps),       field("messages", &sample::Doc::messages),
        field("extra", &sample::Doc::extra),       field("metadata", &sample::Doc::metadata)};
};
}  // namespace ondrel::json

namespace ondrel::json {
namespace {

sample::Doc sample_doc() {
    sample::Doc doc;
    doc.name = "tab\there \"q\" \\ / é";
    doc.delta = -42;
    doc.confidence = 100;
    doc.source = sample::Live{"rtsp://cam/stream", std::nullopt};
    doc.steps = {{"hs-1", 200, 15.5, 3.25, sample::Level::Ok, {"a", "b"}},
                 {"hs-2", std::nullopt, 4000, std::nullopt, sample::Level::Error, {}}};
    doc.messages = {{"rtsp-1", 12, {{"CSeq", "1"}, {"Session", "abc;timeout=60"}}}};
    doc.metadata = {{"b", "2"}, {"a", "1"}};
    return doc;
}

TEST(RecordTest, RoundTrip) {
    const sample::Doc doc = sample_doc();
    const std::string text = to_json(doc);
    const auto back = from_json<sample::Doc>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, doc);
    EXPECT_EQ(to_json(*back), text);
}

}  // namespace
}  // namespace ondrel::json
