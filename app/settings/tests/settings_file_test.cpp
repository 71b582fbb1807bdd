/*
 * Checks the settings file from its exact JSON text up to what stays on disk after failed saves.
 * The JSON tests call the serializer and parser directly, while the store tests work on real files
 * in a folder made afresh for each test. Expected texts are spelled out in full, so a change in
 * wording, key order or error position shows up here. Tests that depend on where the user's file
 * lives change environment variables through a guard that puts them back. Several tests take write
 * permission away, so they need to run as a user whom file modes bind, not as root.
 */
#include "ondrel/settings/settings_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::settings {
namespace {

namespace fs = std::filesystem;
using model::Transport;
using probe::UserAgentPreset;

// A file that cannot be opened reads as an empty string, so comparisons with non-empty text also
// prove that the file exists.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the content is on hand for the store
// as soon as this returns.
void put_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    // An ASSERT would not compile in a function that returns a value. On failure the mode is 0,
    // which matches none of the modes the tests expect.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Gives each test an empty folder and a known umask, and cleans up even after a test that made
// folders read-only.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ondrel-settings-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real name
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Fixes the modes that new folders get, whatever the caller's shell had set: 0777 without
        // 022 is 0755, which the save test expects.
        old_umask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(old_umask_);
        // Entries cannot be deleted from a folder without write permission, so every folder gets
        // it back before remove_all. Links are skipped because chmod would follow them out of the
        // test's folder.
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0755);
        }
        ::chmod(dir_.c_str(), 0755);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    mode_t old_umask_ = 022;
};

// ---- the written form ---------------------------------------------------------

TEST(SettingsJson, FirstSaveOfTheDefaults) {
    // The whole text is compared, which pins the default values, the two-space indentation and the
    // missing final newline at once.
    EXPECT_EQ(serialize_settings(Settings{}),
              "{\n"
              "  \"schema_version\": 2,\n"
              "  \"theme\": \"dark\",\n"
              "  \"language_code\": \"en\",\n"
              "  \"default_transport\": \"auto-dual\",\n"
              "  \"default_user_agent\": \"ondrel\",\n"
              "  \"probe_duration_secs\": 4,\n"
              "  \"connect_timeout_ms\": 4000,\n"
              "  \"wall_layout\": \"single1x1\",\n"
              "  \"saved_cameras\": [],\n"
              "  \"recent_sources\": []\n"
              "}");
}

// A record in which every setting but the version differs from its default, so a key that gets
// dropped or mixed up cannot go unnoticed. The numbers are within their limits and the texts are
// valid UTF-8, so saving does not alter it.
Settings full_settings() {
    Settings s;
    s.theme = ThemePreference::System;
    s.language_code = "pt-BR";
    s.default_transport = Transport::Udp;
    s.default_user_agent = UserAgentPreset::Go2rtcFrigate;
    s.probe_duration_secs = 12;
    s.connect_timeout_ms = 7500;
    s.wall_layout = WallLayout::Grid3x3;
    s.saved_cameras = {
        {"cam-1", "Gate \"north\"", "rtsp://10.0.0.5/stream1", "admin", Transport::Tcp, "Axis"},
        {"cam-2", "Caf\u00e9\\back\b\f\n\r\t\x01\x1f\x7f", "rtsp://h/s", "", Transport::AutoDual,
         std::nullopt},
    };
    s.recent_sources = {
        {SourceKind::SessionFile, "run.odsession", "/home/u/run.odsession", Transport::AutoDual},
        {SourceKind::LiveUrl, "rtsp://10.0.0.5/stream1", "rtsp://10.0.0.5/stream1", Transport::Udp},
    };
    return s;
}

TEST(SettingsJson, WritesEveryKeyInOrderWithEscapes) {
    EXPECT_EQ(serialize_settings(full_settings()),
              "{\n"
              "  \"schema_version\": 2,\n"
              "  \"theme\": \"system\",\n"
              "  \"language_code\": \"pt-BR\",\n"
              "  \"default_transport\": \"udp\",\n"
              "  \"default_user_agent\": \"go2rtc-frigate\",\n"
              "  \"probe_duration_secs\": 12,\n"
              "  \"connect_timeout_ms\": 7500,\n"
              "  \"wall_layout\": \"grid3x3\",\n"
              "  \"saved_cameras\": [\n"
              "    {\n"
              "      \"id\": \"cam-1\",\n"
              "      \"name\": \"Gate \\\"north\\\"\",\n"
              "      \"sanitized_url\": \"rtsp://10.0.0.5/stream1\",\n"
              "      \"username\": \"admin\",\n"
              "      \"transport\": \"tcp\",\n"
              "      \"vendor\": \"Axis\"\n"
              "    },\n"
              "    {\n"
              "      \"id\": \"cam-2\",\n"
              "      \"name\": \"Caf\u00e9\\\\back\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\",\n"
              "      \"sanitized_url\": \"rtsp://h/s\",\n"
              "      \"username\": \"\",\n"
              "      \"transport\": \"auto-dual\",\n"
              "      \"vendor\": null\n"
              "    }\n"
              "  ],\n"
              "  \"recent_sources\": [\n"
              "    {\n"
              "      \"kind\": \"session-file\",\n"
              "      \"label\": \"run.odsession\",\n"
              "      \"target\": \"/home/u/run.odsession\",\n"
              "      \"transport\": \"auto-dual\"\n"
              "    },\n"
              "    {\n"
              "      \"kind\": \"live-url\",\n"
              "      \"label\": \"rtsp://10.0.0.5/stream1\",\n"
              "      \"target\": \"rtsp://10.0.0.5/stream1\",\n"
              "      \"transport\": \"udp\"\n"
              "    }\n"
              "  ]\n"
              "}");
}

// Guards the enum tables: a value whose text is missing or used twice would not survive the trip.
// Themes and layouts are crossed, giving twelve records, and the loop after them covers the
// presets.
TEST(SettingsJson, EveryEnumValueReadsBack) {
    Settings s;
    for (auto theme : {ThemePreference::Dark, ThemePreference::Light, ThemePreference::System}) {
        for (auto layout :
             {WallLayout::Single, WallLayout::Grid2x2, WallLayout::Grid3x3, WallLayout::Grid4x4}) {
            s.theme = theme;
            s.wall_layout = layout;
            const auto back = parse_settings_json(serialize_settings(s));
            ASSERT_TRUE(back);
            EXPECT_EQ(*back, s);
        }
    }
    for (std::uint8_t i = 0; i < 5; ++i) {
        s.default_user_agent = *probe::user_agent_preset_from_byte(i);
        // For i from 0 to 4 the remainder runs 0, 1, 2, 0, 1, so all three source kinds come up
        // while i walks through the five presets.
        s.recent_sources = {
            {static_cast<SourceKind>(i % 3), "l", "t", static_cast<Transport>(i % 3)}};
        const auto back = parse_settings_json(serialize_settings(s));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
}

// ---- reading ------------------------------------------------------------------

struct ReadCase {
    // Shown by SCOPED_TRACE when a case fails, since all cases share one test.
    const char* name;
    std::string file;
    // Either the error's display text, or a check of the loaded settings.
    std::string error;
    // Cases with an error leave this out. A case without an error must supply it, because calling
    // an empty std::function throws.
    std::function<void(const Settings&)> check = {};
};

// Leaves out the username so that a case can add it or show the error without it. Expected columns
// depend on its length of 80 characters: after two blanks and a brace it ends at column 83, and
// the closing brace at 84 is where the missing field is reported.
const std::string kCameraKeys =
    R"("id": "cam-1", "name": "Door", "sanitized_url": "rtsp://d/s", "transport": "tcp")";

// Lines and columns count from 1. A bad value is reported where it starts, a repeated key at its
// second appearance, and a missing field at the closing brace. In the capital theme case the
// value's opening quote is character 32. At the end of the text the column is one past the last
// character.
std::vector<ReadCase> read_cases() {
    // A number must fit its type before it is clamped: 100 fits 16 bits and becomes 30, while
    // 70000 does not fit and fails the whole file.
    const std::string malformed = "settings file is malformed JSON: ";
    return {
        {"only braces", "{}", "", [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {"empty file", "", malformed + "EOF while parsing a value at line 1 column 1"},
        {"blanks only", " \n\t\r\n ", malformed + "EOF while parsing a value at line 3 column 2"},
        {"capital theme", R"({"saved_cameras": [], "theme": "Dark"})",
         malformed + "unknown variant `Dark`, expected one of `dark`, `light`, `system` at line 1 "
                     "column 32"},
        {"duration 0", R"({"probe_duration_secs": 0})", "",
         [](const Settings& s) { EXPECT_EQ(s.probe_duration_secs, 1); }},
        {"duration 100", R"({"probe_duration_secs": 100})", "",
         [](const Settings& s) { EXPECT_EQ(s.probe_duration_secs, 30); }},
        {"duration 70000", R"({"probe_duration_secs": 70000})",
         malformed + "invalid value: integer `70000`, expected u16 at line 1 column 25"},
        {"negative duration", R"({"probe_duration_secs": -1})",
         malformed + "invalid value: integer `-1`, expected u16 at line 1 column 25"},
        {"fractional timeout", R"({"connect_timeout_ms": 4000.5})",
         malformed + "invalid type: floating point `4000.5`, expected u32 at line 1 column 24"},
        {"null timeout", R"({"connect_timeout_ms": null})",
         malformed + "invalid type: null, expected u32 at line 1 column 24"},
        {"timeout 500", R"({"connect_timeout_ms": 500})", "",
         [](const Settings& s) { EXPECT_EQ(s.connect_timeout_ms, 1000u); }},
        {"timeout 60000", R"({"connect_timeout_ms": 60000})", "",
         [](const Settings& s) { EXPECT_EQ(s.connect_timeout_ms, 15000u); }},
        {"blank language", R"({"language_code": "   "})", "",
         [](const Settings& s) { EXPECT_EQ(s.language_code, "en"); }},
        {"schema 3", R"({"schema_version": 3, "theme": "light"})",
         "unsupported settings schema version 3"},
        {"schema 0 kept in memory", R"({"schema_version": 0, "theme": "light"})", "",
         [](const Settings& s) {
             // Old versions are accepted as they stand; it is the next save that raises the number
             // to 2.
             EXPECT_EQ(s.schema_version, 0u);
             EXPECT_EQ(s.theme, ThemePreference::Light);
         }},
        {"schema beyond u32", R"({"schema_version": 4294967296})",
         malformed + "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
        {"camera without vendor",
         "{\"saved_cameras\": [{" + kCameraKeys + ", \"username\": \"\"}]}", "",
         [](const Settings& s) {
             // A vendor that is missing and one that is null both load as unset.
             ASSERT_EQ(s.saved_cameras.size(), 1u);
             EXPECT_EQ(s.saved_cameras[0],
                       (SavedCamera{"cam-1", "Door", "rtsp://d/s", "", Transport::Tcp, {}}));
         }},
        {"camera without username", "{\"saved_cameras\": [\n  {" + kCameraKeys + "}\n]}",
         malformed + "missing field `username` at line 2 column 84"},
        {"camera as array", R"({"saved_cameras": [["c", "n", "rtsp://x/", "u", "udp", null]]})", "",
         [](const Settings& s) {
             // The six elements are taken in the order of the record's fields, and null stands for
             // no vendor.
             ASSERT_EQ(s.saved_cameras.size(), 1u);
             EXPECT_EQ(s.saved_cameras[0],
                       (SavedCamera{"c", "n", "rtsp://x/", "u", Transport::Udp, {}}));
         }},
        {"camera array too short", R"({"saved_cameras": [["c", "n", "rtsp://x/", "u", "udp"]]})",
         malformed + "invalid length 5, expected struct SavedCamera with 6 elements at line 1 "
                     "column 20"},
        {"camera array too long",
         R"({"saved_cameras": [["c", "n", "rtsp://x/", "u", "udp", null, 1]]})",
         malformed + "invalid length 7, expected struct SavedCamera with 6 elements at line 1 "
                     "column 20"},
        {"recent source as array", R"({"recent_sources": [["pcap-file", "a", "/a", "tcp"]]})", "",
         [](const Settings& s) {
             ASSERT_EQ(s.recent_sources.size(), 1u);
             EXPECT_EQ(s.recent_sources[0],
                       (RecentSource{SourceKind::PcapFile, "a", "/a", Transport::Tcp}));
         }},
        {"recent source array too short", R"({"recent_sources": [["pcap-file", "a", "/a"]]})",
         malformed + "invalid length 3, expected struct RecentSource with 4 elements at line 1 "
                     "column 21"},
        {"recent source without target",
         R"({"recent_sources": [{"kind": "live-url", "label": "a", "transport": "tcp"}]})",
         malformed + "missing field `target` at line 1 column 74"},
        {"settings as a short array", R"([1, "light"])", "",
         [](const Settings& s) {
             // Two elements fill the first two fields, and the probe duration shows that the rest
             // keep their defaults. A list longer than the ten fields is refused, as the next case
             // shows.
             EXPECT_EQ(s.schema_version, 1u);
             EXPECT_EQ(s.theme, ThemePreference::Light);
             EXPECT_EQ(s.probe_duration_secs, 4);
         }},
        {"settings array of eleven",
         R"([2, "dark", "en", "tcp", "ondrel", 4, 4000, "grid2x2", [], [], 0])",
         malformed + "invalid length 11, expected struct Settings with 10 elements at line 1 "
                     "column 1"},
        {"trailing text", "{} x", malformed + "trailing characters at line 1 column 4"},
        {"trailing blanks", "{}\r\n\t ", "", [](const Settings& s) { EXPECT_EQ(s, Settings{}); }},
        {"duplicate key", R"({"theme": "dark", "theme": "light"})",
         malformed + "duplicate field `theme` at line 1 column 19"},
        {"duplicate key in a camera",
         "{\"saved_cameras\": [{" + kCameraKeys + ", \"username\": \"\", \"name\": \"x\"}]}",
         malformed + "duplicate field `name` at line 1 column 119"},
        {"escaped key", R"({"th\u0065me": "light"})", "",
         [](const Settings& s) { EXPECT_EQ(s.theme, ThemePreference::Light); }},
        {"escaped key repeated", R"({"theme": "light", "th\u0065me": "dark"})",
         malformed + "duplicate field `theme` at line 1 column 20"},
        {"enum in object form", R"({"theme": {"light": null}, "wall_layout": {"grid4x4": null}})",
         "",
         [](const Settings& s) {
             // An enum may also be an object whose single key is the text and whose value is null.
             EXPECT_EQ(s.theme, ThemePreference::Light);
             EXPECT_EQ(s.wall_layout, WallLayout::Grid4x4);
         }},
        {"unknown keys at every level",
         "{\"future\": {\"deep\": [1, {\"x\": null}]}, \"saved_cameras\": [{" + kCameraKeys +
             ", \"username\": \"u\", \"password\": \"p\"}], \"recent_sources\": [{\"kind\": "
             "\"live-url\", \"label\": \"l\", \"target\": \"t\", \"transport\": \"udp\", "
             "\"pinned\": "
             "true}]}",
         "",
         [](const Settings& s) {
             // The unknown keys, a "password" among them, are skipped without spoiling the records
             // that hold them. The nesting cases below count the outer object as level one, so 127
             // brackets under a key reach level 128 and pass. The 128th bracket is one too many;
             // it follows ten characters and so is reported at column 138.
             EXPECT_EQ(s.saved_cameras.size(), 1u);
             EXPECT_EQ(s.recent_sources.size(), 1u);
         }},
        // Values that are read can never nest that deep (every member has a
        // flat type); a value under an unknown key may, up to the limit of 128
        // levels counted from the top.
        {"nesting 129 in a read value",
         R"({"saved_cameras": )" + std::string(129, '[') + std::string(129, ']') + "}",
         malformed + "invalid type: sequence, expected a string at line 1 column 21"},
        {"nesting 128 under an unknown key",
         R"({"later": )" + std::string(127, '[') + std::string(127, ']') + R"(, "theme": "light"})",
         "", [](const Settings& s) { EXPECT_EQ(s.theme, ThemePreference::Light); }},
        {"nesting 129 under an unknown key",
         R"({"later": )" + std::string(128, '[') + std::string(128, ']') + R"(, "theme": "light"})",
         malformed + "recursion limit exceeded at line 1 column 138"},
        {"nesting 1000000 under an unknown key",
         R"({"later": {"x": )" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}}",
         malformed + "recursion limit exceeded at line 1 column 143"},
        {"not an object", "true",
         malformed + "invalid type: boolean `true`, expected struct Settings at line 1 column 1"},
    };
}

TEST_F(TempDir, LoadsFilesByTheReadingRules) {
    const auto file = dir_ / "settings.json";
    for (const auto& c : read_cases()) {
        SCOPED_TRACE(c.name);
        put_file(file, c.file);
        // A new store for each case, so that bytes parked by one refused file cannot affect the
        // next.
        SettingsStore store(file);
        const auto loaded = store.load();
        if (c.error.empty()) {
            ASSERT_TRUE(loaded) << display_text(loaded.error());
            // An empty optional would mean that no file was found, which counts as success too, so
            // it has to be ruled out before the check.
            ASSERT_TRUE(loaded->has_value());
            c.check(**loaded);
        } else {
            ASSERT_FALSE(loaded);
            EXPECT_EQ(display_text(loaded.error()), c.error);
        }
    }
}

TEST_F(TempDir, LoadWithoutAFileGivesNothingAndUnreadableFilesAreReadErrors) {
    // A missing file is a normal first start and not an error, even when its folder is missing as
    // well.
    SettingsStore missing(dir_ / "none" / "settings.json");
    const auto nothing = missing.load();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->has_value());

    // A directory passes the check for existence, so the failure has to come from the reader, with
    // the system's own text and number.
    fs::create_directory(dir_ / "settings.json");
    SettingsStore directory(dir_ / "settings.json");
    const auto is_dir = directory.load();
    ASSERT_FALSE(is_dir);
    EXPECT_EQ(display_text(is_dir.error()),
              "could not read settings file: Is a directory (os error 21)");

    // Opening a pipe that has no writer normally blocks, so this test would hang if the reader
    // opened it in the ordinary way before looking at its type.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
    SettingsStore pipe(dir_ / "pipe.json");
    const auto is_pipe = pipe.load();
    ASSERT_FALSE(is_pipe);
    EXPECT_EQ(display_text(is_pipe.error()), "could not read settings file: not a regular file");

    // Byte 0xe9 announces a three-byte character in UTF-8, but a quote follows it. The text is
    // refused before the JSON reader sees it, hence a Read error and not MalformedJson.
    put_file(dir_ / "latin1.json", "{\"language_code\": \"caf\xe9\"}");
    SettingsStore latin1(dir_ / "latin1.json");
    const auto not_utf8 = latin1.load();
    ASSERT_FALSE(not_utf8);
    EXPECT_TRUE(std::holds_alternative<SettingsError::Read>(not_utf8.error().value));
}

// The text for a copy that could not be kept is checked further down, where a real path is at
// hand.
TEST(SettingsErrorText, EachVariantHasItsText) {
    const std::vector<std::pair<SettingsError, std::string>> cases = {
        {{SettingsError::Read{std::string(kNoConfigDirectory)}},
         "could not read settings file: OS configuration directory is unavailable"},
        {{SettingsError::MalformedJson{"trailing characters at line 1 column 4"}},
         "settings file is malformed JSON: trailing characters at line 1 column 4"},
        {{SettingsError::UnsupportedSchema{3}}, "unsupported settings schema version 3"},
        {{SettingsError::Write{"permission denied"}},
         "could not write settings file: permission denied"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(display_text(error), text);
}

// ---- saving ---------------------------------------------------------------------

TEST_F(TempDir, SavesAndLoadsBackWithoutPasswords) {
    // Neither "a" nor "b" exists yet, so the save has to make both.
    const auto file = dir_ / "a" / "b" / "settings.json";
    SettingsStore store(file);
    Settings s = full_settings();
    // The window keeps a camera's password in memory only; nothing of it reaches the record.
    const std::string password = "Sup3r-S3cret!";
    s.saved_cameras.push_back(
        {"cam-3", "Yard", "rtsp://10.0.0.9:554/live", "operator", Transport::Udp, std::nullopt});
    ASSERT_TRUE(store.save(s));

    EXPECT_EQ(mode_of(dir_ / "a"), 0755u);
    EXPECT_EQ(mode_of(dir_ / "a" / "b"), 0755u);
    // Narrower than the umask alone would give: an ordinary new file would get 0666 without 022,
    // which is 0644.
    EXPECT_EQ(mode_of(file), 0600u);
    const std::string text = read_file(file);
    EXPECT_EQ(text.find(password), std::string::npos);
    // No key of that name may appear either, which holds because none of the sample texts contains
    // the word.
    EXPECT_EQ(text.find("password"), std::string::npos);
    EXPECT_NE(text.find("\"vendor\": null"), std::string::npos);

    // A second store reads the file, so the result can come from the disk alone. The records are
    // equal because nothing in this one needed repair.
    const auto loaded = SettingsStore(file).load();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(**loaded, s);
}

TEST_F(TempDir, SaveSanitizesOnlyTheWrittenCopy) {
    const auto file = dir_ / "settings.json";
    // Starts from an older file with an unknown key, to show that a save raises the version to 2
    // and drops what the record cannot hold.
    put_file(file, R"({"schema_version": 1, "future_option": true, "theme": "light"})");
    SettingsStore store(file);
    auto loaded = store.load();
    ASSERT_TRUE(loaded && loaded->has_value());
    Settings s = **loaded;
    s.probe_duration_secs = 45;
    s.connect_timeout_ms = 20;
    s.language_code = " ";
    // Kept to show that the out-of-range values stay in the caller's record although the file gets
    // repaired ones.
    const Settings before = s;
    ASSERT_TRUE(store.save(s));
    EXPECT_EQ(s, before);

    // Parsed directly and not through load(), which would clamp the values itself and so hide a
    // save that did not.
    const auto back = parse_settings_json(read_file(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->schema_version, 2u);
    EXPECT_EQ(back->theme, ThemePreference::Light);
    EXPECT_EQ(back->probe_duration_secs, 30);
    EXPECT_EQ(back->connect_timeout_ms, 1000u);
    EXPECT_EQ(back->language_code, "en");
    EXPECT_EQ(read_file(file).find("future_option"), std::string::npos);
}

TEST_F(TempDir, TextsThatAreNotUtf8AreWrittenSoTheFileReadsBack) {
    const auto file = dir_ / "settings.json";
    Settings s;
    // On Linux a file name may be any bytes, so a recent file can have a name that is not UTF-8.
    // Written unchanged, it would make the next load refuse the whole settings file.
    add_recent_source(s, SourceKind::PcapFile, "caf\xe9.pcap", "/tmp/caf\xe9.pcap", Transport::Tcp);
    SettingsStore store(file);
    ASSERT_TRUE(store.save(s));
    const auto loaded = store.load();
    ASSERT_TRUE(loaded && loaded->has_value()) << display_text(loaded.error());
    // The single bad byte becomes one replacement character, so the loaded target no longer equals
    // the name on disk.
    EXPECT_EQ((*loaded)->recent_sources.at(0).target, "/tmp/caf\uFFFD.pcap");
}

TEST_F(TempDir, AFailedSaveLeavesThePreviousFileWhole) {
    const auto folder = dir_ / "ondrel";
    const auto file = folder / "settings.json";
    SettingsStore store(file);
    Settings s;
    s.theme = ThemePreference::Light;
    ASSERT_TRUE(store.save(s));
    // Taken before the theme changes, so a save that replaced the file in spite of its error would
    // show as a difference.
    const std::string previous = read_file(file);

    ::chmod(folder.c_str(), 0555);
    s.theme = ThemePreference::Dark;
    // The folder exists, so making it succeeds; what fails is the write itself, as no new file can
    // be created in a folder without write permission.
    const auto refused = store.save(s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_text(refused.error()), "could not write settings file: permission denied");
    EXPECT_EQ(read_file(file), previous);

    // A folder that cannot be made: something else holds its name.
    put_file(dir_ / "blocker", "x");
    // Here a plain file stands where a folder is needed, so the save stops before it writes
    // anything. The text carries the system's error number, unlike the one above.
    SettingsStore blocked(dir_ / "blocker" / "ondrel" / "settings.json");
    const auto not_made = blocked.save(s);
    ASSERT_FALSE(not_made);
    EXPECT_EQ(display_text(not_made.error()),
              "could not write settings file: Not a directory (os error 20)");
}

// ---- a damaged file is kept aside ---------------------------------------------------

TEST_F(TempDir, ADamagedFileIsCopiedAsideOnceBeforeTheNextSave) {
    const auto file = dir_ / "settings.json";
    const auto aside = dir_ / "settings.json.bad";
    // Good JSON with a single wrong value, the capital "Dark", so a save that ignored the failed
    // load would wipe out a camera that is still readable by hand.
    const std::string damaged =
        std::string(R"({"theme": "Dark", "saved_cameras": [)") +
        R"({"id": "cam-1", "name": "Door", "sanitized_url": "rtsp://d/s", )" +
        R"("username": "", "transport": "tcp"}]})";
    put_file(file, damaged);
    // An earlier copy is in the way on purpose: the newest damaged file replaces it.
    put_file(aside, "an older copy");

    SettingsStore store(file);
    const auto loaded = store.load();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(std::holds_alternative<SettingsError::MalformedJson>(loaded.error().value));
    EXPECT_EQ(read_file(file), damaged);  // loading never writes

    Settings s;
    ASSERT_TRUE(store.save(s));
    EXPECT_EQ(read_file(aside), damaged);
    // The earlier copy was made with the usual mode 0644, so this shows that the copy does not
    // take over the mode of the file it replaces.
    EXPECT_EQ(mode_of(aside), 0600u);
    EXPECT_EQ(read_file(file), serialize_settings(s));

    // Only once: later saves leave the copy alone.
    put_file(aside, "edited by the user");
    s.theme = ThemePreference::Light;
    ASSERT_TRUE(store.save(s));
    // The text put there by hand would be gone if the store still held the damaged bytes after its
    // first save.
    EXPECT_EQ(read_file(aside), "edited by the user");
}

TEST_F(TempDir, ANewerFileIsCopiedAsideAndAGoodOneIsNot) {
    const auto file = dir_ / "settings.json";
    const auto aside = dir_ / "settings.json.bad";
    // Valid JSON that an older program merely refuses to interpret; it is kept like a damaged file
    // because a save would replace it with version 2.
    const std::string newer = R"({"schema_version": 3, "theme": "light"})";
    put_file(file, newer);
    SettingsStore store(file);
    ASSERT_FALSE(store.load());
    ASSERT_TRUE(store.save(Settings{}));
    EXPECT_EQ(read_file(aside), newer);

    // The file now holds what the save above wrote. With the copy out of the way, a new store that
    // loads it without trouble must not make another.
    fs::remove(aside);
    SettingsStore fresh(file);
    ASSERT_TRUE(fresh.load());
    ASSERT_TRUE(fresh.save(Settings{}));
    EXPECT_FALSE(fs::exists(aside));
}

// Until the damaged file has its copy, the save refuses to replace it; once
// the obstacle is gone the same store saves again.
TEST_F(TempDir, WhenTheCopyCannotBeWrittenTheDamagedFileStays) {
    const auto file = dir_ / "settings.json";
    const auto aside = dir_ / "settings.json.bad";
    struct Case {
        const char* obstacle;
        // Puts the obstacle at the copy's path; it refers to the local variable above, so the
        // cases must not outlive this test.
        std::function<void()> place;
        std::string reason;
    };
    // A rename could replace a read-only file, as that takes write access to its folder and not to
    // the file. The last case shows that the save respects the file's own mode all the same.
    const std::vector<Case> cases = {
        {"a directory", [&] { fs::create_directory(aside); }, "is a directory"},
        {"a directory with files",
         [&] {
             fs::create_directory(aside);
             put_file(aside / "kept", "x");
         },
         "is a directory"},
        {"a read-only file",
         [&] {
             put_file(aside, "older");
             ::chmod(aside.c_str(), 0444);
         },
         "permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.obstacle);
        put_file(file, "{oops");
        c.place();
        SettingsStore store(file);
        ASSERT_FALSE(store.load());
        // Two attempts, because a store that forgot the damaged bytes after the first refusal
        // would overwrite the file on the second.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto saved = store.save(Settings{});
            ASSERT_FALSE(saved);
            EXPECT_EQ(display_text(saved.error()),
                      "could not keep a copy of the damaged settings at " + aside.string() + ": " +
                          c.reason);
            EXPECT_EQ(read_file(file), "{oops");
        }

        fs::remove_all(aside);
        // No new load in between: the store still holds the bytes from the first one, and this
        // save writes the copy and then the settings.
        ASSERT_TRUE(store.save(Settings{}));
        EXPECT_EQ(read_file(aside), "{oops");
        EXPECT_EQ(read_file(file), serialize_settings(Settings{}));
        // The next case makes its own obstacle under this name and needs it free.
        fs::remove(aside);
    }
}

// ---- location -------------------------------------------------------------------

class Environment {
  public:
    // Sets a variable for the length of a scope, or removes it when value is null; an empty string
    // is a different case and sets it to empty. The name is kept as a pointer, so it has to
    // outlive the object, as a literal does.
    Environment(const char* name, const char* value) : name_(name) {
        // Copied at once, since the text getenv points to may change with the next setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment() {
        // A variable that was not set before is removed again rather than left empty.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, when its own scope ends.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    struct Case {
        // Null stands for an unset variable, which is tried separately from an empty one; both
        // lead to the home directory.
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/xdg", "/home/u", "/xdg/vardle-software/ondrel/settings.json"},
        {"relative/xdg", "/home/u", "/home/u/.config/vardle-software/ondrel/settings.json"},
        {"", "/home/u", "/home/u/.config/vardle-software/ondrel/settings.json"},
        {nullptr, "/home/u", "/home/u/.config/vardle-software/ondrel/settings.json"},
    };
    for (const auto& c : cases) {
        // The guards need names: an unnamed temporary would restore its variable at the end of the
        // statement, before settings_path() runs.
        const Environment xdg("XDG_CONFIG_HOME", c.xdg);
        const Environment home("HOME", c.home);
        const auto path = settings_path();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(SettingsPath, FallsBackToTheUserDatabase) {
    // With both variables gone, the home directory comes from the system's entry for the user
    // running the test, so the test can check just the shape of the path and not its start.
    const Environment xdg("XDG_CONFIG_HOME", nullptr);
    const Environment home("HOME", nullptr);
    const auto path = settings_path();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    // From settings.json, three steps up pass "ondrel" and "vardle-software" and arrive at the
    // configuration folder.
    EXPECT_EQ(path->parent_path().parent_path().parent_path().filename(), ".config");
}

TEST_F(TempDir, TheUsersStoreLivesUnderATemporaryHome) {
    const Environment xdg("XDG_CONFIG_HOME", nullptr);
    // setenv takes a copy of the text, so passing a pointer into dir_ is fine.
    const Environment home("HOME", dir_.c_str());
    // Made without a path, so it works out the location itself on each call, and under this home
    // it finds no file at first.
    SettingsStore store;
    const auto nothing = store.load();
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->has_value());
    Settings s;
    s.wall_layout = WallLayout::Grid2x2;
    ASSERT_TRUE(store.save(s));
    const auto file = dir_ / ".config" / "vardle-software" / "ondrel" / "settings.json";
    // The save made the whole chain of folders, from .config down.
    EXPECT_EQ(read_file(file), serialize_settings(s));
    const auto loaded = store.load();
    ASSERT_TRUE(loaded && loaded->has_value());
    EXPECT_EQ((*loaded)->wall_layout, WallLayout::Grid2x2);
}

// ---- crash leftovers --------------------------------------------------------------

void make_old(const fs::path& path) {
    // Twice the age of one hour at which a save treats a temporary file as abandoned.
    const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(path, two_hours_ago);
}

// A save tidies the temporary files that crashed saves left in the program's
// own folder, but never touches a folder that a caller named.
TEST_F(TempDir, ASaveRemovesOldCrashLeftoversFromItsOwnFolderOnly) {
    const Environment xdg("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    const auto own = dir_ / "config" / "vardle-software" / "ondrel";
    const auto chosen = dir_ / "chosen";
    fs::create_directories(own);
    fs::create_directories(chosen);
    // Both folders get one old and one recent file, so age and place are tested apart: of the
    // four, just the old one in the program's own folder may go.
    for (const auto& folder : {own, chosen}) {
        put_file(folder / ".output-Ab3xY9.part", "crashed");
        make_old(folder / ".output-Ab3xY9.part");
        put_file(folder / ".output-Fresh1.part", "being written right now");
    }

    // Built without a path, so it saves to the user's location, which the guard has moved into the
    // test's folder.
    ASSERT_TRUE(SettingsStore().save(Settings{}));
    EXPECT_FALSE(fs::exists(own / ".output-Ab3xY9.part"));
    EXPECT_TRUE(fs::exists(own / ".output-Fresh1.part"));

    // The same save with a path given by the caller: even the old file stays, since it might
    // belong to someone else.
    ASSERT_TRUE(SettingsStore(chosen / "settings.json").save(Settings{}));
    EXPECT_TRUE(fs::exists(chosen / ".output-Ab3xY9.part"));
    EXPECT_TRUE(fs::exists(chosen / ".output-Fresh1.part"));
}

}  // namespace
}  // namespace ondrel::settings
