/*
 * Binds the generic JSON reader and writer to sessions and probe sources, so that callers need
 * only these plain functions. The serialize and deserialize functions work on a stream the caller
 * owns; the last two convert whole texts.
 */
#include "ondrel/model/json_form.hpp"

namespace ondrel::model {
namespace {

// The reader keeps the error of a failed read, so it is taken from there and the half-filled value
// is dropped.
template <class T>
json::Result<T> read_whole_value(json::Reader& reader) {
    T value;
    if (!json::read(reader, value)) return tl::unexpected(reader.take_error());
    return value;
}

}  // namespace

void serialize(json::Writer& writer, const StreamSession& session) {
    json::write(writer, session);
}

void serialize(json::Writer& writer, const ProbeSource& source) {
    json::write(writer, source);
}

json::Result<StreamSession> deserialize_session(json::Reader& reader) {
    return read_whole_value<StreamSession>(reader);
}

json::Result<ProbeSource> deserialize_source(json::Reader& reader) {
    return read_whole_value<ProbeSource>(reader);
}

std::string session_to_json(const StreamSession& session) {
    return json::to_json(session);
}

json::Result<StreamSession> session_from_json(std::string_view text) {
    return json::from_json<StreamSession>(text);
}

}  // namespace ondrel::model
