#pragma once

#include <httplib.h>

// The library's HTTPS server, with kept connections that also answer pipelined requests.
// Its own wait for a kept connection's next request watches only the socket; a request that
// came in one TLS record with the previous one is already decrypted and waits inside the TLS
// layer, where the socket never shows it, so it stayed unanswered until the keep-alive timeout
// closed the connection and the client sent it again on a new one.
class PipelinedTlsServer final : public httplib::SSLServer {
public:
    using SSLServer::SSLServer;

private:
    bool process_and_close_socket(socket_t socket) override;
    // True once the next request's bytes are readable, false at the keep-alive timeout or
    // when the server stops.
    bool awaitRequest(socket_t socket, SSL *ssl) const;
};
