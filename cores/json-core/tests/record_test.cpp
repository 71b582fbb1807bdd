/*
 * Exercises the mapping between C++ types and JSON in both directions with a set of sample types.
 * The first part declares these types, the second specializes `Record`, `EnumTexts` and
 * `TaggedVariant` to describe their fields, texts and tags, and the tests then run `to_json` and
 * `from_json` over them. The specializations have to stand before the first use of these functions
 * with the type. Errors are compared by kind and often by exact text, so the wording is part of
 * what is tested.
 */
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

// The enumerator names have no bearing on the JSON: the texts are the lowercase ones listed in
// `EnumTexts<sample::Level>`, matched with case, so "Ok" is refused.
enum class Level { Error, Warning, Info, Ok };

// Default member values do not make a member optional in JSON; that depends on its type and field
// description. A missing `notes` is an error, while `status_code` and `rtt_ms` may be missing
// because they are `std::optional`.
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
    // A vector of pairs, unlike a map, keeps the order of the headers and allows repeated names.
    // In JSON a pair is a list of two strings, as in ["CSeq", "1"].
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

// Brings the field kinds together for the round trip: signed and small integers, a tagged variant,
// lists of records, an optional record and a string map.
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

enum class Theme { Dark, Light };

struct Envelope {
    std::uint32_t version = 0;
    std::optional<std::string> blob;
    bool operator==(const Envelope&) const = default;
};

// A source type that wraps the variant by deriving from it.
struct Origin : std::variant<Nothing, Capture> {
    using variant::variant;
};

// Holds an untyped `Value`, which lets the depth test nest lists freely inside a typed record.
struct Holder {
    std::optional<ondrel::json::Value> payload;
};

struct Camera {
    std::string id;
    Theme theme = Theme::Dark;
    std::optional<std::string> vendor;
    bool operator==(const Camera&) const = default;
};

// These initial values matter: an absent member keeps them, so "{}" reads as version 2, dark, 4
// seconds and no cameras. The tests for list input compare against them as well.
struct Prefs {
    std::uint32_t version = 2;
    Theme theme = Theme::Dark;
    std::uint16_t seconds = 4;
    std::vector<Camera> cameras;
    bool operator==(const Prefs&) const = default;
};

}  // namespace sample

namespace ondrel::json {
// Ties the enumerators to their JSON texts. The order here is also the order in which error
// messages list the choices: expected `dark` or `light`.
template <>
struct EnumTexts<sample::Theme> {
    static constexpr std::array values = {enum_text(sample::Theme::Dark, "dark"),
                                          enum_text(sample::Theme::Light, "light")};
};
// The order of the fields has two uses: it is the order of writing, and the position when a record
// comes as a list, so ["cam-1", "light", null] sets `id`, `theme` and `vendor`. `name` appears in
// messages such as "expected struct Camera".
template <>
struct Record<sample::Camera> {
    static constexpr std::string_view name = "Camera";
    static constexpr auto fields =
        std::tuple{field("id", &sample::Camera::id), field("theme", &sample::Camera::theme),
                   field("vendor", &sample::Camera::vendor)};
};
// An omittable field is dropped from the output when empty, where a plain optional field is
// written as null.
template <>
struct Record<sample::Envelope> {
    static constexpr auto fields = std::tuple{field("version", &sample::Envelope::version),
                                              omittable_field("blob", &sample::Envelope::blob)};
};
// Entry i of `texts` belongs to alternative i of the variant: "capture" is index 1, which is
// `Capture`. Reordering one without the other would give values the wrong tag.
template <>
struct TaggedVariant<sample::Origin> {
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 2> texts = {"none", "capture"};
};
template <>
struct Record<sample::Holder> {
    static constexpr auto fields = std::tuple{field("payload", &sample::Holder::payload)};
};
// With `defaulted_field` throughout, the input may hold none of the members, or just the first few
// when the record is a list.
template <>
struct Record<sample::Prefs> {
    static constexpr std::string_view name = "Prefs";
    static constexpr auto fields = std::tuple{defaulted_field("version", &sample::Prefs::version),
                                              defaulted_field("theme", &sample::Prefs::theme),
                                              defaulted_field("seconds", &sample::Prefs::seconds),
                                              defaulted_field("cameras", &sample::Prefs::cameras)};
};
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
    static constexpr auto fields = std::tuple{field("id", &sample::Step::id),
                                              field("status_code", &sample::Step::status_code),
                                              field("offset_ms", &sample::Step::offset_ms),
                                              field("rtt_ms", &sample::Step::rtt_ms),
                                              field("level", &sample::Step::level),
                                              field("notes", &sample::Step::notes)};
};
template <>
struct Record<sample::Message> {
    static constexpr auto fields = std::tuple{field("id", &sample::Message::id),
                                              field("body_length", &sample::Message::body_length),
                                              field("headers", &sample::Message::headers)};
};
// An empty tuple still makes the type a record. Members that come along with the "empty" tag are
// skipped as unknown.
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
// The tag shares the object with the members of the chosen alternative, so its name has to stay
// distinct from their field names. The texts follow the order of the alternatives: `Nothing`,
// `Live`, `Capture`.
template <>
struct TaggedVariant<sample::Source> {
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> texts = {"empty", "live", "capture"};
};
template <>
struct Record<sample::Doc> {
    static constexpr auto fields = std::tuple{field("name", &sample::Doc::name),
                                              field("delta", &sample::Doc::delta),
                                              field("confidence", &sample::Doc::confidence),
                                              field("source", &sample::Doc::source),
                                              field("steps", &sample::Doc::steps),
                                              field("messages", &sample::Doc::messages),
                                              field("extra", &sample::Doc::extra),
                                              field("metadata", &sample::Doc::metadata)};
};
}  // namespace ondrel::json

namespace ondrel::json {
namespace {

// The name needs escapes for a tab, quotes and a backslash and holds a non-ASCII letter. `remote`
// and `extra` stay empty and the second step has no `status_code` or `rtt_ms`, so null is covered
// too. The metadata is listed b before a, though the map sorts it.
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
    // Writing the value again must give the same text, which also catches a difference that `==`
    // would not show, such as the sign of a zero.
    EXPECT_EQ(to_json(*back), text);
}

// Reads `text` as T and returns the error (the test fails if it reads).
template <class T>
Error read_error(std::string_view text, ReadOptions options = {}) {
    const auto result = from_json<T>(text, options);
    EXPECT_FALSE(result) << text;
    // After an unexpected success an empty `Error` is returned, because `error()` may not be
    // called on a result that holds a value. The test is already marked as failed, and the
    // caller's comparisons go on.
    return result ? Error{} : result.error();
}

TEST(RecordTest, ErrorsQuoteOnlyAShortPrefixOfHugeValues) {
    const std::string huge(1'000'000, 'x');
    const std::string digits(1'000'000, '7');
    // A message may quote 64 characters of the value and then an ellipsis. The count includes the
    // "1." of the fraction below, which is why that row expects 62 further digits.
    const std::string quoted_prefix = std::string(64, 'x') + "\u2026";
    const std::string number_prefix = std::string(64, '7') + "\u2026";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": ")" + huge + R"("})",
         "invalid type: string \"" + quoted_prefix + "\", expected a sequence"},
        {R"({"id": "a", "offset_ms": 1, "level": ")" + huge + R"(", "notes": []})",
         "unknown variant `" + quoted_prefix + "`"},
        {R"({"id": "a", "status_code": )" + digits + "}",
         "invalid value: integer `" + number_prefix + "`"},
        {R"({"id": "a", "status_code": 1.)" + digits + "}",
         "invalid type: floating point `1." + std::string(62, '7') + "\u2026`"},
        {R"({"id": )" + digits + "}", "invalid type: integer `" + number_prefix + "`"},
    };
    for (const auto& [input, prefix] : cases) {
        const Error error = read_error<sample::Step>(input);
        EXPECT_LT(error.message.size(), 200U) << error.message.substr(0, 300);
        // `rfind` from position 0 can match just at the start, so this is a prefix test that does
        // not search the rest.
        EXPECT_EQ(error.message.rfind(prefix, 0), 0U) << error.message.substr(0, 300);
    }
}

TEST(RecordTest, ErrorsOfStepRecords) {
    struct Case {
        std::string input;
        ErrorKind kind;
        std::string text;
    };
    // Columns tell where a problem is noticed. A wrong value is reported at its first character
    // (column 38 is the opening quote of "Ok"), a duplicate at the second key, a missing field at
    // the closing brace in column 42, and an early end one past the last character, 54 for 53
    // characters.
    const Case cases[] = {
        {R"({"id": "a", "offset_ms": 1, "level": "ok"})", ErrorKind::MissingField,
         "missing field `notes` at line 1 column 42"},
        {"{\n  \"id\": \"a\",\n  \"id\": \"b\"\n}", ErrorKind::DuplicateField,
         "duplicate field `id` at line 3 column 3"},
        {R"({"id": "a", "offset_ms": 1, "level": "Ok", "notes": []})", ErrorKind::UnknownVariant,
         "unknown variant `Ok`, expected one of `error`, `warning`, `info`, `ok` at line 1 column "
         "38"},
        {R"({"id": "a", "offset_ms": 1, "level": "critical", "notes": []})",
         ErrorKind::UnknownVariant,
         "unknown variant `critical`, expected one of `error`, `warning`, `info`, `ok` at line 1 "
         "column 38"},
        {R"({"id": "a", "status_code": 65536, "offset_ms": 1, "level": "ok", "notes": []})",
         ErrorKind::OutOfRange, "invalid value: integer `65536`, expected u16 at line 1 column 28"},
        {R"({"id": "a", "status_code": 200.0, "offset_ms": 1, "level": "ok", "notes": []})",
         ErrorKind::WrongType,
         "invalid type: floating point `200.0`, expected u16 at line 1 column 28"},
        {R"({"id": "a", "offset_ms": null, "level": "ok", "notes": []})", ErrorKind::WrongType,
         "invalid type: null, expected f64 at line 1 column 26"},
        {R"({"id": 5, "offset_ms": 1, "level": "ok", "notes": []})", ErrorKind::WrongType,
         "invalid type: integer `5`, expected a string at line 1 column 8"},
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": [1]})", ErrorKind::WrongType,
         "invalid type: integer `1`, expected a string at line 1 column 54"},
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": "x"})", ErrorKind::WrongType,
         "invalid type: string \"x\", expected a sequence at line 1 column 53"},
        {R"("step")", ErrorKind::WrongType,
         "invalid type: string \"step\", expected struct Step at line 1 column 1"},
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": []} {})",
         ErrorKind::TrailingCharacters, "trailing characters at line 1 column 57"},
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": [})", ErrorKind::Syntax,
         "expected value at line 1 column 54"},
        {R"({"id": "a", "offset_ms": 1, "level": "ok", "notes": [)", ErrorKind::Eof,
         "EOF while parsing a list at line 1 column 54"},
    };
    for (const auto& c : cases) {
        const Error error = read_error<sample::Step>(c.input);
        EXPECT_EQ(error.kind, c.kind) << c.input;
        EXPECT_EQ(error.text(), c.text) << c.input;
    }
}

TEST(RecordTest, OptionalKeysMayBeMissingOrNull) {
    const sample::Step step{"hs-1", std::nullopt, 1.5, std::nullopt, sample::Level::Info, {}};
    const std::string written = to_json(step);
    EXPECT_NE(written.find("\"status_code\": null"), std::string::npos);
    EXPECT_NE(written.find("\"rtt_ms\": null"), std::string::npos);
    const auto with_nulls = from_json<sample::Step>(written);
    // Both optional keys are left out and the others come in reverse order, yet the result has to
    // equal the one read from explicit nulls.
    const auto without_keys = from_json<sample::Step>(
        R"({"notes": [], "level": "info", "offset_ms": 1.5, "id": "hs-1"})");
    ASSERT_TRUE(with_nulls);
    ASSERT_TRUE(without_keys);
    EXPECT_EQ(*with_nulls, step);
    EXPECT_EQ(*without_keys, step);
}

TEST(RecordTest, NonFiniteF64IsWrittenAsNull) {
    // Both doubles are NaN and both become null, but only the optional one can be read back from
    // it: `offset_ms` is a plain double and refuses null.
    sample::Step step{"a", std::nullopt, std::nan(""), std::nan(""), sample::Level::Ok, {}};
    const std::string written = to_json(step);
    EXPECT_NE(written.find("\"offset_ms\": null"), std::string::npos);
    EXPECT_EQ(read_error<sample::Step>(written).kind, ErrorKind::WrongType);

    // With a finite `offset_ms` the text can be read, but `rtt_ms` is still NaN and comes back as
    // an empty optional, so this round trip is not exact.
    step.offset_ms = 2;
    const auto back = from_json<sample::Step>(to_json(step));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->rtt_ms.has_value());
    EXPECT_EQ(back->offset_ms, 2.0);
}

TEST(RecordTest, UnknownMembersAreSkippedAtAnyDepth) {
    // 50000 levels exceed the default depth limit by far, so this passes only because unknown
    // members are skipped without counting them. The member "more" contains a "level" of its own,
    // a number, that must not be taken for the record's field.
    const std::string deep = std::string(50000, '[') + "{\"x\": 1}" + std::string(50000, ']');
    const std::string text = R"({"junk": )" + deep +
                             R"(, "id": "a", "more": {"a": [1, {"b": null}], "level": 3},
                                "offset_ms": 4000, "level": "warning", "notes": ["n"],
                                "tail": )" +
                             deep + "}";
    const auto step = from_json<sample::Step>(text);
    ASSERT_TRUE(step) << step.error().text();
    EXPECT_EQ(step->id, "a");
    EXPECT_EQ(step->offset_ms, 4000.0);
    EXPECT_EQ(step->level, sample::Level::Warning);
    EXPECT_EQ(step->notes, std::vector<std::string>{"n"});
}

TEST(RecordTest, MapLastValueWinsAndWritesInKeyOrder) {
    using Map = std::map<std::string, std::string>;
    // A repeated key is accepted in a map and the later value replaces the earlier, so "a" ends as
    // "3"; in a record it is a duplicate field error.
    const auto map = from_json<Map>(R"({"b": "2", "a": "1", "a": "3"})");
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (Map{{"a", "3"}, {"b", "2"}}));
    EXPECT_EQ(to_json(*map), "{\n  \"a\": \"3\",\n  \"b\": \"2\"\n}");
    EXPECT_EQ(to_json(Map{}), "{}");
    EXPECT_EQ(read_error<Map>(R"({"a": 1})").kind, ErrorKind::WrongType);
}

TEST(RecordTest, PairsAreArraysOfExactlyTwo) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const auto empty = from_json<Headers>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    struct Case {
        std::string input;
        ErrorKind kind;
        std::string message;
    };
    // Extra elements are read past and counted, whatever their type, so the message gives the true
    // length: 4 for ["a", "b", "c", [1]]. A wrong type within the first two is reported as a type
    // error instead.
    const Case cases[] = {
        {R"([["CSeq"]])", ErrorKind::InvalidLength, "invalid length 1, expected a tuple of size 2"},
        {R"([[]])", ErrorKind::InvalidLength, "invalid length 0, expected a tuple of size 2"},
        {R"([["a", "b", "c", [1]]])", ErrorKind::InvalidLength,
         "invalid length 4, expected a tuple of size 2"},
        {R"([["a", 1]])", ErrorKind::WrongType, "invalid type: integer `1`, expected a string"},
        {R"([{"a": "b"}])", ErrorKind::WrongType, "invalid type: map, expected a tuple of size 2"},
    };
    for (const auto& c : cases) {
        const Error error = read_error<Headers>(c.input);
        EXPECT_EQ(error.kind, c.kind) << c.input;
        EXPECT_EQ(error.message, c.message) << c.input;
    }
}

TEST(RecordTest, TaggedVariantTagMayStandAnywhere) {
    struct Case {
        std::string input;
        sample::Source source;
    };
    // The tag decides how the other members are read, yet it may come last, so members before it
    // have to be held back or read again. In the third row a nested "kind" inside an unknown
    // member must not pass for the tag, and the packet count is the largest 64-bit number, which a
    // detour through double would change.
    const Case cases[] = {
        {R"({"url": "u", "remote": "1.2.3.4:554", "kind": "live"})",
         sample::Live{"u", "1.2.3.4:554"}},
        {R"({"kind": "live", "url": "u"})", sample::Live{"u", std::nullopt}},
        {R"({"packets": 18446744073709551615, "x": {"kind": 1}, "file_name": "f", "kind": "capture"})",
         sample::Capture{"f", UINT64_MAX}},
        {R"({"kind": "empty", "file_name": "f"})", sample::Nothing{}},
    };
    for (const auto& c : cases) {
        const auto source = from_json<sample::Source>(c.input);
        ASSERT_TRUE(source) << c.input << ": " << source.error().text();
        EXPECT_EQ(*source, c.source) << c.input;
    }
    // On output the tag comes first, ahead of the alternative's own fields.
    EXPECT_EQ(to_json(sample::Source{sample::Nothing{}}), "{\n  \"kind\": \"empty\"\n}");
    EXPECT_EQ(to_json(sample::Source{sample::Capture{"f", 3}}),
              "{\n  \"kind\": \"capture\",\n  \"file_name\": \"f\",\n  \"packets\": 3\n}");
}

TEST(RecordTest, TaggedVariantErrors) {
    struct Case {
        std::string input;
        ErrorKind kind;
        std::string message;
    };
    // Errors of the tag and of the chosen alternative mix here. A second tag is refused even with
    // the same text, the text is matched with case, and once "live" is known its required `url` is
    // demanded. The list form that plain records accept is refused.
    const Case cases[] = {
        {R"({"url": "u"})", ErrorKind::MissingField, "missing field `kind`"},
        {R"({"kind": "live", "url": "u", "kind": "live"})", ErrorKind::DuplicateField,
         "duplicate field `kind`"},
        {R"({"kind": "Live", "url": "u"})", ErrorKind::UnknownVariant,
         "unknown variant `Live`, expected one of `empty`, `live`, `capture`"},
        {R"({"kind": "live"})", ErrorKind::MissingField, "missing field `url`"},
        {R"({"kind": "capture", "file_name": "f", "packets": 12.0})", ErrorKind::WrongType,
         "invalid type: floating point `12.0`, expected u64"},
        {R"({"kind": "capture", "file_name": "f", "packets": -1})", ErrorKind::OutOfRange,
         "invalid value: integer `-1`, expected u64"},
        {R"({"kind": 3})", ErrorKind::WrongType, "invalid type: integer `3`, expected a string"},
        {R"(["live", "u"])", ErrorKind::WrongType,
         "invalid type: sequence, expected an internally tagged variant"},
    };
    for (const auto& c : cases) {
        const Error error = read_error<sample::Source>(c.input);
        EXPECT_EQ(error.kind, c.kind) << c.input;
        EXPECT_EQ(error.message, c.message) << c.input;
    }
}

TEST(RecordTest, RecordsGivenAsArrays) {
    const auto camera = from_json<sample::Camera>(R"(["cam-1", "light", null])");
    ASSERT_TRUE(camera);
    EXPECT_EQ(*camera, (sample::Camera{"cam-1", sample::Theme::Light, std::nullopt}));

    struct Case {
        std::string input;
        std::string text;
    };
    // In a list `vendor` has to be present as null: it is optional as a key, but leaving it off
    // the end is an error. Surplus elements are counted to the end, so five are reported, and the
    // position is the start of the list.
    const Case cases[] = {
        {R"(["cam-1", "light"])",
         "invalid length 2, expected struct Camera with 3 elements at line 1 column 1"},
        {R"(["cam-1", "light", null, 4, [5]])",
         "invalid length 5, expected struct Camera with 3 elements at line 1 column 1"},
    };
    for (const auto& c : cases) {
        const Error error = read_error<sample::Camera>(c.input);
        EXPECT_EQ(error.kind, ErrorKind::InvalidLength);
        EXPECT_EQ(error.text(), c.text);
    }

    // Defaulted fields may be left out at the end; more values than fields fail.
    const auto prefs = from_json<sample::Prefs>(R"([1, "light"])");
    ASSERT_TRUE(prefs);
    // `seconds` and `cameras` were not in the list and keep their initial values, 4 and empty.
    EXPECT_EQ(*prefs, (sample::Prefs{1, sample::Theme::Light, 4, {}}));
    EXPECT_EQ(read_error<sample::Prefs>(R"([1, "light", 4, [], 5])").message,
              "invalid length 5, expected struct Prefs with 4 elements");

    // The strict mode refuses the form.
    EXPECT_EQ(read_error<sample::Camera>(R"(["cam-1", "light", null])",
                                         ReadOptions{.records_as_arrays = false})
                  .message,
              "invalid type: sequence, expected struct Camera");
}

TEST(RecordTest, EnumsGivenAsObjects) {
    const auto camera = from_json<sample::Camera>(R"({"id": "c", "theme": {"light": null}})");
    ASSERT_TRUE(camera) << camera.error().text();
    EXPECT_EQ(camera->theme, sample::Theme::Light);

    struct Case {
        std::string input;
        ErrorKind kind;
        std::string message;
    };
    // The object form has to hold exactly one member, with the variant text as key and null as
    // value, so {"light": 1} fails even though the key is known.
    const Case cases[] = {
        {R"({"Light": null})", ErrorKind::UnknownVariant,
         "unknown variant `Light`, expected `dark` or `light`"},
        {R"({"light": 1})", ErrorKind::WrongType,
         "invalid type: integer `1`, expected unit variant"},
        {R"({})", ErrorKind::WrongType, "invalid type: empty map, expected a variant text"},
        {R"({"light": null, "dark": null})", ErrorKind::WrongType,
         "invalid type: map with more than one member, expected a variant text"},
        {R"(1)", ErrorKind::WrongType, "invalid type: integer `1`, expected a variant text"},
    };
    for (const auto& c : cases) {
        const Error error = read_error<sample::Theme>(c.input);
        EXPECT_EQ(error.kind, c.kind) << c.input;
        EXPECT_EQ(error.message, c.message) << c.input;
    }
    // The object form depends on an option that is on by default; switched off, the same input is
    // a wrong type.
    EXPECT_EQ(
        read_error<sample::Theme>(R"({"light": null})", ReadOptions{.enums_as_objects = false})
            .kind,
        ErrorKind::WrongType);
}

TEST(RecordTest, DefaultedFieldsKeepTheInitialValues) {
    const auto empty = from_json<sample::Prefs>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, sample::Prefs{});

    const sample::Prefs initial{7, sample::Theme::Light, 9, {{"c", sample::Theme::Dark, "v"}}};
    // The second argument is a starting value, not the options: members absent from the text keep
    // what `initial` holds, so just `seconds` changes, from 9 to 30.
    const auto partial = from_json(R"({"seconds": 30, "unknown": [1, 2]})", initial);
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, (sample::Prefs{7, sample::Theme::Light, 30, initial.cameras}));

    // Defaults do not reach into list elements: `cameras` itself may be missing, but a camera in
    // it needs its own `theme`, although the struct gives that member an initial value.
    const Error missing = read_error<sample::Prefs>(R"({"cameras": [{"id": "c", "vendor": "v"}]})");
    EXPECT_EQ(missing.message, "missing field `theme`");
    // A defaulted field given twice is still a duplicate, and a value it cannot hold is an error
    // rather than a reason to keep the default.
    EXPECT_EQ(read_error<sample::Prefs>(R"({"seconds": 1, "seconds": 2})").message,
              "duplicate field `seconds`");
    EXPECT_EQ(read_error<sample::Prefs>(R"({"seconds": -1})").message,
              "invalid value: integer `-1`, expected u16");
}

TEST(RecordTest, DepthCountsReadMembersButNotSkippedOnes) {
    // Wraps `depth` nested lists in an object with one member: a depth of 2 and the key "payload"
    // give {"payload": [[]]}.
    auto holder = [](std::size_t depth, std::string_view key) {
        return "{\"" + std::string(key) + "\": " + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    // The holder object is level 1, so 127 nested lists reach level 128.
    EXPECT_TRUE(from_json<sample::Holder>(holder(127, "payload")));
    const Error error = read_error<sample::Holder>(holder(128, "payload"));
    EXPECT_EQ(error.kind, ErrorKind::DepthLimit);
    EXPECT_EQ(error.message, "recursion limit exceeded");
    // Unknown members are passed over without counting levels, so 5000 lists succeed where 128 in
    // `payload` fail.
    EXPECT_TRUE(from_json<sample::Holder>(holder(5000, "skipped")));
}

TEST(RecordTest, OmittableFieldsAreLeftOutWhenAbsent) {
    EXPECT_EQ(to_json(sample::Envelope{2, std::nullopt}), "{\n  \"version\": 2\n}");
    EXPECT_EQ(to_json(sample::Envelope{2, "QUJD"}),
              "{\n  \"version\": 2,\n  \"blob\": \"QUJD\"\n}");
    // Leaving the key out is a matter of writing; on reading, a missing key and null give the same
    // result.
    const std::string inputs[] = {R"({"version": 2})", R"({"version": 2, "blob": null})"};
    for (const auto& input : inputs) {
        const auto envelope = from_json<sample::Envelope>(input);
        ASSERT_TRUE(envelope) << input;
        EXPECT_EQ(*envelope, (sample::Envelope{2, std::nullopt})) << input;
    }
}

TEST(RecordTest, TaggedVariantMayBeWrappedByDerivation) {
    // Goes through the constructor inherited from the variant, which takes a `Capture` directly.
    const sample::Origin origin = sample::Capture{"x.pcapng", 5};
    const std::string text = to_json(origin);
    EXPECT_EQ(text,
              "{\n  \"type\": \"capture\",\n  \"file_name\": \"x.pcapng\",\n  \"packets\": 5\n}");
    const auto back =
        from_json<sample::Origin>(R"({"packets": 5, "file_name": "x.pcapng", "type": "capture"})");
    ASSERT_TRUE(back);
    // Checked first, since `std::get` throws when a different alternative is held.
    ASSERT_EQ(back->index(), 1u);
    EXPECT_EQ(std::get<sample::Capture>(*back), (sample::Capture{"x.pcapng", 5}));
}

}  // namespace
}  // namespace ondrel::json
