/*
 * Keeps a PDF's numbered objects and trailer, and serializes them with a cross-reference stream.
 * Objects enter through add, or through reserve followed by store when a number is needed before
 * its content exists. The finishing passes work on the same object map and trailer: pruning walks
 * references from the trailer, renumbering closes the gaps that leaves, and compression replaces
 * stream data. Saving changes nothing in the document; it records each object's byte offset as it
 * writes and builds the cross-reference rows from those offsets.
 */
#include "ondrel/pdf/document.hpp"

#include <optional>
#include <set>
#include <span>
#include <string_view>

#include <fmt/format.h>
#include <zlib.h>

namespace ondrel::pdf {
namespace {

// Passes both the reference and the Object holding it, so the callback can edit the number or
// replace the holder outright. After replacing the holder it must not touch the reference, which
// lived inside it.
template <typename F>
void for_each_reference(Object& object, const F& f) {
    if (auto* reference = object.get<Reference>()) {
        f(object, *reference);
    } else if (auto* array = object.get<Array>()) {
        for (auto& item : *array) for_each_reference(item, f);
    } else if (auto* dictionary = object.get<Dictionary>()) {
        for (auto& [key, value] : dictionary->entries()) for_each_reference(value, f);
    } else if (auto* stream = object.get<Stream>()) {
        for (auto& [key, value] : stream->dictionary.entries()) for_each_reference(value, f);
    }
}

// Appends numbers with repeats and does not follow them; prune_unreachable does the following and
// drops the repeats.
void collect_references(const Object& object, std::vector<std::uint32_t>& out) {
    if (const auto* reference = object.get<Reference>()) {
        out.push_back(reference->number);
    } else if (const auto* array = object.get<Array>()) {
        for (const auto& item : *array) collect_references(item, out);
    } else if (const auto* dictionary = object.get<Dictionary>()) {
        for (const auto& [key, value] : dictionary->entries()) collect_references(value, out);
    } else if (const auto* stream = object.get<Stream>()) {
        for (const auto& [key, value] : stream->dictionary.entries())
            collect_references(value, out);
    }
}

std::optional<std::vector<std::uint8_t>> flate_compress(std::span<const std::uint8_t> data) {
    // compressBound gives the worst-case size, so the buffer is large enough for any input;
    // compress2 then sets `size` to the bytes really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

void append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void put_be(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

tl::expected<void, WriterError> write_stream(std::vector<std::uint8_t>& out, const Stream& stream) {
    // Length is set on a copy from the actual data, which overrides any stale value and leaves the
    // stored stream unchanged. The line feed before endstream is not counted in it.
    Dictionary dictionary = stream.dictionary;
    dictionary.set("Length", static_cast<std::int64_t>(stream.data.size()));
    std::string head;
    if (auto r = write_object(head, dictionary); !r) return r;
    head += "\nstream\n";
    append(out, head);
    out.insert(out.end(), stream.data.begin(), stream.data.end());
    append(out, "\nendstream");
    return {};
}

}  // namespace

// Hands out a number without storing an object. Until store fills it, find returns null for it,
// and renumber would turn references to it into null.
std::uint32_t Document::reserve() {
    return ++max_number_;
}

Reference Document::add(Object object) {
    const std::uint32_t number = reserve();
    objects_[number] = std::move(object);
    return Reference{number};
}

void Document::store(std::uint32_t number, Object object) {
    objects_[number] = std::move(object);
    // Raising the maximum keeps a later reserve from handing out this number again.
    if (number > max_number_) max_number_ = number;
}

const Object* Document::find(std::uint32_t number) const {
    const auto it = objects_.find(number);
    return it == objects_.end() ? nullptr : &it->second;
}

// Follows a single reference only: a reference to an object that is itself a reference counts as
// not a dictionary. The result is a copy, so edits to it do not reach the document.
tl::expected<Dictionary, WriterError> Document::resolve_dictionary(const Object& object) const {
    if (const auto* dictionary = object.get<Dictionary>()) return *dictionary;
    if (const auto* reference = object.get<Reference>()) {
        const Object* target = find(reference->number);
        if (target == nullptr) {
            return tl::unexpected(
                WriterError{fmt::format("object {} 0 R does not exist", reference->number)});
        }
        if (const auto* dictionary = target->get<Dictionary>()) return *dictionary;
        return tl::unexpected(
            WriterError{fmt::format("object {} 0 R is not a dictionary", reference->number)});
    }
    return tl::unexpected(WriterError{"not a dictionary or a reference"});
}

void Document::prune_unreachable() {
    std::set<std::uint32_t> reached;
    std::vector<std::uint32_t> pending;
    collect_references(Object{trailer_}, pending);
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        // Skipping numbers already seen is what ends the walk on cycles, such as a page and its
        // parent pointing at each other.
        if (!reached.insert(number).second) continue;
        if (const Object* object = find(number)) collect_references(*object, pending);
    }
    std::erase_if(objects_, [&](const auto& entry) { return !reached.contains(entry.first); });
}

void Document::renumber() {
    std::map<std::uint32_t, std::uint32_t> new_numbers;
    std::uint32_t next = 0;
    // The full mapping must exist before any rewriting, since objects can refer to higher numbers.
    // Objects 3, 7 and 9 become 1, 2 and 3.
    for (const auto& [number, object] : objects_) new_numbers[number] = ++next;
    const auto rewrite = [&](Object& holder, Reference& reference) {
        const auto it = new_numbers.find(reference.number);
        if (it == new_numbers.end()) {
            // PDF treats a reference to a missing object as null. Leaving the old number in place
            // could make it point at an unrelated object after renumbering.
            holder = Null{};
        } else {
            reference.number = it->second;
        }
    };
    std::map<std::uint32_t, Object> renumbered;
    for (auto& [number, object] : objects_) {
        for_each_reference(object, rewrite);
        renumbered.emplace(new_numbers.at(number), std::move(object));
    }
    for (auto& [key, value] : trailer_.entries()) for_each_reference(value, rewrite);
    objects_ = std::move(renumbered);
    max_number_ = next;
}

void Document::compress_streams() {
    for (auto& [number, object] : objects_) {
        auto* stream = object.get<Stream>();
        // A stream that already has a filter is left alone, as its data is encoded and a second
        // pass would need a filter array. Data that does not shrink also stays as it is.
        if (stream == nullptr || stream->dictionary.find("Filter") != nullptr) continue;
        auto packed = flate_compress(stream->data);
        if (!packed || packed->size() >= stream->data.size()) continue;
        stream->data = std::move(*packed);
        stream->dictionary.set("Filter", name("FlateDecode"));
    }
}

tl::expected<std::vector<std::uint8_t>, WriterError> Document::save() const {
    std::vector<std::uint8_t> out;
    append(out, fmt::format("%PDF-{}\n", version_));
    // A comment of bytes above 127 near the top marks the file as binary for tools that would
    // otherwise treat it as text.
    append(out, "%\xBB\xAD\xC0\xDE\n");

    std::map<std::uint32_t, std::size_t> offsets;
    for (const auto& [number, object] : objects_) {
        offsets[number] = out.size();
        append(out, fmt::format("{} 0 obj\n", number));
        if (const auto* stream = object.get<Stream>()) {
            if (auto r = write_stream(out, *stream); !r) return tl::unexpected(r.error());
        } else {
            std::string text;
            if (auto r = write_object(text, object); !r) return tl::unexpected(r.error());
            append(out, text);
        }
        append(out, "\nendobj\n");
    }

    // The cross-reference stream is the last object; it lists itself too.
    const std::uint32_t xref_number = max_number_ + 1;
    const std::size_t xref_offset = out.size();
    // Offsets get four bytes in the table. Every object written so far starts before this one, so
    // testing the last offset covers them all.
    if (xref_offset > 0xFFFFFFFFu) return tl::unexpected(WriterError{"file larger than 4 GiB"});
    std::vector<std::uint8_t> rows;
    // Each row is 1 + 4 + 2 bytes: type, offset, generation. Row 0 is the head of the free list,
    // with generation 65535.
    put_be(rows, 0, 1);
    put_be(rows, 0, 4);
    put_be(rows, 0xFFFF, 2);
    for (std::uint32_t number = 1; number <= xref_number; ++number) {
        const auto it = offsets.find(number);
        if (number == xref_number) {
            put_be(rows, 1, 1);
            put_be(rows, xref_offset, 4);
            put_be(rows, 0, 2);
        } else if (it == offsets.end()) {
            // A number without an object still gets a free row, because without an Index entry a
            // row's position is its object number.
            put_be(rows, 0, 1);
            put_be(rows, 0, 4);
            put_be(rows, 0, 2);
        } else {
            put_be(rows, 1, 1);
            put_be(rows, it->second, 4);
            put_be(rows, 0, 2);
        }
    }
    Stream xref;
    xref.dictionary.set("Type", name("XRef"));
    // Size is one more than the highest number. With objects 1 to 3 the table itself is object 4,
    // Size is 5 and the rows take 35 bytes before compression.
    xref.dictionary.set("Size", static_cast<std::int64_t>(xref_number) + 1);
    xref.dictionary.set("W", Array{1, 4, 2});
    for (const auto& [key, value] : trailer_.entries()) {
        // This dictionary doubles as the trailer, so entries such as Root are copied over. The
        // skipped keys describe the table itself and would contradict the values set here.
        if (key == "Type" || key == "Size" || key == "W" || key == "Index" || key == "Prev" ||
            key == "Length" || key == "Filter") {
            continue;
        }
        xref.dictionary.set(key, value);
    }
    if (auto packed = flate_compress(rows)) {
        xref.dictionary.set("Filter", name("FlateDecode"));
        xref.data = std::move(*packed);
    } else {
        xref.data = std::move(rows);
    }
    append(out, fmt::format("{} 0 obj\n", xref_number));
    if (auto r = write_stream(out, xref); !r) return tl::unexpected(r.error());
    append(out, "\nendobj\n");
    append(out, fmt::format("startxref\n{}\n%%EOF\n", xref_offset));
    return out;
}

}  // namespace ondrel::pdf
