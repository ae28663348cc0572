#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kast::testing {

// An HTTP server on 127.0.0.1 for one test: routes are set on server() before Start(); it listens
// on a port of its own on a thread and stops when the test ends.
class LocalHttpServer {
public:
    LocalHttpServer() { m_port = m_server.bind_to_any_port("127.0.0.1"); }
    // On a port chosen by the test (a server that was not there before); 0 from port() if taken.
    explicit LocalHttpServer(int port) { m_port = m_server.bind_to_port("127.0.0.1", port) ? port : 0; }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return m_server; }
    int port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    void Start() {
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 2000 && !m_server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop() {
        m_server.stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nothing listens on: a server that is not there.
inline int UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(addr);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

} // namespace kast::testing
