/*
 * Parses a URL, alone or against a base, with a state machine that reads the cleaned input byte by
 * byte. run hands bytes, and then an end marker, to step, which acts on the current state,
 * collects text in one shared buffer and stores finished parts in the Url. States hand over to
 * each other by moving the read position back, so several of them can look at the same byte. The
 * first error ends the parse. The query setters at the end use the same cleaning and encode sets
 * without the state machine.
 */
#include <cstddef>
#include <string>

#include "host_parse.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/url/url.hpp"
#include "percent_encode.hpp"

namespace ondrel::url {
namespace {

constexpr int kEof = -1;

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
char lower(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) &&
           (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return is_windows_drive_letter(s) && s[1] == ':';
}

// A drive letter counts only if the text ends there or a separator follows: "C:" and "C|/x" match,
// "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Escaped dots arrive here as written, since neither "%" nor "." is in the path encode set, so
// "%2E" counts as ".".
bool is_single_dot(std::string_view s) {
    return s == "." || equals_ignore_case(s, "%2e");
}

bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
           equals_ignore_case(s, "%2e%2e");
}

// Throws std::bad_variant_access if the path is opaque, so callers must be in a state where it is
// a list.
std::vector<std::string>& segments(Url& url) {
    return std::get<std::vector<std::string>>(url.path);
}

// A file path that is just a drive letter is kept, so ".." cannot climb above "C:". An empty path
// stays empty.
void shorten_path(Url& url) {
    auto& path = segments(url);
    if (url.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0]))
        return;
    if (!path.empty()) path.pop_back();
}

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string preprocess(std::string_view raw, bool strip_ends) {
    if (strip_ends) {
        while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20)
            raw.remove_prefix(1);
        while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
    }
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return text::decode_utf8_lossy(out);
}

// Holds one parse: input, position, state and the half-built result. run moves the result out, so
// an object serves for one call, and the base must outlive it.
class Parser {
  public:
    Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

    tl::expected<Url, ParseError> run() {
        // The position is signed, as a state may set it to -1 and let the increment bring it to 0.
        // The end is tested after step, so step also runs on the end marker, when the last host,
        // segment or query may still be in the buffer.
        for (pointer_ = 0;; ++pointer_) {
            if (auto error = step(at(pointer_))) return tl::unexpected(*error);
            // A state may step back from the end to look at it again.
            if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
        }
        return std::move(url_);
    }

  private:
    int at(std::ptrdiff_t i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= input_.size()) return kEof;
        return static_cast<unsigned char>(input_[static_cast<std::size_t>(i)]);
    }
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next >= input_.size() ? std::string_view{} : std::string_view(input_).substr(next);
    }
    std::string_view from_pointer() const {
        const auto here = static_cast<std::size_t>(pointer_);
        return here >= input_.size() ? std::string_view{} : std::string_view(input_).substr(here);
    }
    bool special() const { return is_special_scheme(url_.scheme); }
    bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
    bool ends_authority(int c) const { return c == kEof || c == '?' || c == '#' || is_slash(c); }

    bool next_is(char ch) const { return !remaining().empty() && remaining().front() == ch; }
    // Goes to the state and looks at the same code point again there.
    void reprocess_in(State state) {
        state_ = state;
        --pointer_;
    }
    // "?" and "#" open the query and the fragment; returns false for any other c.
    bool begin_query_or_fragment(int c) {
        if (c == '?') {
            url_.query = std::string{};
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment = std::string{};
            state_ = State::fragment;
        } else {
            return false;
        }
        return true;
    }
    std::string_view current() const {
        return std::string_view(input_).substr(static_cast<std::size_t>(pointer_), 1);
    }

    // Parses the buffer as the URL's host and empties the buffer.
    std::optional<ParseError> take_host(bool is_opaque) {
        auto host = parse_host(buffer_, is_opaque);
        if (!host) return host.error();
        if (url_.scheme == "file" && host->text == "localhost") host = Host{HostKind::empty, ""};
        url_.host = std::move(*host);
        buffer_.clear();
        return std::nullopt;
    }

    void copy_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    std::optional<ParseError> step(int c);

    std::string input_;
    const Url* base_;
    Url url_;
    std::ptrdiff_t pointer_ = 0;
    State state_ = State::scheme_start;
    // Text of the part being read. States share it, so it must be empty when the next one starts
    // collecting; the exception is file_host, which passes a drive letter on to path.
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    // Kept across "@" signs, so only the first ":" in the user information splits username from
    // password.
    bool password_token_seen_ = false;
};

std::optional<ParseError> Parser::step(int c) {
    switch (state_) {
        case State::scheme_start:
            if (is_alpha(c)) {
                buffer_ += lower(c);
                state_ = State::scheme;
            } else {
                reprocess_in(State::no_scheme);
            }
            break;

        case State::scheme:
            if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                buffer_ += lower(c);
            } else if (c == ':') {
                url_.scheme = std::move(buffer_);
                buffer_.clear();
                // "file" is special too, so it must be tested before the special branches. With an
                // http base "http:x" is a relative reference; with no base "x" becomes the host.
                if (url_.scheme == "file") {
                    state_ = State::file;
                } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
                    state_ = State::special_relative_or_authority;
                } else if (special()) {
                    state_ = State::special_authority_slashes;
                } else if (next_is('/')) {
                    // The "/" just seen is skipped, so path_or_authority looks at what follows it:
                    // a second "/" opens an authority, anything else a path.
                    state_ = State::path_or_authority;
                    ++pointer_;
                } else {
                    url_.path = std::string{};
                    state_ = State::opaque_path;
                }
            } else {
                // Without a ":" the text was no scheme but a relative reference such as "a/b".
                // Position -1 becomes 0, and the input is read again from its first byte.
                buffer_.clear();
                state_ = State::no_scheme;
                pointer_ = -1;
            }
            break;

        case State::no_scheme:
            // An opaque path has no segments to resolve against, so such a base accepts only a
            // fragment: "#f" on "mailto:a" gives "mailto:a#f".
            if (base_ == nullptr || (has_opaque_path(*base_) && c != '#'))
                return ParseError::missing_scheme;
            if (has_opaque_path(*base_)) {
                url_.scheme = base_->scheme;
                url_.path = base_->path;
                url_.query = base_->query;
                url_.fragment = std::string{};
                state_ = State::fragment;
            } else {
                reprocess_in(base_->scheme != "file" ? State::relative : State::file);
            }
            break;

        case State::special_relative_or_authority:
            if (c == '/' && next_is('/')) {
                state_ = State::special_authority_ignore_slashes;
                ++pointer_;
            } else {
                reprocess_in(State::relative);
            }
            break;

        case State::path_or_authority:
            if (c == '/') {
                state_ = State::authority;
            } else {
                reprocess_in(State::path);
            }
            break;

        case State::relative:
            // Must come before is_slash, which asks whether the scheme is special: with an http
            // base a leading backslash counts as "/".
            url_.scheme = base_->scheme;
            if (is_slash(c)) {
                state_ = State::relative_slash;
            } else {
                copy_authority_from_base();
                url_.path = base_->path;
                url_.query = base_->query;
                if (!begin_query_or_fragment(c) && c != kEof) {
                    url_.query.reset();
                    shorten_path(url_);
                    reprocess_in(State::path);
                }
            }
            break;

        case State::relative_slash:
            if (special() && (c == '/' || c == '\\')) {
                state_ = State::special_authority_ignore_slashes;
            } else if (c == '/') {
                state_ = State::authority;
            } else {
                copy_authority_from_base();
                reprocess_in(State::path);
            }
            break;

        case State::special_authority_slashes:
            if (c == '/' && next_is('/')) {
                state_ = State::special_authority_ignore_slashes;
                ++pointer_;
            } else {
                reprocess_in(State::special_authority_ignore_slashes);
            }
            break;

        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                reprocess_in(State::authority);
            }
            break;

        case State::authority:
            if (c == '@') {
                // Only the last "@" ends the user information; earlier ones are data.
                if (at_sign_seen_) buffer_.insert(0, "%40");
                at_sign_seen_ = true;
                // The "%40" survives encoding, as "%" is in no set: "a@b@h" gives the username
                // "a%40b". In "u:p:q@h" the second ":" is data, and the password is "p%3Aq".
                for (const char b : buffer_) {
                    if (b == ':' && !password_token_seen_) {
                        password_token_seen_ = true;
                        continue;
                    }
                    percent_encode_append(password_token_seen_ ? url_.password : url_.username,
                                          std::string_view(&b, 1), EncodeSet::userinfo);
                }
                buffer_.clear();
            } else if (ends_authority(c)) {
                if (at_sign_seen_ && buffer_.empty()) return ParseError::missing_host;
                pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                buffer_.clear();
                state_ = State::host;
            } else {
                buffer_ += static_cast<char>(c);
            }
            break;

        case State::host:
            if (c == ':' && !inside_brackets_) {
                if (buffer_.empty()) return ParseError::missing_host;
                if (auto error = take_host(!special())) return error;
                state_ = State::port;
            } else if (ends_authority(c)) {
                // path_start must see the delimiter again to tell a path from a query or fragment.
                --pointer_;
                if (special() && buffer_.empty()) return ParseError::missing_host;
                if (auto error = take_host(!special())) return error;
                state_ = State::path_start;
            } else {
                if (c == '[') inside_brackets_ = true;
                if (c == ']') inside_brackets_ = false;
                buffer_ += static_cast<char>(c);
            }
            break;

        case State::port:
            if (is_digit(c)) {
                buffer_ += static_cast<char>(c);
            } else if (ends_authority(c)) {
                if (!buffer_.empty()) {
                    unsigned long value = 0;
                    for (const char d : buffer_) {
                        value = value * 10 + static_cast<unsigned long>(d - '0');
                        // Checked after each digit, so value never passes 655359 and cannot
                        // overflow however many digits come. Leading zeros do not count: "0080" is
                        // 80.
                        if (value > 65535) return ParseError::port_out_of_range;
                    }
                    const auto port = static_cast<std::uint16_t>(value);
                    if (default_port(url_.scheme) == port) {
                        url_.port.reset();
                    } else {
                        url_.port = port;
                    }
                    buffer_.clear();
                }
                reprocess_in(State::path_start);
            } else {
                return ParseError::invalid_port;
            }
            break;

        case State::file:
            url_.scheme = "file";
            url_.host = Host{HostKind::empty, ""};
            if (c == '/' || c == '\\') {
                state_ = State::file_slash;
            } else if (base_ != nullptr && base_->scheme == "file") {
                url_.host = base_->host;
                url_.path = base_->path;
                url_.query = base_->query;
                if (!begin_query_or_fragment(c) && c != kEof) {
                    url_.query.reset();
                    if (!starts_with_windows_drive_letter(from_pointer())) {
                        shorten_path(url_);
                    } else {
                        segments(url_).clear();
                    }
                    reprocess_in(State::path);
                }
            } else {
                reprocess_in(State::path);
            }
            break;

        case State::file_slash:
            if (c == '/' || c == '\\') {
                state_ = State::file_host;
            } else {
                if (base_ != nullptr && base_->scheme == "file") {
                    url_.host = base_->host;
                    const auto* base_path = std::get_if<std::vector<std::string>>(&base_->path);
                    if (!starts_with_windows_drive_letter(from_pointer()) && base_path != nullptr &&
                        !base_path->empty() &&
                        is_normalized_windows_drive_letter((*base_path)[0])) {
                        segments(url_).push_back((*base_path)[0]);
                    }
                }
                reprocess_in(State::path);
            }
            break;

        case State::file_host:
            if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                --pointer_;
                if (is_windows_drive_letter(buffer_)) {
                    // The drive letter stays in the buffer and becomes the first segment.
                    state_ = State::path;
                } else if (buffer_.empty()) {
                    url_.host = Host{HostKind::empty, ""};
                    state_ = State::path_start;
                } else {
                    if (auto error = take_host(false)) return error;
                    state_ = State::path_start;
                }
            } else {
                buffer_ += static_cast<char>(c);
            }
            break;

        case State::path_start:
            if (special()) {
                state_ = State::path;
                if (c != '/' && c != '\\') --pointer_;
            } else if (!begin_query_or_fragment(c) && c != kEof) {
                state_ = State::path;
                if (c != '/') --pointer_;
            }
            break;

        case State::path:
            if (c == kEof || is_slash(c) || c == '?' || c == '#') {
                auto& path = segments(url_);
                // A dot segment at the end leaves an empty segment, so the path ends in "/":
                // "/a/b/.." turns [a, b] into [a] and then [a, ""], written "/a/". If a slash
                // follows, the next segment takes that place.
                if (is_double_dot(buffer_)) {
                    shorten_path(url_);
                    if (!is_slash(c)) path.emplace_back();
                } else if (is_single_dot(buffer_) && !is_slash(c)) {
                    path.emplace_back();
                } else if (!is_single_dot(buffer_)) {
                    // Only the first segment of a file path can be a drive. "C|" becomes "C:", the
                    // form that shorten_path recognises.
                    if (url_.scheme == "file" && path.empty() && is_windows_drive_letter(buffer_))
                        buffer_[1] = ':';
                    path.push_back(std::move(buffer_));
                }
                buffer_.clear();
                begin_query_or_fragment(c);
            } else {
                percent_encode_append(buffer_, current(), EncodeSet::path);
            }
            break;

        case State::opaque_path:
            if (!begin_query_or_fragment(c) && c != kEof) {
                percent_encode_append(std::get<std::string>(url_.path), current(),
                                      EncodeSet::c0_control);
            }
            break;

        case State::query:
            if (c == '#' || c == kEof) {
                // The query is encoded in one go at its end, where the scheme decides whether "'"
                // is escaped. A further "?" is plain data.
                percent_encode_append(*url_.query, buffer_,
                                      special() ? EncodeSet::special_query : EncodeSet::query);
                buffer_.clear();
                if (c == '#') {
                    url_.fragment = std::string{};
                    state_ = State::fragment;
                }
            } else {
                buffer_ += static_cast<char>(c);
            }
            break;

        case State::fragment:
            if (c != kEof) {
                percent_encode_append(*url_.fragment, current(), EncodeSet::fragment);
            }
            break;
    }
    return std::nullopt;
}

}  // namespace

tl::expected<Url, ParseError> parse(std::string_view input) {
    return Parser(preprocess(input, true), nullptr).run();
}

tl::expected<Url, ParseError> parse(std::string_view input, const Url& base) {
    return Parser(preprocess(input, true), &base).run();
}

// One leading "?" is dropped, so "?a" and "a" do the same. An empty value removes the query, but
// "?" sets an empty one, which href shows as a bare "?".
void set_search(Url& url, std::string_view value) {
    if (value.empty()) {
        set_query(url, std::nullopt);
        return;
    }
    if (value.front() == '?') value.remove_prefix(1);
    set_query(url, value);
}

void set_query(Url& url, std::optional<std::string_view> value) {
    if (!value) {
        url.query.reset();
        // An opaque path loses trailing spaces once nothing follows it.
        if (auto* opaque = std::get_if<std::string>(&url.path);
            opaque != nullptr && !url.fragment) {
            while (!opaque->empty() && opaque->back() == ' ') opaque->pop_back();
        }
        return;
    }
    // "#" ends a query in the parser but is data here and becomes "%23". The ends are not
    // stripped, so outer spaces turn into "%20".
    url.query =
        percent_encode(preprocess(*value, false),
                       is_special_scheme(url.scheme) ? EncodeSet::special_query : EncodeSet::query);
}

}  // namespace ondrel::url
