#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/search_field.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/select.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"
#include "xvfb.hpp"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Success
#undef None
#undef Bool
#undef Status

// The GL driver and D-Bus keep allocations until exit by design; leak checks
// stay on for the toolkit's own tests.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ondrel::ecomp::testing {
std::span<const CatalogEntry> window_labels_entries();
std::span<const CatalogTranslation> window_labels_translations();
}  // namespace ondrel::ecomp::testing

namespace ondrel::window {
namespace {

using namespace std::chrono_literals;

struct Pixel {
    int r, g, b;
};

Pixel pixel_at(const RgbaImage& img, int x, int y) {
    const auto* p = img.pixels.data() + (std::size_t(y) * img.width + std::size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

void expect_colour(const RgbaImage& img, int x, int y, gui::Color32 c, const char* what) {
    const Pixel p = pixel_at(img, x, y);
    EXPECT_NEAR(p.r, c.r, 2) << what;
    EXPECT_NEAR(p.g, c.g, 2) << what;
    EXPECT_NEAR(p.b, c.b, 2) << what;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::have_xvfb())
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server_ = std::make_unique<testing::Xvfb>();
        ASSERT_TRUE(server_->running());
        dir_ = std::filesystem::temp_directory_path() /
               ("ondrel-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    WindowOptions options(gui::Vec2 size) const {
        WindowOptions o;
        o.title = "Ondrel test";
        o.app_id = "org.example.ondrel";
        o.inner_size = size;
        o.min_inner_size = {200, 150};
        o.state_file = dir_ / "window-state.json";
        return o;
    }

    std::unique_ptr<testing::Xvfb> server_;
    std::filesystem::path dir_;
};

const gui::Color32 background = gui::Color32::from_hex(0x0E0F14);
const gui::Color32 accent = gui::Color32::from_hex(0x4F5DF0);
const gui::Color32 success = gui::Color32::from_hex(0x34D399);
const gui::Color32 card = gui::Color32::from_hex(0x1D202A);
const gui::Color32 text_colour = gui::Color32::from_hex(0xF4F5FA);

std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WindowTest, DrawsTheGalleryIntoARealWindow) {
    auto o = options({640, 400});
    o.capture_frames = true;
    auto opened = NativeWindow::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    static const std::vector<std::uint8_t> font =
        read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!font.empty())
        window.ctx().add_font("DejaVu Sans", gui::FontData{font, 0, false},
                              std::vector<gui::FontInsert>{
                                  {gui::FontFamily::Proportional, {}, gui::FontPriority::First}});

    std::string url = "rtsp://camera.local/stream";
    const gui::Id popup = gui::Id::from_text("gallery-menu");
    window.ctx().open_popup(popup);
    const auto build = [&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        const gui::Vec2 size = ui.ctx().input().screen_size();
        p.rect_filled(gui::Rect{{0, 0}, size}, {}, background);
        p.text({24, 16}, gui::Align2::left_top(),
               "Ondrel toolkit gallery \xE2\x80\x94 text, shapes, field, popup",
               gui::FontId{18.0F, gui::FontFamily::Proportional, {}}, text_colour);
        // Per-corner radii, an outside stroke.
        p.rect(gui::Rect{{40, 60}, {240, 160}}, gui::CornerRadius{28, 4, 4, 28}, accent,
               gui::Stroke{3.0F, gui::Color32::from_hex(0x94A3FF)}, gui::StrokeKind::Outside);
        // A card with its shadow.
        p.shadow(gui::Rect{{300, 60}, {600, 160}}, gui::CornerRadius::same(10),
                 gui::Shadow{{0, 10}, 30, 0, gui::Color32::from_rgba_premultiplied(0, 0, 0, 150)});
        p.rect(gui::Rect{{300, 60}, {600, 160}}, gui::CornerRadius::same(10), card,
               gui::Stroke{1.0F, gui::Color32::from_hex(0x2D313F)}, gui::StrokeKind::Inside);
        p.text({320, 80}, gui::Align2::left_top(), "Card with a shadow", gui::FontId{15.0F, {}, {}},
               text_colour);
        p.circle({560, 130}, 14.0F, success, {});
        // A text field and a popup under a button.
        ui.add_space(190.0F);
        ui.horizontal([&](gui::Ui& row) {
            row.add_space(40.0F);
            gui::TextEditOptions edit;
            edit.desired_width = 300.0F;
            edit.hint = "rtsp://";
            (void)row.text_edit_singleline(url, edit, gui::Id::from_text("url"));
            const auto anchor = row.button("Menu");
            row.popup_below(popup, anchor, 160.0F, [](gui::Ui& menu) {
                (void)menu.button("Copy summary");
                (void)menu.button("Open report");
                menu.label_styled("Elided: a very long menu label that does not fit",
                                  gui::FontId{13.0F, {}, {}}, text_colour, gui::TextWrap::Elide);
            });
        });
    };
    window.run_frame(build);
    window.run_frame(build);
    const RgbaImage img = window.last_frame();
    ASSERT_EQ(img.width, 640U);
    ASSERT_EQ(img.height, 400U);

    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / "gallery.png", img));

    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        colours.insert(std::uint32_t{img.pixels[i]} << 16U |
                       std::uint32_t{img.pixels[i + 1]} << 8U | img.pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 20U) << "the frame looks blank";
    expect_colour(img, 5, 395, background, "background");
    expect_colour(img, 140, 110, accent, "rounded rectangle");
    expect_colour(img, 560, 130, success, "circle");
    expect_colour(img, 450, 145, card, "card");
    // The rounded corner leaves the background in the rectangle's corner, the
    // square corner does not.
    expect_colour(img, 42, 62, background, "rounded corner");
    expect_colour(img, 238, 62, accent, "square corner");
    // The outside stroke lies beyond the fill.
    expect_colour(img, 140, 161, gui::Color32::from_hex(0x94A3FF), "outside stroke");
}

// One label per language, each drawn while its language is active (the
// atlas holds every language's glyphs from the start), stacked into one
// picture.
TEST_F(WindowTest, DrawsTheKitFontsInEveryLanguage) {
    constexpr float row_height = 34.0F;
    constexpr int languages = 10;
    auto o = options({520, static_cast<float>(languages) * row_height});
    o.capture_frames = true;
    auto opened = NativeWindow::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    gui::Context& ctx = window.ctx();
    ecomp::install_fonts(ctx);
    ecomp::add_font_catalog(ctx, {ecomp::testing::window_labels_entries(),
                                  ecomp::testing::window_labels_translations()});

    RgbaImage sheet;
    for (int i = 0; i < languages; ++i) {
        const auto language = static_cast<ecomp::LanguageId>(i);
        ecomp::set_language(ctx, language);
        const ecomp::CatalogRef labels{ecomp::testing::window_labels_entries(),
                                       ecomp::testing::window_labels_translations(), language};
        const float top = static_cast<float>(i) * row_height;
        const auto build = [&](gui::Ui& ui) {
            gui::Painter p = ui.painter();
            p.rect_filled(gui::Rect{{0, 0}, ui.ctx().input().screen_size()}, {}, background);
            const gui::Rect row{{0, top}, {520, top + row_height}};
            p.text({16, top + row_height / 2}, gui::Align2::left_center(),
                   std::string(*ecomp::language_code(language)),
                   gui::FontId{12.5F, gui::FontFamily::Monospace, {}}, text_colour);
            const std::string label = std::string(labels.lookup("window.close")) + " \xC2\xB7 " +
                                      std::string(labels.lookup("window.restore"));
            const gui::Rect drawn =
                p.text({90, top + row_height / 2}, gui::Align2::left_center(), label,
                       gui::FontId{18.0F, gui::FontFamily::Proportional, {}}, text_colour);
            ecomp::paint_play_triangle(p, drawn.max.x, row, 18.0F, accent);
            p.text({360, top + row_height / 2}, gui::Align2::left_center(),
                   std::string(labels.lookup("window.minimize")), ecomp::heading_font_id(ui, 15.5F),
                   success);
        };
        window.run_frame(build);
        window.run_frame(build);
        const RgbaImage img = window.last_frame();
        ASSERT_EQ(img.height, static_cast<std::uint32_t>(languages * row_height));
        if (sheet.pixels.empty()) sheet = img;
        const std::size_t stride = std::size_t{img.width} * 4;
        const auto first = static_cast<std::size_t>(top) * stride;
        const auto count = static_cast<std::size_t>(row_height) * stride;
        std::copy_n(img.pixels.begin() + static_cast<std::ptrdiff_t>(first), count,
                    sheet.pixels.begin() + static_cast<std::ptrdiff_t>(first));
        // Ink in the label's area: the label was drawn.
        int ink = 0;
        for (int y = static_cast<int>(top); y < static_cast<int>(top + row_height); ++y) {
            for (int x = 90; x < 350; ++x) {
                if (pixel_at(img, x, y).r > 128) ++ink;
            }
        }
        EXPECT_GT(ink, 40) << "language " << i;
    }
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / "kit_fonts_languages.png", sheet));

    // The inked height of the first word of the label: English "Close" (a
    // capital and ascenders, no descender) against Chinese "关闭". Ideographs
    // at the Latin em stand a little taller than capitals; drawn a sixth
    // small, they were no taller.
    const auto ink_height = [&](int row, int x_end) {
        const int top = static_cast<int>(static_cast<float>(row) * row_height);
        int first = -1;
        int last = -1;
        for (int y = top; y < top + static_cast<int>(row_height); ++y) {
            for (int x = 90; x < x_end; ++x) {
                if (pixel_at(sheet, x, y).r <= 128) continue;
                if (first < 0) first = y;
                last = y;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    const int latin = ink_height(0, 130);
    const int cjk = ink_height(1, 125);
    std::printf("kit fonts at 18 px: Latin cap height %d px, CJK ideograph height %d px\n", latin,
                cjk);
    EXPECT_GE(cjk, latin);
    EXPECT_LE(cjk, latin + 5);
}

// The kit's text fields, search field and select in every state, dark and
// light, for checking by eye (build/ci/screenshots/kit_fields_*.png).
TEST_F(WindowTest, DrawsTheKitFieldsGallery) {
    using ecomp::FieldValidation;
    using Kind = FieldValidation::Kind;
    const std::vector<ecomp::SelectOption> vendors = {
        {"/Streaming/Channels/101", "Hikvision", ecomp::ICON_NONE, true},
        {"/cam/realmonitor", "Dahua", ecomp::ICON_NONE, true},
        {"/unicast/c1/s0/live", "Uniview", ecomp::ICON_NONE, false},
        {std::nullopt, "Generic", ecomp::ICON_NONE, true},
    };
    for (const bool dark : {true, false}) {
        auto o = options({760, 520});
        o.capture_frames = true;
        auto opened = NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        auto& window = **opened;
        ecomp::install_fonts(window.ctx());
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        std::string empty;
        std::string url = "rtsp://192.168.1.100:554/stream";
        std::string secret = "s3cret";
        std::string revealed = "s3cret";
        std::string user = "admin";
        std::string search_empty;
        std::string search_text = "rtcp";
        std::string select_search;
        std::optional<std::size_t> chosen = 1;
        std::optional<std::size_t> open_choice = 0;
        const auto build = [&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            gui::Painter p = ui.painter();
            p.rect_filled(gui::Rect{{0, 0}, ui.ctx().input().screen_size()}, {}, tokens.background);
            const gui::FontId caption{11.0F, gui::FontFamily::Proportional, {}};
            auto at = [&](gui::Vec2 pos, float width, const char* what,
                          const std::function<void(gui::Ui&)>& body) {
                p.text({pos.x, pos.y}, gui::Align2::left_top(), what, caption, tokens.text_muted);
                gui::UiBuilder b;
                b.id_salt = gui::Id::from_text(what);
                b.max_rect = gui::Rect{{pos.x, pos.y + 15.0F}, {pos.x + width, pos.y + 90.0F}};
                ui.child(std::move(b), body);
            };
            auto field = [&](std::string& text, const char* id, bool masked) {
                ecomp::SecretFieldOptions f;
                f.id = gui::Id::from_text(id);
                f.text = &text;
                f.placeholder = "rtsp://user:pass@192.168.1.100:554/stream";
                f.show_label = "Show secret";
                f.hide_label = "Hide secret";
                f.masked = masked;
                f.width = 230.0F;
                return f;
            };
            at({20, 12}, 240, "placeholder", [&](gui::Ui& c) {
                auto f = field(empty, "a", false);
                f.leading_icon = 169;
                (void)ecomp::secret_field(c, f);
            });
            at({20, 62}, 240, "focused", [&](gui::Ui& c) {
                auto f = field(url, "b", false);
                f.leading_icon = 169;
                c.ctx().request_focus(c.id().with(f.id).with("text"));
                (void)ecomp::secret_field(c, f);
            });
            at({20, 112}, 240, "masked",
               [&](gui::Ui& c) { (void)ecomp::secret_field(c, field(secret, "c", true)); });
            at({20, 162}, 240, "revealed", [&](gui::Ui& c) {
                auto f = field(revealed, "d", true);
                c.ctx().insert_temp<bool>(c.id().with(f.id).with("reveal-secret"), true);
                (void)ecomp::secret_field(c, f);
            });
            at({20, 212}, 240, "success", [&](gui::Ui& c) {
                auto f = field(user, "e", false);
                f.validation = {Kind::Success, {}};
                (void)ecomp::secret_field(c, f);
            });
            at({20, 262}, 240, "warning", [&](gui::Ui& c) {
                auto f = field(secret, "f", true);
                f.validation = {Kind::Warning, "Weak password"};
                (void)ecomp::secret_field(c, f);
            });
            at({20, 330}, 240, "error", [&](gui::Ui& c) {
                auto f = field(url, "g", false);
                f.validation = {Kind::Error, "Host unreachable"};
                (void)ecomp::secret_field(c, f);
            });
            at({20, 398}, 240, "disabled", [&](gui::Ui& c) {
                c.disable();
                (void)ecomp::secret_field(c, field(user, "h", false));
            });
            auto search = [&](std::string& text, const char* id) {
                ecomp::SearchFieldOptions s;
                s.id = gui::Id::from_text(id);
                s.text = &text;
                s.placeholder = "Search packets";
                s.clear_label = "Clear search";
                s.shortcut_hint = "Ctrl+F";
                s.width = 220.0F;
                return s;
            };
            at({280, 12}, 240, "search: hint chip",
               [&](gui::Ui& c) { (void)ecomp::search_field(c, search(search_empty, "s1")); });
            at({280, 62}, 240, "search: text and clear",
               [&](gui::Ui& c) { (void)ecomp::search_field(c, search(search_text, "s2")); });
            at({280, 112}, 240, "search: focused", [&](gui::Ui& c) {
                auto s = search(search_empty, "s3");
                c.ctx().request_focus(c.id().with(s.id).with("input"));
                (void)ecomp::search_field(c, s);
            });
            at({540, 12}, 200, "select: closed", [&](gui::Ui& c) {
                ecomp::SelectOptions so;
                so.id = gui::Id::from_text("vendor-a");
                so.icon = 129;
                (void)ecomp::select(c, so, vendors, chosen);
            });
            at({540, 62}, 200, "select: open", [&](gui::Ui& c) {
                ecomp::SelectOptions so;
                so.id = gui::Id::from_text("vendor-b");
                so.icon = 129;
                so.search = &select_search;
                so.search_placeholder = "Filter vendors";
                c.ctx().open_popup(c.id().with(so.id).with("popup"));
                (void)ecomp::select(c, so, vendors, open_choice);
            });
        };
        for (int i = 0; i < 12; ++i) window.run_frame(build);
        const RgbaImage img = window.last_frame();
        const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
        std::filesystem::create_directories(out_dir);
        ASSERT_TRUE(
            write_png(out_dir / (dark ? "kit_fields_dark.png" : "kit_fields_light.png"), img));
        expect_colour(img, 5, 515, tokens.background, "background");
    }
}

// The colour the X server shows at a point of the screen, as a person would
// see it: whatever window is on top there.
std::optional<Pixel> screen_pixel(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    std::optional<Pixel> found;
    if (XImage* image =
            XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap)) {
        const unsigned long p = XGetPixel(image, 0, 0);
        found = Pixel{static_cast<int>((p >> 16U) & 0xFFU), static_cast<int>((p >> 8U) & 0xFFU),
                      static_cast<int>(p & 0xFFU)};
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return found;
}

TEST_F(WindowTest, TheWindowShowsItsBackgroundBeforeTheFirstFrame) {
    WindowOptions o = options({320, 200});
    o.background = gui::Color32::from_hex(0x2A6F4D);
    auto opened = NativeWindow::open(o);
    ASSERT_TRUE(opened) << opened.error();
    // No frame has run: what shows is what opening the window painted. The
    // window is centred on the 1024 × 768 screen.
    std::optional<Pixel> seen;
    for (int tries = 0; tries < 100; ++tries) {
        seen = screen_pixel(512, 384);
        if (seen && seen->r == 0x2A && seen->g == 0x6F && seen->b == 0x4D) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->r, 0x2A);
    EXPECT_EQ(seen->g, 0x6F);
    EXPECT_EQ(seen->b, 0x4D);
}

TEST_F(WindowTest, ADelayedRepaintWakesTheSleepingLoop) {
    auto opened = NativeWindow::open(options({320, 200}));
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    int frames = 0;
    const auto build = [&](gui::Ui& ui) {
        ++frames;
        ui.label("tick");
    };
    ASSERT_TRUE(window.step(build, 0ms));
    while (window.step(build, 0ms)) {
    }
    const int settled = frames;
    // Nothing pending: the loop sleeps through the whole wait.
    EXPECT_FALSE(window.step(build, 50ms));
    EXPECT_EQ(frames, settled);

    const auto t0 = std::chrono::steady_clock::now();
    window.ctx().request_repaint_after(150ms);
    EXPECT_TRUE(window.step(build, 10s));
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, 140ms);
    EXPECT_LT(waited, 8s);
    EXPECT_EQ(frames, settled + 1);

    // A request from another thread cuts a long sleep short.
    auto scheduler = window.ctx().repaint_scheduler();
    std::thread worker([scheduler] {
        std::this_thread::sleep_for(100ms);
        scheduler->request_repaint();
    });
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_TRUE(window.step(build, 20s));
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 15s);
    worker.join();
    EXPECT_EQ(frames, settled + 2);
}

TEST_F(WindowTest, GeometryAndPersistedMemorySurviveARestart) {
    const gui::Id key = gui::Id::from_text("ecomp.language.selection");
    {
        auto opened = NativeWindow::open(options({500, 300}));
        ASSERT_TRUE(opened) << opened.error();
        auto& window = **opened;
        EXPECT_FALSE(window.state_error());
        window.run_frame([&](gui::Ui& ui) {
            ui.ctx().write_memory(
                [&](gui::Memory& m) { m.insert_persisted<std::string>(key, "ja"); });
        });
        ASSERT_TRUE(window.save_state_now());
    }
    auto o = options({900, 700});
    auto opened = NativeWindow::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    EXPECT_FALSE(window.state_error());
    EXPECT_EQ(window.inner_size(), (gui::Vec2{500, 300}));
    EXPECT_EQ(window.ctx().read_memory(
                  [&](const gui::Memory& m) { return m.get_persisted<std::string>(key); }),
              "ja");
}

TEST_F(WindowTest, ABrokenStateFileStartsClean) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "window-state.json") << "{not json";
    auto opened = NativeWindow::open(options({400, 300}));
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE((*opened)->state_error());
    EXPECT_NE((*opened)->state_error()->find("window-state.json"), std::string::npos);
    EXPECT_EQ((*opened)->inner_size(), (gui::Vec2{400, 300}));
}

TEST_F(WindowTest, TheBorderlessWindowAnswersItsHitTest) {
    auto opened = NativeWindow::open(options({400, 300}));
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    EXPECT_TRUE(window.hit_test_installed());
    // Under X11 the title bar's presses go to the toolkit, which starts the
    // move itself; only the edges stay in the hit test.
    ASSERT_TRUE(window.drags_through_toolkit());
    window.run_frame([](gui::Ui& ui) {
        ui.ctx().add_window_drag_area(gui::Rect{{0, 0}, {400, 32}});
    });
    EXPECT_EQ(window.hit_test_at({200, 16}), HitResult::Normal);
    EXPECT_EQ(window.hit_test_at({200, 150}), HitResult::Normal);
    EXPECT_EQ(window.hit_test_at({399, 150}), HitResult::ResizeRight);
    EXPECT_EQ(window.hit_test_at({1, 1}), HitResult::ResizeTopLeft);
}

}  // namespace
}  // namespace ondrel::window
