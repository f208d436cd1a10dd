#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace
{
bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}
}  // namespace

LoopbackServer::LoopbackServer(int receiveBuffer, std::chrono::seconds lifetime)
    : m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_thread.join();
    ::close(m_listener);
}

void LoopbackServer::send(const std::string& bytes, size_t chunk, std::chrono::milliseconds gap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([bytes, chunk, gap](int client) {
        const size_t piece = chunk == 0 ? bytes.size() : chunk;
        for (size_t offset = 0; offset < bytes.size(); offset += piece)
        {
            if (offset > 0 && gap.count() > 0)
                std::this_thread::sleep_for(gap);
            if (!sendAll(client, bytes.data() + offset, std::min(piece, bytes.size() - offset)))
                return false;
        }
        return true;
    });
}

void LoopbackServer::pause(std::chrono::milliseconds duration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([duration](int) {
        std::this_thread::sleep_for(duration);
        return true;
    });
}

void LoopbackServer::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([](int) { return false; });
}

void LoopbackServer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([](int client) {
        const linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return false;
    });
}

void LoopbackServer::setReading(bool reading)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reading = reading;
}

bool LoopbackServer::clientConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool LoopbackServer::clientGone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gone;
}

std::string LoopbackServer::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool LoopbackServer::idle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_actions.empty() && !m_busy;
}

void LoopbackServer::run()
{
    while (std::chrono::steady_clock::now() < m_deadline)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        serveClient(client);
        ::close(client);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gone = true;
        return;
    }
}

void LoopbackServer::serveClient(int client)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = true;
    }
    while (std::chrono::steady_clock::now() < m_deadline)
    {
        std::function<bool(int)> action;
        bool reading = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (!m_actions.empty())
            {
                action = std::move(m_actions.front());
                m_actions.pop_front();
                m_busy = true;
            }
            reading = m_reading;
        }
        if (action && !runAction(client, action))
            return;

        if (!reading)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, action ? 0 : 10) <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(buffer, static_cast<size_t>(count));
    }
}

bool LoopbackServer::runAction(int client, const std::function<bool(int)>& action)
{
    const bool goOn = action(client);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
    return goOn;
}
