/*
 * Checks a store that keeps values under an id and a C++ type, with temporary and persisted
 * entries held apart. One test carries persisted entries from one harness to a second, through the
 * text that save_persisted returns and load_persisted reads; another feeds that reader malformed
 * texts. The last covers the ids used as keys: the same salts give the same id, other salts
 * another.
 */
#include <string>

#include <gtest/gtest.h>

#include "ondrel/gui/memory.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

struct SplitSize {
    float value = 0.0F;
};

TEST(Memory, ReadsOnlyWithTheTypeItWasStoredAs) {
    Memory m;
    const Id id = Id::from_text("split").with("size");
    m.insert_temp<float>(id, 120.0F);
    EXPECT_EQ(m.get_temp<float>(id), 120.0F);
    EXPECT_FALSE(m.get_temp<double>(id));
    EXPECT_FALSE(m.get_temp<SplitSize>(id));
    EXPECT_FALSE(m.get_temp<float>(Id::from_text("split").with("other")));

    // The same id holds one value per type.
    m.insert_temp<SplitSize>(id, {7.0F});
    EXPECT_EQ(m.get_temp<float>(id), 120.0F);
    EXPECT_EQ(m.get_temp<SplitSize>(id)->value, 7.0F);
    // Removal goes by id and type as well: the SplitSize under the same id stays.
    EXPECT_TRUE(m.remove_temp<float>(id));
    EXPECT_FALSE(m.get_temp<float>(id));
    EXPECT_TRUE(m.get_temp<SplitSize>(id));
}

TEST(Memory, UpdateStartsFromTheFallbackAndKeepsTheChange) {
    Memory m;
    const Id id = Id::from_text("menu");
    // No entry exists yet, so the callback gets the fallback 41 and makes it 42. The second call
    // finds that 42, ignores its own fallback 0 and ends at 43.
    const int first = m.update_temp<int>(
        id, [](int& v) { return ++v; }, 41);
    const int second = m.update_temp<int>(
        id, [](int& v) { return ++v; }, 0);
    EXPECT_EQ(first, 42);
    EXPECT_EQ(second, 43);
}

TEST(Memory, TemporaryAndPersistedEntriesAreSeparate) {
    Memory m;
    const Id id = Id::from_text("language");
    m.insert_persisted<std::string>(id, "de");
    EXPECT_FALSE(m.get_temp<std::string>(id));
    EXPECT_EQ(m.get_persisted<std::string>(id), "de");
    EXPECT_FALSE(m.get_persisted<std::int64_t>(id));
}

TEST(Memory, PersistedEntriesSurviveAHarnessRestart) {
    const Id a = Id::from_text("ecomp.language.selection");
    const Id b = Id::from_text("window").with("count");
    std::string saved;
    {
        testing::Harness h;
        h.frame([&](Ui& ui) {
            ui.ctx().write_memory([&](Memory& m) {
                m.insert_persisted<std::string>(a, "zh-CN \"quoted\"");
                m.insert_persisted<std::int64_t>(b, -5);
                // 2^64 - 1 is beyond int64 and not exact in a double, so it survives only if the
                // text is read back as an unsigned integer.
                m.insert_persisted<std::uint64_t>(b, 18446744073709551615ULL);
                m.insert_persisted<double>(b, 0.25);
                m.insert_persisted<bool>(a, true);
                m.insert_temp<int>(a, 3);  // never saved
            });
        });
        saved = h.ctx.read_memory([](const Memory& m) { return m.save_persisted(); });
    }
    testing::Harness restarted;
    ASSERT_TRUE(restarted.ctx.write_memory([&](Memory& m) { return m.load_persisted(saved); }));
    restarted.ctx.read_memory([&](const Memory& m) {
        EXPECT_EQ(m.get_persisted<std::string>(a), "zh-CN \"quoted\"");
        EXPECT_EQ(m.get_persisted<std::int64_t>(b), -5);
        EXPECT_EQ(m.get_persisted<std::uint64_t>(b), 18446744073709551615ULL);
        EXPECT_EQ(m.get_persisted<double>(b), 0.25);
        EXPECT_EQ(m.get_persisted<bool>(a), true);
        EXPECT_FALSE(m.get_temp<int>(a));
        // Saving what was just loaded gives the same text, so the order of entries and the
        // spelling of numbers are stable across a round trip.
        EXPECT_EQ(m.save_persisted(), saved);
    });
}

// The texts fail at different depths: an object where an array belongs, an entry without a value,
// a value of the wrong kind, a negative id, an unknown type name, a negative u64. A failed load
// must leave earlier entries in place.
TEST(Memory, BadSavedTextIsAnErrorAndKeepsWhatWasThere) {
    const char* bad[] = {
        "",
        "{}",
        "[{\"id\":1,\"type\":\"bool\"}]",
        "[{\"id\":1,\"type\":\"i64\",\"value\":\"x\"}]",
        "[{\"id\":-1,\"type\":\"bool\",\"value\":true}]",
        "[{\"id\":1,\"type\":\"colour\",\"value\":1}]",
        "[{\"id\":1,\"type\":\"u64\",\"value\":-3}]",
    };
    for (const char* text : bad) {
        Memory m;
        m.insert_persisted<bool>(Id::from_text("kept"), true);
        EXPECT_FALSE(m.load_persisted(text)) << text;
        EXPECT_EQ(m.get_persisted<bool>(Id::from_text("kept")), true) << text;
    }
}

TEST(Ids, SaltsSeparateAndRepeat) {
    const Id table = Id::from_text("rtp-table");
    EXPECT_EQ(table.with("col-widths"), Id::from_text("rtp-table").with("col-widths"));
    EXPECT_NE(table.with("col-widths"), table.with("auto-follow"));
    EXPECT_NE(table.with(std::uint64_t{1}), table.with(std::uint64_t{2}));
    // The last salt is the same on both sides; the parents alone keep the ids apart.
    EXPECT_NE(table.with("hdr").with(std::uint64_t{0}),
              table.with("col-resize").with(std::uint64_t{0}));
    EXPECT_FALSE(Id::from_text("").is_none());
}

}  // namespace
}  // namespace ondrel::gui
