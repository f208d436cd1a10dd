// A stand-in brenvad server: serves any number of Pelvaro clients on one port
// with a demonstration stream, a scenario file or a burst, and answers their
// commands. Everything it does is logged to standard output, passwords masked.

// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include "demo_events.h"
#include "input_end_watch.h"
#include "line_framer.h"
#include "scenario.h"
#include "server_limits.h"
#include "server_lines.h"
#include "server_options.h"
#include "server_replies.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <list>
#include <memory>
#include <sstream>
#include <system_error>
#include <optional>

namespace
{
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// An accept that fails for lack of descriptors fails again at once; it is
// tried again after this pause, not in a loop that takes a whole core.
constexpr auto kAcceptRetry = std::chrono::milliseconds(200);
// A write hands the connection at most this much at a time, as asio's own
// composed writes do. Handed the whole queue at once, the server under Wine
// read no more from a client that did not read its replies, which so was
// never dropped.
constexpr size_t kLargestWrite = 64 * 1024;
// After a scenario's close the server still reads, and throws away, what the
// client sends for up to this long: closing with unread input would send a
// reset, which throws away what the client has not read yet.
constexpr auto kCloseDrain = std::chrono::seconds(2);

struct Client
{
    Client(tcp::socket connected, std::string name)
        : socket(std::move(connected)), scriptTimer(socket.get_executor()), stallTimer(socket.get_executor()),
          peer(std::move(name))
    {
    }

    // Bytes queued for the connection, and those with the replies held back.
    size_t unsent() const { return output.size() + sending.size() - sent; }
    size_t queued() const { return unsent() + heldReplies.size(); }

    tcp::socket socket;
    asio::steady_timer scriptTimer;
    asio::steady_timer stallTimer;  // runs while a write takes nothing
    std::string peer;
    LineFramer framer{kMaxClientLineBytes};
    char input[16384];
    std::string output;       // waiting for the next write
    std::string sending;      // handed to the writes in progress
    size_t sent = 0;          // of `sending`, taken by the connection
    std::string heldReplies;  // replies held back until the step being queued is whole
    size_t scriptStep = 0;
    size_t stepQueued = 0;  // of the step at scriptStep, queued so far
    bool waitingForStep = false;
    long burstSent = 0;
    bool closeWhenFlushed = false;
    bool closing = false;  // its side is shut down; input is read and dropped
    bool gone = false;
    bool dropped = false;
};

using ClientPtr = std::shared_ptr<Client>;

// Set once the log cannot be written (its reader went, as after `| head`):
// the server then stops, as it would with nobody to tell what it does.
bool g_logLost = false;
asio::io_context* g_stopWhenLogLost = nullptr;

// Text from a client or a script goes through printable() before it gets here.
void logLine(const std::string& text)
{
    std::cout << text << std::endl;
    if (std::cout || g_logLost)
        return;
    g_logLost = true;
    if (g_stopWhenLogLost)
        g_stopWhenLogLost->stop();
}

// Exit statuses the GNU way: 1 for a failure at run time, 2 for a wrong command line.
constexpr int kRunFailure = 1;
constexpr int kUsageError = 2;

int fail(const std::string& message, int status = kRunFailure)
{
    std::cerr << "brenvad-testserver: error: " << message << std::endl;
    return status;
}

// IPv6 addresses in brackets, so that the port after the colon stays readable.
std::string describeEndpoint(const tcp::endpoint& endpoint)
{
    asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    const std::string port = std::to_string(endpoint.port());
    if (address.is_v6())
        return "[" + address.to_string() + "]:" + port;
    return address.to_string() + ":" + port;
}

bool openListener(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, asio::error_code& error)
{
    acceptor.open(endpoint.protocol(), error);
    if (error)
        return false;
#ifndef _WIN32
    // Lets a restarted server take its port back at once. On Windows the same
    // option would let a second server take a port that is still in use.
    acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(16, error);
    if (error)
        acceptor.close();
    return !error;
}

// Listens on the first address `host` resolves to that accepts a listener.
bool listenOn(tcp::acceptor& acceptor, const std::string& host, std::uint16_t port, std::string& error)
{
    asio::error_code code;
    tcp::resolver resolver(acceptor.get_executor());
    const auto found = resolver.resolve(host, std::to_string(port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, code);
    if (code || found.empty())
    {
        error = "bad host '" + host + "': " + (code ? code.message() : std::string("no address found"));
        return false;
    }
    for (const auto& entry : found)
        if (openListener(acceptor, entry.endpoint(), code))
            return true;
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + code.message();
    return false;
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

bool toIsoLatin1(const std::string& utf8, std::string& bytes)
{
    return convertTextToBytes(wxString::FromUTF8(utf8.c_str(), utf8.size()), bytes);
}

class TestServer
{
public:
    TestServer(asio::io_context& io, const ServerOptions& options, const Account& account,
               std::vector<ScenarioStep> scenario, tcp::acceptor& acceptor)
        : m_io(io), m_options(options), m_account(account), m_scenario(std::move(scenario)), m_acceptor(acceptor),
          m_demoTimer(io), m_acceptRetry(io), m_stopSignals(io, SIGINT, SIGTERM), m_dueFrom(m_scenario.size() + 1, 0)
    {
        for (size_t step = m_scenario.size(); step-- > 0;)
            if (m_scenario[step].kind == ScenarioStep::Kind::Send)
                m_dueFrom[step] = m_scenario[step].bytes.size() + m_dueFrom[step + 1];
    }

    void run();

private:
    bool demonstrating() const { return m_options.scriptPath.empty() && m_options.burstLines == 0; }
    Clock::duration interval() const
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_options.intervalSeconds));
    }

    void acceptNext();
    void acceptLater(const asio::error_code& error);
    void addClient(tcp::socket socket);
    bool repliesPiledUp(const Client& client) const;
    size_t dueTo(const Client& client) const;
    void closeWhenDrained(const ClientPtr& client);
    void readFrom(const ClientPtr& client);
    void answer(Client& client, size_t count);
    void serve(const ClientPtr& client);
    void writeTo(const ClientPtr& client);
    void writeSomeTo(const ClientPtr& client);
    void dropIfStalled(const ClientPtr& client);
    void advanceScenario(const ClientPtr& client);
    void topUpBurst(Client& client);
    void scheduleDemoEvent();
    void broadcastDemoEvent();
    void drop(const ClientPtr& client);

    asio::io_context& m_io;
    const ServerOptions& m_options;
    const Account m_account;
    const std::vector<ScenarioStep> m_scenario;
    tcp::acceptor& m_acceptor;
    asio::steady_timer m_demoTimer;
    asio::steady_timer m_acceptRetry;
    bool m_acceptFailing = false;
    asio::signal_set m_stopSignals;
    // For each step, the bytes that the sends from it up to the next wait or
    // close hold: what is due to a client at once from there.
    std::vector<size_t> m_dueFrom;
    std::list<ClientPtr> m_clients;
    size_t m_demoIndex = 0;
};

void TestServer::run()
{
    m_stopSignals.async_wait([this](const asio::error_code&, int) { m_io.stop(); });
    acceptNext();
    if (demonstrating())
        broadcastDemoEvent();
    m_io.run();
    for (const ClientPtr& client : m_clients)
    {
        asio::error_code ignored;
        client->socket.close(ignored);
    }
    logLine("stopped");
}

void TestServer::acceptNext()
{
    m_acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        if (error)
        {
            acceptLater(error);
            return;
        }
        if (m_acceptFailing)
            logLine("accepting clients again");
        m_acceptFailing = false;
        addClient(std::move(socket));
        acceptNext();
    });
}

// Logged once for as long as accepting fails, then tried on a timer.
void TestServer::acceptLater(const asio::error_code& error)
{
    if (!m_acceptFailing)
        logLine("cannot accept clients: " + error.message() + "; trying again every " +
                std::to_string(kAcceptRetry.count()) + " ms");
    m_acceptFailing = true;
    m_acceptRetry.expires_after(kAcceptRetry);
    m_acceptRetry.async_wait([this](const asio::error_code& timerError) {
        if (!timerError)
            acceptNext();
    });
}

void TestServer::addClient(tcp::socket socket)
{
    asio::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    const std::string name = peerError ? std::string("?:?") : describeEndpoint(peer);
    if (m_clients.size() >= kMaxClients)
    {
        logLine("client " + name + " refused: " + std::to_string(m_clients.size()) +
                " clients are served already, the most it serves at once");
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    const ClientPtr client = std::make_shared<Client>(std::move(socket), name);
    m_clients.push_back(client);
    logLine("client " + client->peer + " connected");
    readFrom(client);
    serve(client);
}

void TestServer::readFrom(const ClientPtr& client)
{
    client->socket.async_read_some(asio::buffer(client->input), [this, client](const asio::error_code& error,
                                                                                size_t count) {
        if (client->dropped)
            return;
        if (error)
            client->gone = true;
        else
        {
            answer(*client, count);
            if (!client->gone)
                readFrom(client);
        }
        serve(client);
    });
}

void TestServer::answer(Client& client, size_t count)
{
    // Once the scenario has closed, what the client still sends is dropped.
    if (client.closeWhenFlushed)
        return;
    std::vector<FramedLine> lines;
    client.framer.feed(client.input, count, lines);
    // The lines of one read are logged in one write: a client that floods
    // the server with commands would otherwise cost it a write for each.
    std::string log;
    for (const FramedLine& line : lines)
    {
        if (line.bytesCut > 0)
            break;
        const Reply reply = replyToCommand(line.bytes, m_account, m_clients.size());
        log += (log.empty() ? "client " : "\nclient ") + client.peer + ": " + reply.log;
        // A reply never lands inside a step's bytes.
        (client.stepQueued > 0 ? client.heldReplies : client.output) += reply.line;
    }
    if (!log.empty())
        logLine(log);
    const bool overlong = client.framer.unfinishedBytes() > kMaxClientLineBytes ||
                          std::any_of(lines.begin(), lines.end(), [](const FramedLine& line) { return line.bytesCut > 0; });
    if (overlong)
    {
        logLine("client " + client.peer + ": dropped, it sends a line longer than " +
                std::to_string(kMaxClientLineBytes) + " bytes, which no command is");
        client.gone = true;
    }
}

// Runs whatever is due for one client: its scenario, its burst, its output,
// and its removal once it has gone.
void TestServer::serve(const ClientPtr& client)
{
    if (client->dropped)
        return;
    if (repliesPiledUp(*client))
    {
        logLine("client " + client->peer + ": dropped, it does not read its replies (" +
                std::to_string(client->queued()) + " bytes queued)");
        client->gone = true;
    }
    if (client->gone)
    {
        drop(client);
        return;
    }
    advanceScenario(client);
    topUpBurst(*client);
    if (!client->gone && client->sending.empty() && !client->output.empty())
        writeTo(client);
    if (client->closeWhenFlushed && client->queued() == 0 && !client->closing)
        closeWhenDrained(client);
    if (client->gone)
        drop(client);
}

// The output is topped up to the high water at most, a line more for a burst
// or the demonstration; beyond that are replies.
bool TestServer::repliesPiledUp(const Client& client) const
{
    return client.queued() > kMaxUnreadBytes + kOutputHighWater;
}

// What the client still has to take now: its queue, and the rest of the
// sends that the script has for it before its next pause.
size_t TestServer::dueTo(const Client& client) const
{
    const size_t script = client.waitingForStep || client.closeWhenFlushed ? 0 : m_dueFrom[client.scriptStep];
    return client.queued() + script - client.stepQueued;
}

// Everything sent is in the system's hands: the server shuts its side down,
// so that the client reads it all and then the end, and closes once the
// client has closed too, or the drain time is up.
void TestServer::closeWhenDrained(const ClientPtr& client)
{
    client->closing = true;
    asio::error_code ignored;
    client->socket.shutdown(tcp::socket::shutdown_send, ignored);
    client->scriptTimer.expires_after(kCloseDrain);
    client->scriptTimer.async_wait([this, client](const asio::error_code& error) {
        if (error || client->dropped)
            return;
        client->gone = true;
        serve(client);
    });
}

void TestServer::writeTo(const ClientPtr& client)
{
    client->sending.swap(client->output);
    client->sent = 0;
    writeSomeTo(client);
}

// Writes what the connection takes, and watches, while it takes nothing,
// whether the client has stopped reading.
void TestServer::writeSomeTo(const ClientPtr& client)
{
    client->stallTimer.expires_after(kStalledClientTimeout);
    client->stallTimer.async_wait([this, client](const asio::error_code& error) {
        if (!error && !client->dropped)
            dropIfStalled(client);
    });
    client->socket.async_write_some(
        asio::buffer(client->sending.data() + client->sent,
                     std::min(client->sending.size() - client->sent, kLargestWrite)),
        [this, client](const asio::error_code& error, size_t count) {
            if (client->dropped)
                return;
            client->sent += count;
            if (error)
                client->gone = true;
            else if (client->sent < client->sending.size())
            {
                writeSomeTo(client);
                serve(client);
                return;
            }
            client->stallTimer.cancel();
            client->sending.clear();
            client->sent = 0;
            serve(client);
        });
}

void TestServer::dropIfStalled(const ClientPtr& client)
{
    const size_t due = dueTo(*client);
    if (due <= kMaxUnreadBytes)
        return;
    logLine("client " + client->peer + ": dropped, it does not read the script (" + std::to_string(due) +
            " bytes due, none taken for " + std::to_string(kStalledClientTimeout.count()) + " s)");
    client->gone = true;
    serve(client);
}

void TestServer::advanceScenario(const ClientPtr& client)
{
    while (!client->closeWhenFlushed && !client->waitingForStep && client->scriptStep < m_scenario.size() &&
           client->unsent() < kOutputHighWater)
    {
        const ScenarioStep& step = m_scenario[client->scriptStep];
        if (step.kind == ScenarioStep::Kind::Send)
        {
            // A step is queued a part at a time, as the client takes it, so
            // that no client holds a long step whole.
            const size_t part = std::min(kOutputHighWater - client->unsent(), step.bytes.size() - client->stepQueued);
            client->output.append(step.bytes, client->stepQueued, part);
            client->stepQueued += part;
            if (client->stepQueued < step.bytes.size())
                break;
            client->stepQueued = 0;
            client->output += client->heldReplies;
            client->heldReplies.clear();
            ++client->scriptStep;
            continue;
        }
        ++client->scriptStep;
        switch (step.kind)
        {
        case ScenarioStep::Kind::Send:
            break;
        case ScenarioStep::Kind::Wait:
            client->waitingForStep = true;
            client->scriptTimer.expires_after(step.pause);
            client->scriptTimer.async_wait([this, client](const asio::error_code& error) {
                if (error || client->dropped)
                    return;
                client->waitingForStep = false;
                serve(client);
            });
            break;
        case ScenarioStep::Kind::Close:
            client->closeWhenFlushed = true;
            logLine("client " + client->peer + ": scenario closes the connection");
            break;
        }
    }
}

void TestServer::topUpBurst(Client& client)
{
    if (client.burstSent >= m_options.burstLines)
        return;
    while (client.queued() < kOutputHighWater && client.burstSent < m_options.burstLines)
        client.output += burstLine(static_cast<size_t>(client.burstSent++));
    if (client.burstSent == m_options.burstLines)
        logLine("client " + client.peer + ": burst of " + std::to_string(m_options.burstLines) + " lines queued");
}

void TestServer::broadcastDemoEvent()
{
    const std::string line = demoEventLine(m_demoIndex++, clockNow());
    const std::list<ClientPtr> clients = m_clients;
    for (const ClientPtr& client : clients)
    {
        if (client->queued() < kOutputHighWater)
            client->output += line;
        serve(client);
    }
    m_demoTimer.expires_after(interval());
    m_demoTimer.async_wait([this](const asio::error_code& error) {
        if (!error)
            broadcastDemoEvent();
    });
}

void TestServer::drop(const ClientPtr& client)
{
    client->dropped = true;
    logLine("client " + client->peer + " left");
    asio::error_code ignored;
    client->scriptTimer.cancel();
    client->stallTimer.cancel();
    client->socket.close(ignored);
    m_clients.remove(client);
}
}  // namespace

int main(int argc, char** argv)
{
    InputEndWatch::openClosedInput();
#ifdef SIGPIPE
    // A log whose reader has gone is noticed at the next write instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    ServerOptions options;
    std::string error;
    if (!parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return fail(error + " (see --help)", kUsageError);
    if (options.help || options.version)
    {
        std::cout << (options.help ? kServerUsage : serverVersionText()) << std::flush;
        return std::cout ? 0 : kRunFailure;
    }

    Account account;
    if (!toIsoLatin1(options.user, account.user) || !toIsoLatin1(options.password, account.password))
        return fail("user name and password must be ISO-8859-1 text", kUsageError);

    std::vector<ScenarioStep> scenario;
    if (!options.scriptPath.empty() && !loadScenario(options.scriptPath, scenario, error))
        return fail(error);

    asio::io_context io;
    tcp::acceptor acceptor(io);
    if (!listenOn(acceptor, options.host, options.port, error))
        return fail(error);

    // Built before the announcement, which is what a supervisor waits for:
    // from then on SIGINT and SIGTERM are caught, and queued until it runs.
    TestServer server(io, options, account, std::move(scenario), acceptor);
    g_stopWhenLogLost = &io;
    logLine("brenvad-testserver listening on " + describeEndpoint(acceptor.local_endpoint()) + " (" +
            describeMode(options) + "; login user '" + options.user + "')");
    // Stops the server once standard input ends, the same way as SIGINT and
    // SIGTERM do; its thread has ended when the server has.
    std::optional<InputEndWatch> inputEnd;
    try
    {
        if (options.stopAtEndOfInput)
            inputEnd.emplace([&io] { io.stop(); });
    }
    catch (const std::system_error& error)
    {
        return fail(error.what());
    }
    server.run();
    inputEnd.reset();
    return g_logLost ? fail("stopped, its standard output is closed") : 0;
}
