/*
 * Extends the prompt text into a full Markdown report by adding an optional baseline comparison
 * and a list of runnable client commands. The added part is built in its own string, repaired to
 * valid UTF-8 and only then joined to the prompt.
 */
#include "ondrel/export/markdown_report.hpp"

#include <iterator>

#include <fmt/format.h>

#include <ondrel/diagnosis/baseline_comparison.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/client_recipes.hpp>

#include "valid_utf8.hpp"

namespace ondrel::exports {

std::string render_markdown_report(const model::StreamSession& session,
                                   const model::StreamSession* baseline) {
    std::string out = build_ai_prompt(session);
    std::string rest;
    auto append = std::back_inserter(rest);

    if (baseline != nullptr) {
        // The baseline is the first argument, so the columns below read from baseline to active
        // session.
        const diagnosis::BaselineComparison comparison =
            diagnosis::compare_with_baseline(*baseline, session);
        // The blank line put before the heading separates it from the prompt's last line.
        rest += "\n## A/B Comparison vs Baseline A\n";
        fmt::format_to(append, "- **Summary**: {}\n\n", comparison.summary);
        rest += "| Category | Metric | Baseline A | Active B | Delta |\n";
        rest += "| --- | --- | --- | --- | --- |\n";
        for (const diagnosis::ComparisonRow& row : comparison.rows) {
            fmt::format_to(append, "| {} | {} | {} | {} | {} |\n", row.category, row.metric,
                           row.baseline, row.active, diagnosis::display_text(row.status));
        }
    }

    rest += "\n## Ready-to-Run Verification Recipes\n";
    // With no recipes, the heading above stands alone.
    for (const ClientRecipe& recipe : build_client_recipes(session)) {
        fmt::format_to(append, "\n### {} \u2014 {}\n{}\n```bash\n{}\n```\n", recipe.tool,
                       recipe.title, recipe.description, recipe.command);
    }

    // The prompt is valid already; only the rest can carry session texts
    // that are not.
    make_valid_utf8(rest);
    out += rest;
    return out;
}

}  // namespace ondrel::exports
