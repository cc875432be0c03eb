#include "PipelinedTlsServer.h"

#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

// How often a wait looks whether the server is stopping.
constexpr int StopCheckMs = 50;

bool waitFor(socket_t socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    return poll(&entry, 1, timeoutMs) > 0;
}

int milliseconds(time_t seconds, time_t microseconds) {
    return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

void address(const sockaddr_storage &storage, socklen_t length, std::string &ip, int &port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&storage), length, host, sizeof host,
                    service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// A kept connection's stream: reads first take what the TLS layer already holds.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(socket_t socket, SSL *ssl, int readTimeoutMs, int writeTimeoutMs)
        : m_socket(socket)
        , m_ssl(ssl)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs) {}

    bool is_readable() const override {
        return SSL_has_pending(m_ssl) || waitFor(m_socket, POLLIN, m_readTimeoutMs);
    }
    bool is_writable() const override { return waitFor(m_socket, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *data, size_t size) override {
        if (!is_readable())
            return -1;
        const int read = SSL_read(m_ssl, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return read > 0 ? read : -1;
    }

    ssize_t write(const char *data, size_t size) override {
        if (!is_writable())
            return -1;
        const int written =
            SSL_write(m_ssl, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return written > 0 ? written : -1;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (getpeername(m_socket, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            address(storage, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        if (getsockname(m_socket, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            address(storage, length, ip, port);
    }

    socket_t socket() const override { return m_socket; }

private:
    socket_t m_socket;
    SSL *m_ssl;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
};

} // namespace

bool PipelinedTlsServer::process_and_close_socket(socket_t socket) {
    // The library leaves Nagle's algorithm on: a small answer written after its headers would
    // wait for the client's delayed acknowledgement, about 40 ms on every exchange.
    const int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Bounds the handshake and a read of a partly arrived record; the stream waits for the rest.
    const timeval timeout{static_cast<time_t>(read_timeout_sec_),
                          static_cast<suseconds_t>(read_timeout_usec_)};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    bool served = false;
    SSL *ssl = SSL_new(ssl_context());
    if (ssl && SSL_set_fd(ssl, socket) == 1 && SSL_accept(ssl) == 1) {
        TlsStream stream(socket, ssl, milliseconds(read_timeout_sec_, read_timeout_usec_),
                         milliseconds(write_timeout_sec_, write_timeout_usec_));
        bool intact = true;
        for (size_t left = keep_alive_max_count_; left > 0 && awaitRequest(socket, ssl); --left) {
            bool closed = false;
            served = process_request(stream, left == 1, closed,
                                     [ssl](httplib::Request &request) { request.ssl = ssl; });
            intact = served;
            if (!served || closed)
                break;
        }
        if (intact)
            SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    shutdown(socket, SHUT_RDWR);
    close(socket);
    return served;
}

bool PipelinedTlsServer::awaitRequest(socket_t socket, SSL *ssl) const {
    const int keepAliveMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);
    for (int waited = 0; waited < keepAliveMs; waited += StopCheckMs) {
        if (svr_sock_ == INVALID_SOCKET)
            return false;
        if (SSL_has_pending(ssl))
            return true;
        pollfd entry{socket, POLLIN, 0};
        const int ready = poll(&entry, 1, StopCheckMs);
        if (ready != 0)
            return ready > 0;
    }
    return false;
}
