#pragma once

#include <cstdint>
#include <memory>

// A port on 127.0.0.1 that refuses connections: bound, so that no one else can
// take it while this object lives, but not listening.
class RefusedPort
{
public:
    RefusedPort();
    ~RefusedPort();

    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    std::uint16_t port() const { return m_port; }

private:
    struct Socket;
    std::unique_ptr<Socket> m_socket;
    std::uint16_t m_port = 0;
};
