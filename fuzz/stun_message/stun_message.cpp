// The STUN decoder on any datagram: a message it accepts encodes again to a
// message that decodes equal, and address attributes survive a round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ondrel/network/stun_message.hpp"

using namespace ondrel::network;

// Decodes the input as a message and checks the round trips of the message and of its attributes.
// Whether or not that worked, the same bytes then go to the binding response parser.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto message = decode_stun_message(bytes);
    if (message) {
        const auto encoded = encode_stun_message(*message);
        // An accepted message that the encoder declines is let through.
        if (encoded) {
            const auto again = decode_stun_message(*encoded);
            if (!again || !(*again == *message)) std::abort();
        }
        // Each value is tried in both address forms, whatever the attribute's type.
        for (const StunAttribute& attribute : message->attributes) {
            if (const auto address = decode_mapped_address(attribute.value)) {
                if (decode_mapped_address(encode_mapped_address(*address)) != address) std::abort();
            }
            const auto xored = decode_xor_mapped_address(attribute.value, message->transaction_id);
            if (xored) {
                // The XOR form depends on the transaction ID, so both directions must use the same
                // one.
                const auto back = decode_xor_mapped_address(
                    encode_xor_mapped_address(*xored, message->transaction_id),
                    message->transaction_id);
                if (back != xored) std::abort();
            }
        }
    }
    StunTransactionId id{};
    // The ID is copied from offset 8, where STUN keeps it, so a response can match its own ID.
    // Short input is clamped: 12 bytes fill four places, and 8 or fewer leave id all zero.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, 8)),
                std::min(id.size(), size - std::min<std::size_t>(size, 8)), id.begin());
    static_cast<void>(parse_stun_binding_response(bytes, id));
    return 0;
}
