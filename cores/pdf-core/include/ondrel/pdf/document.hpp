#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pdf/object.hpp"

namespace ondrel::pdf {

// A PDF file in the making: numbered indirect objects (generation 0) and the
// trailer. Numbers are handed out from 1 upwards.
class Document {
  public:
    explicit Document(std::string version) : version_(std::move(version)) {}

    [[nodiscard]] const std::string& version() const { return version_; }

    // The next free number, kept for a later store().
    [[nodiscard]] std::uint32_t reserve();
    Reference add(Object object);
    // Puts an object under a number, replacing what was there.
    void store(std::uint32_t number, Object object);

    [[nodiscard]] const Object* find(std::uint32_t number) const;
    [[nodiscard]] const std::map<std::uint32_t, Object>& objects() const { return objects_; }
    [[nodiscard]] std::uint32_t max_number() const { return max_number_; }

    [[nodiscard]] Dictionary& trailer() { return trailer_; }
    [[nodiscard]] const Dictionary& trailer() const { return trailer_; }

    // A copy of the dictionary an object is or refers to.
    [[nodiscard]] tl::expected<Dictionary, WriterError> resolve_dictionary(
        const Object& object) const;

    // Drops every object the trailer cannot reach.
    void prune_unreachable();
    // Numbers the objects 1, 2, 3, ... in their current order; references to
    // numbers that hold nothing become null.
    void renumber();
    // Flate-compresses every stream that has no Filter yet, where that makes it
    // smaller; a stream that fails to compress stays as it is.
    void compress_streams();

    // The whole file: header, binary comment, objects, a cross-reference stream,
    // startxref and %%EOF.
    [[nodiscard]] tl::expected<std::vector<std::uint8_t>, WriterError> save() const;

  private:
    std::string version_;
    std::map<std::uint32_t, Object> objects_;
    std::uint32_t max_number_ = 0;
    Dictionary trailer_;
};

}  // namespace ondrel::pdf
