// Reads arbitrary bytes as a generic JSON value and as a small typed record;
// whatever reads must write and read back to the same thing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ondrel/json/json.hpp"

namespace {

// Declares a few small types with their JSON mappings, then runs one input through the generic
// value parser, the skipper and the typed reader. The specialisations in ondrel::json tie the
// local types to the library's templates, so they have to come before the first use of
// from_json<Doc> and to_json. The value and typed paths each write, read back, write again and
// compare the two texts. The skipper is only checked against the value parser's verdict.
enum class Grade { Error, Warning, Ok };

struct Entry {
    std::string id;
    std::optional<std::uint16_t> code;
    double offset = 0;
    std::optional<double> rtt;
    Grade grade = Grade::Ok;
    std::vector<std::pair<std::string, std::string>> headers;
    bool operator==(const Entry&) const = default;
};

struct Plain {
    bool operator==(const Plain&) const = default;
};
struct File {
    std::string name;
    std::uint64_t frames = 0;
    bool operator==(const File&) const = default;
};
using Origin = std::variant<Plain, File>;

// One record that mixes signed and unsigned integers, a variant, nested records, a map and a
// free-form value, so a single from_json<Doc> call covers them all.
struct Doc {
    std::int32_t delta = 0;
    std::uint8_t level = 0;
    Origin origin;
    std::vector<Entry> entries;
    std::map<std::string, std::string> metadata;
    std::optional<ondrel::json::Value> extra;
    bool operator==(const Doc&) const = default;
};

}  // namespace

namespace ondrel::json {
template <>
struct EnumTexts<Grade> {
    static constexpr std::array values = {enum_text(Grade::Error, "error"),
                                          enum_text(Grade::Warning, "warning"),
                                          enum_text(Grade::Ok, "ok")};
};
template <>
struct Record<Entry> {
    static constexpr std::string_view name = "Entry";
    static constexpr auto fields =
        std::tuple{field("id", &Entry::id),         field("code", &Entry::code),
                   field("offset", &Entry::offset), field("rtt", &Entry::rtt),
                   field("grade", &Entry::grade),   field("headers", &Entry::headers)};
};
template <>
struct Record<Plain> {
    // Plain has no fields of its own, so only the tag tells it from File.
    static constexpr auto fields = std::tuple{};
};
template <>
struct Record<File> {
    static constexpr auto fields =
        std::tuple{field("name", &File::name), field("frames", &File::frames)};
};
template <>
struct TaggedVariant<Origin> {
    static constexpr std::string_view tag = "kind";
    // The texts stand in the order of Origin's alternatives, Plain and then File; keep the two in
    // step.
    static constexpr std::array<std::string_view, 2> texts = {"plain", "file"};
};
template <>
struct Record<Doc> {
    static constexpr auto fields =
        std::tuple{field("delta", &Doc::delta),       defaulted_field("level", &Doc::level),
                   field("origin", &Doc::origin),     field("entries", &Doc::entries),
                   field("metadata", &Doc::metadata), field("extra", &Doc::extra)};
};
}  // namespace ondrel::json

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::json;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto value = parse_value(input);
    if (value) {
        Writer writer;
        write_value(writer, *value);
        const auto again = parse_value(writer.text());
        if (!again) {
            std::abort();
        }
        Writer second;
        write_value(second, *again);
        // Comparing texts also catches a number or string whose written form drifts on the second
        // pass.
        if (second.text() != writer.text()) {
            std::abort();
        }
    }

    // Skipping has no depth limit, so it accepts at least what the value reader does.
    Reader skipper(input);
    const bool skipped = skipper.skip_value() && skipper.finish();
    // The check runs one way only: input nested too deeply for parse_value may still skip without
    // error.
    if (value && !skipped) {
        std::abort();
    }

    const auto doc = from_json<Doc>(input);
    if (doc) {
        const std::string text = to_json(*doc);
        const auto back = from_json<Doc>(text);
        // As above, the second text is what must match; Doc's own equality is not used.
        if (!back || to_json(*back) != text) {
            std::abort();
        }
    } else if (doc.error().text().empty()) {
        // A rejected document must come with a message that is not empty.
        std::abort();
    }
    return 0;
}
