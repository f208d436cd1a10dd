// A stand-in brenvad server: serves any number of Pelvaro clients on one port
// with a demonstration stream, a scenario file or a burst, and answers their
// commands. Everything it does is logged to standard output, passwords masked.

#include "demo_events.h"
#include "line_framer.h"
#include "scenario.h"
#include "server_lines.h"
#include "server_options.h"
#include "server_replies.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <list>
#include <sstream>

namespace
{
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int)
{
    g_stopRequested = 1;
}

// Bytes a client has not read yet stay queued up to this size; a burst is
// topped up to it, so memory stays flat whatever N is.
constexpr size_t kOutputHighWater = 256 * 1024;

struct Client
{
    Client(int socket, std::string name) : fd(socket), peer(std::move(name)) {}

    int fd;
    std::string peer;
    LineFramer framer;
    std::string output;
    size_t scriptStep = 0;
    Clock::time_point nextStepAt = Clock::now();
    long burstSent = 0;
    bool closeWhenFlushed = false;
    bool gone = false;
};

void logLine(const std::string& text)
{
    std::cout << text << std::endl;
}

int fail(const std::string& message)
{
    std::cerr << "brenvad-testserver: error: " << message << std::endl;
    return 2;
}

int listenOn(const std::string& host, std::uint16_t port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
    {
        error = "bad host '" + host + "': give a numeric address such as 127.0.0.1";
        return -1;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool listening = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0;
    freeaddrinfo(found);
    if (!listening)
    {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t boundPort(int listener)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

std::string describeMode(const ServerOptions& options)
{
    if (!options.scriptPath.empty())
        return "scenario " + options.scriptPath;
    if (options.burstLines > 0)
        return "burst of " + std::to_string(options.burstLines) + " lines";
    std::ostringstream text;
    text << "demonstration stream, one event every " << options.intervalSeconds << " s";
    return text.str();
}

std::string peerName(const sockaddr_storage& address)
{
    char host[NI_MAXHOST] = "?";
    char service[NI_MAXSERV] = "?";
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, service,
                sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + service;
}

bool toIsoLatin1(const std::string& utf8, std::string& bytes)
{
    return convertTextToBytes(wxString::FromUTF8(utf8.c_str(), utf8.size()), bytes);
}

class TestServer
{
public:
    TestServer(const ServerOptions& options, const Account& account, std::vector<ScenarioStep> scenario, int listener)
        : m_options(options), m_account(account), m_scenario(std::move(scenario)), m_listener(listener)
    {
    }

    void run();

private:
    bool demonstrating() const { return m_options.scriptPath.empty() && m_options.burstLines == 0; }
    Clock::duration interval() const
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_options.intervalSeconds));
    }

    void acceptClients();
    void readFrom(Client& client);
    void writeTo(Client& client);
    void advanceScenario(Client& client);
    void topUpBurst(Client& client);
    void broadcastDemoEvent();
    void dropGoneClients();
    int pollTimeoutMs() const;

    const ServerOptions& m_options;
    const Account m_account;
    const std::vector<ScenarioStep> m_scenario;
    int m_listener;
    std::list<Client> m_clients;
    size_t m_demoIndex = 0;
    Clock::time_point m_nextDemoAt = Clock::now();
};

void TestServer::run()
{
    std::vector<pollfd> waiting;
    while (!g_stopRequested)
    {
        waiting.assign(1, pollfd{m_listener, POLLIN, 0});
        for (const Client& client : m_clients)
            waiting.push_back({client.fd, static_cast<short>(POLLIN | (client.output.empty() ? 0 : POLLOUT)), 0});
        if (::poll(waiting.data(), waiting.size(), pollTimeoutMs()) < 0 && errno != EINTR)
            break;

        if (waiting[0].revents & POLLIN)
            acceptClients();
        size_t index = 1;
        for (Client& client : m_clients)
        {
            const short events = index < waiting.size() ? waiting[index++].revents : 0;
            if (events & (POLLIN | POLLHUP | POLLERR))
                readFrom(client);
            advanceScenario(client);
            topUpBurst(client);
            if (!client.gone && !client.output.empty())
                writeTo(client);
        }
        if (demonstrating() && Clock::now() >= m_nextDemoAt)
            broadcastDemoEvent();
        dropGoneClients();
    }
    for (Client& client : m_clients)
        ::close(client.fd);
    logLine("stopped");
}

int TestServer::pollTimeoutMs() const
{
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(200);
    if (demonstrating())
        next = std::min(next, m_nextDemoAt);
    for (const Client& client : m_clients)
        if (client.scriptStep < m_scenario.size())
            next = std::min(next, client.nextStepAt);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::max<long long>(wait, 0));
}

void TestServer::acceptClients()
{
    for (;;)
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        m_clients.emplace_back(fd, peerName(address));
        logLine("client " + m_clients.back().peer + " connected");
    }
}

void TestServer::readFrom(Client& client)
{
    char buffer[16384];
    const ssize_t count = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
    {
        client.gone = true;
        return;
    }
    if (count < 0)
        return;
    std::vector<FramedLine> lines;
    client.framer.feed(buffer, static_cast<size_t>(count), lines);
    for (const FramedLine& line : lines)
    {
        const Reply reply = replyToCommand(line.bytes, m_account, m_clients.size());
        logLine("client " + client.peer + ": " + reply.log);
        client.output += reply.line;
    }
}

void TestServer::writeTo(Client& client)
{
    const ssize_t sent = ::send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR)
        client.gone = true;
    else if (sent > 0)
        client.output.erase(0, static_cast<size_t>(sent));
    if (client.output.empty() && client.closeWhenFlushed)
        client.gone = true;
}

void TestServer::advanceScenario(Client& client)
{
    while (!client.closeWhenFlushed && client.scriptStep < m_scenario.size() && Clock::now() >= client.nextStepAt)
    {
        const ScenarioStep& step = m_scenario[client.scriptStep++];
        switch (step.kind)
        {
        case ScenarioStep::Kind::Send:
            client.output += step.bytes;
            break;
        case ScenarioStep::Kind::Wait:
            client.nextStepAt = Clock::now() + step.pause;
            break;
        case ScenarioStep::Kind::Close:
            client.closeWhenFlushed = true;
            logLine("client " + client.peer + ": scenario closes the connection");
            break;
        }
    }
    if (client.closeWhenFlushed && client.output.empty())
        client.gone = true;
}

void TestServer::topUpBurst(Client& client)
{
    if (client.burstSent >= m_options.burstLines)
        return;
    while (client.output.size() < kOutputHighWater && client.burstSent < m_options.burstLines)
        client.output += burstLine(static_cast<size_t>(client.burstSent++));
    if (client.burstSent == m_options.burstLines)
        logLine("client " + client.peer + ": burst of " + std::to_string(m_options.burstLines) + " lines queued");
}

void TestServer::broadcastDemoEvent()
{
    const std::string line = demoEventLine(m_demoIndex++, clockNow());
    for (Client& client : m_clients)
        if (client.output.size() < kOutputHighWater)
            client.output += line;
    m_nextDemoAt = Clock::now() + interval();
}

void TestServer::dropGoneClients()
{
    for (auto it = m_clients.begin(); it != m_clients.end();)
    {
        if (!it->gone)
        {
            ++it;
            continue;
        }
        logLine("client " + it->peer + " left");
        ::close(it->fd);
        it = m_clients.erase(it);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    ServerOptions options;
    std::string error;
    if (!parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return fail(error + " (see --help)");
    if (options.help)
    {
        std::cout << kServerUsage;
        return 0;
    }

    Account account;
    if (!toIsoLatin1(options.user, account.user) || !toIsoLatin1(options.password, account.password))
        return fail("user name and password must be ISO-8859-1 text");

    std::vector<ScenarioStep> scenario;
    if (!options.scriptPath.empty())
    {
        std::ifstream file(options.scriptPath, std::ios::binary);
        if (!file)
            return fail("cannot read script '" + options.scriptPath + "': " + std::strerror(errno));
        if (!parseScenario(file, scenario, error))
            return fail("script '" + options.scriptPath + "', " + error);
    }

    const int listener = listenOn(options.host, options.port, error);
    if (listener < 0)
        return fail(error);

    struct sigaction stop{};
    stop.sa_handler = requestStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    logLine("brenvad-testserver listening on " + options.host + ":" + std::to_string(boundPort(listener)) + " (" +
            describeMode(options) + "; login user '" + options.user + "')");

    TestServer(options, account, std::move(scenario), listener).run();
    ::close(listener);
    return 0;
}
