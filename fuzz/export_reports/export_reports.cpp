// Reads arbitrary text as a session and renders every text export of it,
// with the session as its own baseline too. Whatever the session holds, the
// exports are valid UTF-8, the JSON report reads back, and the go2rtc
// snippet keeps its three lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/export/ai_prompt.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/export/json_report.hpp"
#include "ondrel/export/markdown_report.hpp"
#include "ondrel/json/json.hpp"
#include "ondrel/model/json_form.hpp"
#include "ondrel/text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto session = ondrel::model::session_from_json(text);
    if (!session) return 0;

    const std::string prompt = ondrel::exports::build_ai_prompt(*session);
    const std::string markdown = ondrel::exports::render_markdown_report(*session, &*session);
    if (!ondrel::text::is_valid_utf8(prompt) || !ondrel::text::is_valid_utf8(markdown) ||
        !markdown.starts_with(prompt)) {
        std::abort();
    }
    const auto recipes = ondrel::exports::build_client_recipes(*session);
    if (recipes.size() != 5) std::abort();
    const std::string& go2rtc = recipes[4].command;
    if (std::count(go2rtc.begin(), go2rtc.end(), '\n') != 2) std::abort();

    const auto report = ondrel::exports::render_json_report(*session, nullptr);
    if (!report || !ondrel::text::is_valid_utf8(*report)) std::abort();
    const auto parsed = ondrel::json::parse_value(*report);
    if (!parsed) std::abort();
    const ondrel::json::Value* ai_prompt = parsed->find("aiPrompt");
    if (ai_prompt == nullptr || ai_prompt->as_string() == nullptr ||
        *ai_prompt->as_string() != prompt) {
        std::abort();
    }
    return 0;
}
