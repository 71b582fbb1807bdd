/*
 * Shows the desktop portal's file dialog and brings back the first chosen path. show() settles the
 * bus address and a token, then starts a thread in which run_dialog subscribes to responses, sends
 * the call made by chooser_call, learns from the reply who will answer and on which path, and
 * waits for that one Response signal. The result goes to the owner through the shared
 * DialogChannel, whose stop flag is looked at between short reads. The thread works on copies of
 * the configuration and mode, so the caller's may go away at once.
 */
#include "ondrel/platform/portal_chooser.hpp"

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "dbus/dbus_support.hpp"
#include "ondrel/platform/desktop_bus.hpp"

namespace ondrel::platform {

namespace {

constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
// Short enough that dropping a pending dialog returns at once.
constexpr int wait_slice_ms = 20;
// Bound on the Response signals held before the reply has come; those beyond it are dropped.
constexpr std::size_t max_early_responses = 16;

// Why a dialog gave no path, when that was not the user's choice.
struct Failure {
    std::string text;
};

// "/org/freedesktop/portal/desktop/request/1_42": where the portal puts the
// requests of the connection with unique name ":1.42".
std::string request_path_prefix(std::string_view unique_name) {
    std::string sender(unique_name.starts_with(':') ? unique_name.substr(1) : unique_name);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return "/org/freedesktop/portal/desktop/request/" + sender;
}

// Writes the a{sv} options that end a chooser call. The constructor opens the dictionary and only
// finish() closes it, so finish() must be called once, after the last option, and nothing may be
// appended to the parent in between.
class OptionWriter {
  public:
    explicit OptionWriter(DBusMessageIter* parent) : parent_(parent) {
        dbus_message_iter_open_container(parent_, DBUS_TYPE_ARRAY, "{sv}", &dict_);
    }
    void finish() { dbus_message_iter_close_container(parent_, &dict_); }

    void string(const char* key, std::string_view value) {
        const std::string text = dbus::bus_string(value);
        // libdbus takes the address of the char pointer and copies the characters during the
        // append. The locals need to last only until entry() returns, which has run the lambda by
        // then.
        const char* raw = text.c_str();
        entry(key, "s", [&](DBusMessageIter* variant) {
            dbus_message_iter_append_basic(variant, DBUS_TYPE_STRING, &raw);
        });
    }

    // A path as the portal wants it: bytes with a closing NUL.
    void bytes(const char* key, std::string_view value) {
        // Sent as bytes because a path need not be UTF-8; string() would alter one that is not.
        std::string with_nul(value);
        with_nul.push_back('\0');
        entry(key, "ay", [&](DBusMessageIter* variant) {
            DBusMessageIter array;
            dbus_message_iter_open_container(variant, DBUS_TYPE_ARRAY, "y", &array);
            const char* data = with_nul.data();
            dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data,
                                                 static_cast<int>(with_nul.size()));
            dbus_message_iter_close_container(variant, &array);
        });
    }

    // a(sa(us)): each filter's label with one glob pattern (0) per extension.
    void filters(const char* key, const std::vector<FileFilter>& filters,
                 const std::optional<std::string>& all_files_label) {
        entry(key, "a(sa(us))", [&](DBusMessageIter* variant) {
            DBusMessageIter list;
            dbus_message_iter_open_container(variant, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            // A label "Images" with "jpg" and "png" is written as ("Images", [(0, "*.jpg"), (0,
            // "*.png")]).
            for (const FileFilter& filter : filters) {
                std::vector<std::string> patterns;
                for (const std::string& extension : filter.extensions) {
                    patterns.push_back("*." + extension);
                }
                filter_entry(&list, filter.label, patterns);
            }
            // Comes after the named filters. Its "*" also matches names without a dot, which no
            // "*.ext" pattern does.
            if (all_files_label) filter_entry(&list, *all_files_label, {"*"});
            dbus_message_iter_close_container(variant, &list);
        });
    }

  private:
    // Writes one dictionary entry: the key, then a variant whose content comes from `fill`. The
    // signature must be exactly the type that `fill` appends, and containers close from the inside
    // out, as libdbus demands.
    template <typename Fill>
    void entry(const char* key, const char* signature, const Fill& fill) {
        DBusMessageIter entry_iter;
        DBusMessageIter variant;
        // Dictionary entries and structs take no signature here, as theirs follows from their
        // contents. Arrays and variants must name theirs when opened, which also makes an empty
        // array valid.
        dbus_message_iter_open_container(&dict_, DBUS_TYPE_DICT_ENTRY, nullptr, &entry_iter);
        dbus_message_iter_append_basic(&entry_iter, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry_iter, DBUS_TYPE_VARIANT, signature, &variant);
        fill(&variant);
        dbus_message_iter_close_container(&entry_iter, &variant);
        dbus_message_iter_close_container(&dict_, &entry_iter);
    }

    static void filter_entry(DBusMessageIter* list, std::string_view label,
                             const std::vector<std::string>& patterns) {
        DBusMessageIter filter_iter;
        DBusMessageIter pattern_list;
        dbus_message_iter_open_container(list, DBUS_TYPE_STRUCT, nullptr, &filter_iter);
        const std::string label_text = dbus::bus_string(label);
        const char* raw_label = label_text.c_str();
        dbus_message_iter_append_basic(&filter_iter, DBUS_TYPE_STRING, &raw_label);
        dbus_message_iter_open_container(&filter_iter, DBUS_TYPE_ARRAY, "(us)", &pattern_list);
        // An empty list of patterns still gives a well-formed filter, since the array's type is
        // already written.
        for (const std::string& pattern : patterns) {
            DBusMessageIter pair;
            const dbus_uint32_t glob = 0;
            const char* raw_pattern = pattern.c_str();
            dbus_message_iter_open_container(&pattern_list, DBUS_TYPE_STRUCT, nullptr, &pair);
            dbus_message_iter_append_basic(&pair, DBUS_TYPE_UINT32, &glob);
            dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &raw_pattern);
            dbus_message_iter_close_container(&pattern_list, &pair);
        }
        dbus_message_iter_close_container(&filter_iter, &pattern_list);
        dbus_message_iter_close_container(list, &filter_iter);
    }

    // Borrowed: the parent iterator must outlive the writer.
    DBusMessageIter* parent_;
    DBusMessageIter dict_{};
};

// Builds the whole method call: parent window, title, then the options, in the order the portal's
// signature (s, s, a{sv}) fixes. Any mode other than SaveFile is sent as OpenFile.
dbus::Message chooser_call(const ChooserConfig& config, const DialogMode& mode,
                           const std::string& token) {
    const auto* save = std::get_if<SaveFile>(&mode);
    dbus::Message call(dbus_message_new_method_call(dbus::portal_bus_name, dbus::portal_object_path,
                                                    chooser_interface,
                                                    save ? "SaveFile" : "OpenFile"));
    DBusMessageIter args;
    dbus_message_iter_init_append(call.get(), &args);
    // Kept in named locals because the raw pointers below point into them.
    const std::string parent = dbus::bus_string(config.parent_window);
    // The title is a required argument, so an unset one is sent as an empty string.
    const std::string title = dbus::bus_string(config.title.value_or(""));
    const char* raw_parent = parent.c_str();
    const char* raw_title = title.c_str();
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &raw_parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &raw_title);

    OptionWriter options(&args);
    // The portal builds the request's path from this token, which lets run_dialog work out the
    // handle before the reply arrives.
    options.string("handle_token", token);
    // With neither filters nor a label for all files, the option is left out rather than sent
    // empty.
    if (!config.filters.empty() || config.all_files_label) {
        options.filters("filters", config.filters, config.all_files_label);
    }
    if (save) options.string("current_name", save->suggested_name);
    if (config.starting_directory) options.bytes("current_folder", *config.starting_directory);
    options.finish();
    return call;
}

// The answer of a Response(u code, a{sv} results): the first of
// results["uris"] as a local path when the code is 0; none for anything else,
// a malformed body included.
std::optional<std::string> response_path(DBusMessage* response) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(response, &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t code = 0;
    dbus_message_iter_get_basic(&args, &code);
    // 0 means the user chose; the portal sends 1 for a cancelled dialog and 2 for one that ended
    // some other way. Both give none.
    if (code != 0 || !dbus_message_iter_next(&args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&args) != DBUS_TYPE_DICT_ENTRY) {
        return std::nullopt;
    }
    DBusMessageIter dict;
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&dict)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&dict, &entry);
        // The body's signature is the sender's: check each type before reading.
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) return std::nullopt;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // Other results are passed over, so the order of the entries does not matter.
        if (std::string_view(key) != "uris") continue;
        if (!dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) {
            return std::nullopt;
        }
        DBusMessageIter variant;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING) {
            return std::nullopt;
        }
        DBusMessageIter uris;
        dbus_message_iter_recurse(&variant, &uris);
        // An empty list of URIs ends here too, since its iterator has no string to stand on.
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return std::nullopt;
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        // Only the first URI is read. One that is not a local file gives none as well, like a
        // cancelled dialog.
        return file_uri_to_path(uri);
    }
    return std::nullopt;
}

bool is_response(DBusMessage* message) {
    return dbus_message_is_signal(message, request_interface, "Response") != 0;
}

// Asks for no reply, since nobody will wait for one. The flush is needed because the connection is
// closed right after run_dialog returns, and a message still queued would be lost.
void close_request(DBusConnection* connection, const std::string& handle) {
    dbus::Message close(dbus_message_new_method_call(dbus::portal_bus_name, handle.c_str(),
                                                     request_interface, "Close"));
    dbus_message_set_no_reply(close.get(), TRUE);
    dbus_connection_send(connection, close.get(), nullptr);
    dbus_connection_flush(connection);
}

// One dialog from call to answer. Returns the path, none (the user cancelled,
// or the owner went away), or the failure that kept the portal from answering.
tl::expected<std::optional<std::string>, Failure> run_dialog(const std::string& address,
                                                             const ChooserConfig& config,
                                                             const DialogMode& mode,
                                                             const std::string& token,
                                                             const DialogChannel& channel) {
    // Owns the connection for the whole dialog, so every return below closes it.
    auto opened = dbus::open_private(address);
    if (!opened) return tl::unexpected(Failure{opened.error()});
    DBusConnection* connection = opened->get();
    // The unique name is there because open_private has registered the connection.
    const std::string prefix = request_path_prefix(dbus_bus_get_unique_name(connection));
    // For the name ":1.42" and the token "ondrel1" this is
    // "/org/freedesktop/portal/desktop/request/1_42/ondrel1".
    std::string handle = prefix + "/" + token;

    // Subscribed before the call to every Response of the portal, whatever
    // its path: the expected handle and one an older portal picks itself are
    // both heard without a second subscription (and its race). The path is
    // checked on arrival.
    dbus::ErrorBox match_error;
    const std::string rule =
        fmt::format("type='signal',sender='{}',interface='{}',member='Response'",
                    dbus::portal_bus_name, request_interface);
    // Waits for the bus to confirm the rule, so no Response to the call sent below can slip by
    // unheard.
    dbus_bus_add_match(connection, rule.c_str(), match_error.get());
    if (match_error.is_set()) return tl::unexpected(Failure{match_error.text()});

    const dbus::Message call = chooser_call(config, mode, token);
    dbus_uint32_t serial = 0;
    // The send only queues the message and fails for lack of memory alone, hence the error's name.
    // The serial marks the reply.
    if (!dbus_connection_send(connection, call.get(), &serial)) {
        return tl::unexpected(Failure{"org.freedesktop.DBus.Error.NoMemory"});
    }

    // Only the unique name that answered the call may answer the request, and
    // only on the request's own path.
    std::optional<std::string> portal;
    std::vector<dbus::Message> early;
    // Holds `portal` and `handle` by reference, so the same test follows the values that the reply
    // sets. While `portal` is empty it refuses everything.
    const auto accepts = [&](DBusMessage* message) {
        const char* sender = dbus_message_get_sender(message);
        const char* path = dbus_message_get_path(message);
        return portal && sender && path && *portal == sender && handle == path;
    };

    bool alive = true;
    // Leaving by this condition means the owner asked for a stop; it is the only way to reach the
    // close after the loop.
    while (!channel.stop_requested()) {
        dbus::Message message = dbus::next_message(connection, wait_slice_ms, alive);
        if (!message) {
            // A lost connection counts only once no message is left, so a Response that came in
            // just before the hang-up is still used.
            if (!alive) return tl::unexpected(Failure{"org.freedesktop.DBus.Error.Disconnected"});
            continue;
        }
        const int type = dbus_message_get_type(message.get());
        if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
            dbus_message_get_reply_serial(message.get()) == serial) {
            // An error reply is where a desktop without a portal shows itself, and its text
            // becomes the failure.
            if (type == DBUS_MESSAGE_TYPE_ERROR) {
                return tl::unexpected(Failure{dbus::error_reply_text(message.get())});
            }
            const char* returned = nullptr;
            if (!dbus_message_get_args(message.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &returned,
                                       DBUS_TYPE_INVALID)) {
                return tl::unexpected(Failure{"the portal answered without a request handle"});
            }
            // The unique name behind the portal's well-known one; signals carry this form, so it
            // is what accepts() compares with.
            portal = dbus_message_get_sender(message.get());
            // Older portals choose their own handle; it is the one that counts.
            handle = returned;
            // A Response may arrive before the reply. Now that the sender and the final handle are
            // known, the kept ones are judged in the order they came; the rest belong to other
            // requests or senders.
            for (const dbus::Message& waiting : early) {
                if (accepts(waiting.get())) return response_path(waiting.get());
            }
            early.clear();
            continue;
        }
        if (!is_response(message.get())) continue;
        if (!portal) {
            // Kept until the reply names the portal; a flood is not hoarded.
            if (early.size() < max_early_responses) early.push_back(std::move(message));
        } else if (accepts(message.get())) {
            // The portal drops the request once it has responded, so there is nothing to close on
            // this way out.
            return response_path(message.get());
        }
    }
    // The owner went away: take the chooser off the screen too.
    if (portal) close_request(connection, handle);
    return std::nullopt;
}

}  // namespace

// Without an address the session bus is looked up at each show(). The flag is held by shared_ptr
// because a dialog's thread may report a failure after the chooser is gone.
PortalFileChooser::PortalFileChooser(std::optional<std::string> bus_address)
    : bus_address_(std::move(bus_address)),
      failure_reported_(std::make_shared<std::atomic<bool>>(false)) {}

DialogTask PortalFileChooser::show(const ChooserConfig& config, const DialogMode& mode,
                                   DialogWake wake) {
    const std::optional<std::string> address = bus_address_ ? bus_address_ : session_bus_address();
    const auto report = [reported = failure_reported_](const std::string& text) {
        // exchange returns the old value, so only the first failure of this chooser is printed,
        // even when two dialogs fail at the same moment.
        if (!reported->exchange(true)) {
            std::fprintf(stderr, "ondrel: no desktop file chooser (%s)\n", text.c_str());
        }
    };
    if (!address) {
        const std::string why = "org.freedesktop.DBus.Error.NotSupported: no session bus";
        report(why);
        // The caller still gets a task, one that has already failed, so this case is polled like
        // any other.
        return DialogTask::unavailable(why, std::move(wake));
    }
    auto channel = std::make_shared<DialogChannel>(std::move(wake));
    // fetch_add gives each call its own number, so two dialogs of one chooser do not share a
    // token.
    const std::string token = fmt::format("ondrel{}", next_token_.fetch_add(1) + 1);
    try {
        // Everything is captured by value: `config` and `mode` are references that may end with
        // this call, and the channel is kept alive by its shared_ptr.
        std::thread thread([channel, address = *address, config, mode, token, report] {
            auto answer = run_dialog(address, config, mode, token, *channel);
            // Last step: the connection is closed by now, so joining is instant.
            if (answer) {
                channel->finish(std::move(*answer));
            } else {
                // Reported first, because the next line moves the text away.
                report(answer.error().text);
                channel->fail(std::move(answer.error().text));
            }
        });
        return DialogTask(std::move(channel), std::move(thread));
    } catch (const std::system_error& error) {
        report(error.what());
        // The lambda copied the channel instead of taking it over, so it is still valid here when
        // the thread could not be started. The owner learns of the failure through the task as
        // usual.
        channel->fail(error.what());
        return DialogTask(std::move(channel));
    }
}

}  // namespace ondrel::platform
