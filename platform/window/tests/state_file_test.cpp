#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ondrel/window/hit_test.hpp"
#include "ondrel/window/state_file.hpp"

namespace ondrel::window {
namespace {

EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        const auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(StateFile, LivesInThePerUserDataDirectory) {
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/Ondrel/window-state.json"},
        {{{"XDG_DATA_HOME", "relative/dir"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/Ondrel/window-state.json"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/Ondrel/window-state.json"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = state_file_path("Ondrel", env_of(c.env));
        if (c.path) {
            ASSERT_TRUE(path) << *c.path;
            EXPECT_EQ(path->string(), *c.path);
        } else {
            EXPECT_FALSE(path);
        }
    }
}

TEST(StateFile, RoundTripsThroughTheDiskReadableByTheUserOnly) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("ondrel-state-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto path = dir / "Ondrel" / "window-state.json";
    const auto missing = load_state(path);
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, SavedState{});

    SavedState state;
    state.geometry = WindowGeometry{-20, 40, 1380, 860, true};
    state.memory = R"([{"id":5,"type":"text","value":"de"}])";
    ASSERT_TRUE(save_state(path, state));
    const auto loaded = load_state(path);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, state);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    // Saving again replaces the file and leaves no temporary file behind.
    state.geometry->maximized = false;
    ASSERT_TRUE(save_state(path, state));
    EXPECT_EQ(*load_state(path), state);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(dir);
}

TEST(StateFile, BadContentsAreAnErrorNotACrash) {
    const char* bad[] = {
        "",
        "[]",
        "{\"window\":{\"x\":1,\"y\":2,\"width\":0,\"height\":5,\"maximized\":false}}",
        "{\"window\":{\"x\":1,\"y\":2,\"width\":10,\"height\":5}}",
        "{\"window\":{\"x\":1e99,\"y\":2,\"width\":10,\"height\":5,\"maximized\":false}}",
        "{\"memory\":[1,2]}",
    };
    for (const char* text : bad) EXPECT_FALSE(decode_state(text)) << text;
    EXPECT_TRUE(decode_state("{}"));
}

TEST(HitTest, EdgesResizeDragAreasMoveTheRestIsTheApplications) {
    const gui::Rect title{{0, 0}, {800, 40}};
    const gui::Rect areas[] = {title};
    const HitRegions normal{true, false, areas};
    const HitRegions maximized{true, true, areas};
    struct Case {
        gui::Vec2 p;
        HitResult normal;
        HitResult maximized;
    };
    const gui::Vec2 size{800, 600};
    const Case cases[] = {
        {{2, 2}, HitResult::ResizeTopLeft, HitResult::Draggable},
        {{10, 2},
         HitResult::ResizeTopLeft,
         HitResult::Draggable},  // corners reach 12 points, edges 7
        {{12, 12}, HitResult::ResizeTopLeft, HitResult::Draggable},
        {{7, 300}, HitResult::ResizeLeft, HitResult::Normal},
        {{8, 300}, HitResult::Normal, HitResult::Normal},
        {{400, 2}, HitResult::ResizeTop, HitResult::Draggable},
        {{798, 300}, HitResult::ResizeRight, HitResult::Normal},
        {{798, 598}, HitResult::ResizeBottomRight, HitResult::Normal},
        {{400, 599}, HitResult::ResizeBottom, HitResult::Normal},
        {{1, 590}, HitResult::ResizeBottomLeft, HitResult::Normal},
        {{1, 300}, HitResult::ResizeLeft, HitResult::Normal},
        {{796, 2}, HitResult::ResizeTopRight, HitResult::Draggable},
        {{400, 20}, HitResult::Draggable, HitResult::Draggable},
        {{400, 300}, HitResult::Normal, HitResult::Normal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hit_test(c.p, size, normal), c.normal) << c.p.x << "," << c.p.y;
        EXPECT_EQ(hit_test(c.p, size, maximized), c.maximized) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(hit_test({2, 2}, size, HitRegions{false, false, {}}), HitResult::Normal);
}

}  // namespace
}  // namespace ondrel::window
