/*
 * Extracts the values at several member paths from a JSON text in one pass, without building the
 * whole document. The picker walks down the objects carrying the indexes of the paths that still
 * match, and skips members that no path wants. Results line up with the input paths, and a path
 * that is not met stays empty. The reader must reach the end of the text cleanly, or the error is
 * returned instead.
 */
#include "ondrel/json/pick.hpp"

namespace ondrel::json {
namespace {

struct Picker {
    Reader& reader;
    std::span<const MemberPath> paths;
    std::vector<std::optional<Value>>& found;

    // Reads the value that the candidate paths have reached at `level`.
    bool pick(const std::vector<std::size_t>& candidates, std::size_t level) {
        std::vector<std::size_t> deeper;
        std::optional<std::size_t> target;
        for (const std::size_t i : candidates) {
            // A new occurrence of this member replaces whatever the last one held.
            found[i].reset();
            if (paths[i].size() == level) {
                target = i;
            } else {
                deeper.push_back(i);
            }
        }
        const auto type = reader.peek();
        if (target && type && *type != ValueType::Array && *type != ValueType::Object) {
            Value value;
            if (!read_value(reader, value)) return false;
            // The same path may be listed more than once, so the value is copied to each slot that
            // ends here.
            for (const std::size_t i : candidates) {
                if (paths[i].size() == level) found[i] = value;
            }
            return true;
        }
        // A container is recorded only by its kind, as an empty array or object; its contents are
        // not kept. For {"a":{"b":1}} and paths [a] and [a, b] the results are {} and 1.
        if (target && type) {
            for (const std::size_t i : candidates) {
                if (paths[i].size() == level) {
                    found[i] =
                        *type == ValueType::Array ? Value(Value::Array{}) : Value(Value::Object{});
                }
            }
        }
        // Also taken when peek found no type: skip_value then reports the syntax error or end of
        // input.
        if (deeper.empty() || type != ValueType::Object) {
            return reader.skip_value(SkipDepth::Limited);
        }
        if (!reader.begin_object()) return false;
        std::vector<std::size_t> next;
        for (;;) {
            std::string_view key;
            bool more = false;
            if (!reader.next_member(key, more)) return false;
            if (!more) return true;
            next.clear();
            // The key is compared with all paths before anything else is read, because reading the
            // value may overwrite the buffer behind it.
            for (const std::size_t i : deeper) {
                if (paths[i][level] == key) next.push_back(i);
            }
            if (next.empty() ? !reader.skip_value(SkipDepth::Limited) : !pick(next, level + 1)) {
                return false;
            }
        }
    }
};

}  // namespace

Result<std::vector<std::optional<Value>>> pick_members(std::string_view text,
                                                       std::span<const MemberPath> paths,
                                                       ReadOptions options) {
    Reader reader(text, options);
    std::vector<std::optional<Value>> found(paths.size());
    std::vector<std::size_t> all(paths.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    Picker picker{reader, paths, found};
    // An empty path names the whole document; it is kept like any other.
    if (!reader.peek()) {
        // Called for its error alone, which is end of input or "expected value" depending on what
        // stands there.
        static_cast<void>(reader.fail_wrong_type("a value"));
        return tl::unexpected(reader.take_error());
    }
    if (!picker.pick(all, 0) || !reader.finish()) return tl::unexpected(reader.take_error());
    return found;
}

}  // namespace ondrel::json
