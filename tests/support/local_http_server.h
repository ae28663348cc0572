#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace kast::testing {

// An HTTP server on 127.0.0.1 for one test: routes are set on server() before Start(); it listens
// on a port of its own on a thread and stops when the test ends.
class LocalHttpServer {
public:
    LocalHttpServer() { m_port = m_server.bind_to_any_port("127.0.0.1"); }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return m_server; }
    int port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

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

} // namespace kast::testing
