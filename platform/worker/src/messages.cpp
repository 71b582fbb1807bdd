/*
 * Reads the ticket from whichever alternative a request or event holds, so every alternative needs
 * a ticket member, and gives submit errors their text.
 */
#include "ondrel/worker/messages.hpp"

namespace ondrel::worker {

JobTicket ticket_of(const WorkerRequest& request) {
    return std::visit([](const auto& body) { return body.ticket; }, request.body);
}

JobTicket ticket_of(const WorkerEvent& event) {
    return std::visit([](const auto& body) { return body.ticket; }, event.body);
}

std::string_view submit_error_text(SubmitError error) {
    return error == SubmitError::Busy ? "Busy" : "Disconnected";
}

}  // namespace ondrel::worker
