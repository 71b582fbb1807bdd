#pragma once

namespace ondrel::window {

// What an X error says, in the protocol's numbers.
struct XErrorFacts {
    int error_code = 0;
    int request_code = 0;        // the major opcode of the failed request
    unsigned long resource = 0;  // the id the error names
};

// The ids a connection hands out: those whose bits outside `mask` are `base`.
struct ResourceRange {
    unsigned long base = 0;
    unsigned long mask = 0;
    [[nodiscard]] bool holds(unsigned long id) const { return (id & ~mask) == base; }
};

// Whether the error only says that a window of another client was gone when
// a request read its properties, wrote one, converted a selection for it, sent
// it an event or asked about it: that client may destroy its window at any
// moment (a drag source that crashes), so no such error is a fault of ours.
[[nodiscard]] bool caused_by_other_client(const XErrorFacts& error, ResourceRange own);

// Installs an X error handler that drops the errors of caused_by_other_client
// and passes every other error on to the handler installed before it (SDL's,
// or Xlib's own, which ends the program). Xlib has one handler per process;
// installing again while it is in place changes nothing.
void tolerate_other_clients_x_errors();

}  // namespace ondrel::window
