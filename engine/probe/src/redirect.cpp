#include "ondrel/probe/redirect.hpp"

#include <ondrel/text/ascii.hpp>

namespace ondrel::probe {

bool keeps_credentials_across_redirect(const url::Url& given, const url::Url& target) {
    if (!given.host || !target.host) return false;
    if (given.scheme != target.scheme) return false;
    // Hosts of rtsp URLs keep the case they were written in.
    if (!text::equals_ignore_ascii_case(given.host->text, target.host->text)) return false;
    return given.port.value_or(kRtspDefaultPort) == target.port.value_or(kRtspDefaultPort);
}

}  // namespace ondrel::probe
