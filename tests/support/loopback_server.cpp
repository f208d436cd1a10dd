/*
 * Plays a scripted peer for one TCP client on a background thread. The calls that script it queue
 * closures or set flags under m_mutex, and the server thread picks them up. There run waits for
 * the client, then serveClient takes at most one action from the queue and makes one short read
 * per pass. That goes on until an action returns false, the client ends, the deadline passes or
 * the destructor sets m_stop; run then closes the connection and reports the client gone.
 */
#include "loopback_server.h"

#include <asio.hpp>

#include <stdexcept>

using asio::ip::tcp;

// The server's sockets live on its own thread: only run() and what it calls
// touch them once the constructor has returned.
struct LoopbackServer::Sockets
{
    asio::io_context io;
    tcp::acceptor acceptor{io};
    tcp::socket client{io};
    char buffer[65536];
    // True from the start of a read until its handler has run. It keeps a second read from
    // starting, as both would write into buffer.
    bool readPending = false;
    bool clientEnded = false;
};

namespace
{
bool sendAll(tcp::socket& client, const char* data, size_t size)
{
    asio::error_code error;
    asio::write(client, asio::buffer(data, size), error);
    return !error;
}
}  // namespace

LoopbackServer::LoopbackServer(int receiveBuffer, std::chrono::seconds lifetime)
    : m_sockets(std::make_unique<Sockets>()), m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    tcp::acceptor& acceptor = m_sockets->acceptor;
    asio::error_code error;
    acceptor.open(tcp::v4(), error);
    // Set before listen, so that a connection has the small buffer from its handshake on. Each
    // step here runs only if those before it succeeded, so error keeps the first failure.
    if (!error && receiveBuffer > 0)
        acceptor.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), error);
    if (!error)
        acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), error);
    if (!error)
        acceptor.listen(4, error);
    if (error)
        throw std::runtime_error("loopback server: cannot listen: " + error.message());
    m_port = acceptor.local_endpoint().port();
    // Started last, because run uses the sockets and the deadline at once.
    m_thread = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // The flag is looked at between actions, so the join lasts until a running pause or send is
    // over.
    m_thread.join();
}

void LoopbackServer::send(const std::string& bytes, size_t chunk, std::chrono::milliseconds gap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([bytes, chunk, gap](Sockets& sockets) {
        // With 10 bytes and a chunk of 4 the pieces are 4, 4 and 2 bytes, with the gap before the
        // second and the third. Empty bytes make piece 0, but then the loop body never runs.
        const size_t piece = chunk == 0 ? bytes.size() : chunk;
        for (size_t offset = 0; offset < bytes.size(); offset += piece)
        {
            if (offset > 0 && gap.count() > 0)
                std::this_thread::sleep_for(gap);
            if (!sendAll(sockets.client, bytes.data() + offset, std::min(piece, bytes.size() - offset)))
                return false;
        }
        return true;
    });
}

void LoopbackServer::pause(std::chrono::milliseconds duration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([duration](Sockets&) {
        std::this_thread::sleep_for(duration);
        return true;
    });
}

void LoopbackServer::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // False makes serveClient return, and run closes the socket. Actions queued after this one are
    // not run.
    m_actions.push_back([](Sockets&) { return false; });
}

void LoopbackServer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([](Sockets& sockets) {
        asio::error_code ignored;
        // Lingering for 0 seconds makes the close in run drop unsent data and send a RST.
        sockets.client.set_option(asio::socket_base::linger(true, 0), ignored);
        return false;
    });
}

void LoopbackServer::setReceiveBuffer(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.push_back([bytes](Sockets& sockets) {
        asio::error_code error;
        sockets.client.set_option(asio::socket_base::receive_buffer_size(bytes), error);
        return !error;
    });
}

void LoopbackServer::setReading(bool reading)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Not queued like the actions: serveClient reads the flag on its next pass, even if actions
    // are still waiting.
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
    // An action leaves the queue before it runs, so an empty queue alone would not mean that it is
    // done.
    return m_actions.empty() && !m_busy;
}

void LoopbackServer::run()
{
    Sockets& sockets = *m_sockets;
    bool accepted = false;
    sockets.acceptor.async_accept(sockets.client, [&accepted](const asio::error_code& error) {
        accepted = !error;
    });
    while (!accepted && std::chrono::steady_clock::now() < m_deadline)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
        }
        // Waits in slices of 20 ms, so that m_stop and the deadline are noticed while no client
        // comes.
        sockets.io.run_one_for(std::chrono::milliseconds(20));
    }
    if (accepted)
        serveClient();

    // Ends what is still pending, and runs its handlers while what they use
    // is still there. The listener stays bound until this object goes.
    asio::error_code ignored;
    sockets.client.close(ignored);
    sockets.acceptor.cancel(ignored);
    // A context that ran out of work stays stopped, and run would return at once without this. The
    // accept handler refers to the local accepted, so it must have run before this method returns.
    sockets.io.restart();
    sockets.io.run();
    if (accepted)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gone = true;
    }
}

void LoopbackServer::serveClient()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = true;
    }
    while (std::chrono::steady_clock::now() < m_deadline)
    {
        Action action;
        bool reading = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (!m_actions.empty())
            {
                action = std::move(m_actions.front());
                m_actions.pop_front();
                // Set under the same lock that takes the action out, so idle never sees a moment
                // with neither. The action itself runs unlocked, which lets other threads queue
                // more or call received while it sleeps.
                m_busy = true;
            }
            reading = m_reading;
        }
        if (action && !runAction(action))
            return;

        if (!reading)
        {
            stopReading();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // After an action the read only polls, so the next queued action follows without a 10 ms
        // wait.
        readOnce(!action);
        if (m_sockets->clientEnded)
            return;
    }
}

// Reads what the client sent, waiting up to 10 ms for it unless told not to.
void LoopbackServer::readOnce(bool waitForData)
{
    Sockets& sockets = *m_sockets;
    if (!sockets.readPending)
    {
        sockets.readPending = true;
        sockets.client.async_read_some(asio::buffer(sockets.buffer),
                                       [this, &sockets](const asio::error_code& error, size_t count) {
                                           sockets.readPending = false;
                                           // An aborted read comes from the server's own cancel or
                                           // close, so it must not count as the client's end.
                                           if (error == asio::error::operation_aborted)
                                               return;
                                           if (error)
                                           {
                                               sockets.clientEnded = true;
                                               return;
                                           }
                                           std::lock_guard<std::mutex> lock(m_mutex);
                                           m_received.append(sockets.buffer, count);
                                       });
    }
    sockets.io.restart();
    if (waitForData)
        sockets.io.run_one_for(std::chrono::milliseconds(10));
    else
        sockets.io.poll_one();
}

// A read still pending would take in what the client sends while the server
// is meant not to read; cancel it, keeping whatever it had already got.
void LoopbackServer::stopReading()
{
    Sockets& sockets = *m_sockets;
    if (!sockets.readPending)
        return;
    asio::error_code ignored;
    sockets.client.cancel(ignored);
    sockets.io.restart();
    // Waits for the handler, not just for the cancel: a read that had already completed still
    // appends its bytes to m_received here.
    while (sockets.readPending)
        sockets.io.run_one();
}

bool LoopbackServer::runAction(const Action& action)
{
    const bool goOn = action(*m_sockets);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
    return goOn;
}
