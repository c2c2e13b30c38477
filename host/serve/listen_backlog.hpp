// The listening socket's platform settings, the only socket calls of the
// server outside the HTTP library.
#pragma once

#include <httplib.h>

namespace cutting::host::serve {

// Before binding: a port in use is refused. (The library's default,
// SO_REUSEPORT, would let a second server listen on the same port and share
// its requests.)
void PrepareListeningSocket(socket_t socket);

// After listening: the kernel queues up to `backlog` connections. Debian's
// compiled library listens with its built-in queue of 5, whatever
// CPPHTTPLIB_LISTEN_BACKLOG says where it is included; listening again
// raises it.
void RaiseListenBacklog(socket_t socket, int backlog);

}  // namespace cutting::host::serve
