/*
 * Makes the text of a discovery probe: one function draws a random message ID, the other sets it
 * into a fixed SOAP envelope. The caller passes the ID from the first to the second.
 */
#include "probe_message.hpp"

#include <array>

#include <fmt/format.h>
#include <uuid/uuid.h>

namespace ondrel::discovery {

std::string make_probe_message_id() {
    uuid_t id;
    uuid_generate_random(id);
    std::array<char, 37> text{};  // 36 characters and the terminator
    uuid_unparse_lower(id, text.data());
    return fmt::format("uuid:{}", text.data());
}

std::string build_probe_message(std::string_view message_id) {
    // The ID fills the only placeholder and is inserted without XML escaping, so it must not
    // contain markup characters. A literal brace added to this template would have to be doubled
    // for fmt.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"\n"
        " xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"\n"
        " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"\n"
        " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">\n"
        " <e:Header>\n"
        "  <w:MessageID>{}</w:MessageID>\n"
        "  <w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>\n"
        "  <w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>\n"
        " </e:Header>\n"
        " <e:Body>\n"
        "  <d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>\n"
        " </e:Body>\n"
        "</e:Envelope>",
        message_id);
}

}  // namespace ondrel::discovery
