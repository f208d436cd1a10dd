#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A scripted TCP server on 127.0.0.1 and an ephemeral port, for one client.
// It runs on a thread of its own, records every byte the client sends, and
// stops by itself after `lifetime` even if nobody stops it.
class LoopbackServer
{
public:
    // `receiveBuffer` > 0 shrinks the kernel's receive buffer, so that a client's
    // writes back up soon once the server stops reading.
    explicit LoopbackServer(int receiveBuffer = 0, std::chrono::seconds lifetime = std::chrono::seconds(280));
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return m_port; }

    // Sends `bytes` in pieces of `chunk` bytes (0: all at once), with `gap`
    // between the pieces. Actions run in the order they were asked for.
    void send(const std::string& bytes, size_t chunk = 0,
              std::chrono::milliseconds gap = std::chrono::milliseconds(0));
    void pause(std::chrono::milliseconds duration);
    void close();
    // Closes with a reset (RST) instead of an orderly shutdown.
    void reset();
    // While false, the server reads nothing, so the client's writes back up.
    void setReading(bool reading);
    // Sets the kernel's receive buffer of the connection to the client to
    // about `bytes` (the kernel has a floor), without telling the client: a
    // smaller one takes back the window offered, where the kernel lets it.
    void setReceiveBuffer(int bytes);

    bool clientConnected() const;
    bool clientGone() const;
    std::string received() const;
    // True once every action asked for so far has run.
    bool idle() const;

private:
    struct Sockets;
    using Action = std::function<bool(Sockets&)>;

    void run();
    void serveClient();
    bool runAction(const Action& action);
    void readOnce(bool waitForData);
    void stopReading();

    std::unique_ptr<Sockets> m_sockets;
    std::uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_deadline;

    mutable std::mutex m_mutex;
    std::deque<Action> m_actions;
    std::string m_received;
    bool m_connected = false;
    bool m_gone = false;
    bool m_reading = true;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
