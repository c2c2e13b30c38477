/*
 * Sets the listening socket's options before it binds, and calls listen a second time once it
 * listens so that the kernel queues more pending connections.
 */
#include "serve/listen_backlog.hpp"

#if !defined(_WIN32)
#include <sys/socket.h>
#endif

namespace cutting::host::serve {

void PrepareListeningSocket(socket_t socket) {
#if defined(_WIN32)
    BOOL exclusive = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
#else
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

void RaiseListenBacklog(socket_t socket, int backlog) { listen(socket, backlog); }

}  // namespace cutting::host::serve
