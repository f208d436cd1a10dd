#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Where the server says it listens, from its "listening on ADDRESS:PORT ("
// line: the address as written there ("127.0.0.1", "[::1]") and the port.
struct ListeningEndpoint
{
    std::string address;
    std::uint16_t port = 0;
};
// The endpoint in the server's `output`; empty, with port 0, until the line
// has come as far as the text after the port.
ListeningEndpoint listeningEndpoint(const std::string& output);

// Runs the bundled test server program on 127.0.0.1 and a free port. The
// server ends with this object, or with the test process if that dies first.
class TestServerProcess
{
public:
    // Whether standard error is collected with standard output, in the order
    // written, or apart from it.
    enum class Streams
    {
        Together,
        Apart,
        // Standard output is a pipe whose reading end is closed already, as
        // `| head -1` leaves it; standard error is collected.
        OutputClosed,
    };

    // `descriptorLimit` > 0 allows the server that many open descriptors
    // (RLIMIT_NOFILE); Windows has no such limit and ignores it.
    explicit TestServerProcess(const std::vector<std::string>& args, Streams streams = Streams::Together,
                               int descriptorLimit = 0);
    ~TestServerProcess();

    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    // 0 until the server has said where it listens.
    std::uint16_t port() const;
    // What the server wrote to standard output (and, with Streams::Together,
    // to standard error) so far. It is all of it once waitForExit() or stop()
    // has returned a status.
    std::string output() const;
    // What output() holds from byte `at` on: waiting for a line, a test
    // reads only what is new, not the whole log again and again.
    std::string outputFrom(size_t at) const;
    // What it wrote to standard error, with Streams::Apart; empty otherwise.
    std::string errors() const;
    // Waits for the server to end by itself, up to `timeoutMs`; -1 if it did not.
    int waitForExit(int timeoutMs);
    // Ends the server's standard input, on which it stops cleanly (it runs
    // with --stop-at-eof), and returns its exit status; -1 if it did not stop
    // within 30 s and had to be killed, or ended by a signal.
    int stop();
    // The processor time the server used, once it has ended.
    double cpuSeconds() const { return m_cpuSeconds; }
    // The most memory the server has held so far (its peak resident set, the
    // peak working set on Windows), while it runs; 0 if the system does not say.
    std::uintmax_t peakMemoryBytes() const;
#ifndef _WIN32
    // Stops it as Ctrl-C (SIGINT) or a service manager (SIGTERM) would.
    int stopWithSignal(int signal);
#endif

private:
    struct Child;  // the system's handles of the process and of its standard input

    // The arguments the server runs with: on loopback, on a free port,
    // stopping at the end of its standard input, then `args`.
    static std::vector<std::string> argumentsWith(const std::vector<std::string>& args);
    // Collects into `into`, on a thread of its own, what `readSome` reads
    // until it returns 0 at the end of the pipe.
    void startReader(std::string& into, std::function<size_t(char*, size_t)> readSome);
    void closeInput();
    // Kills a server that would not stop and waits for its end (status -1).
    void killAndWait();
    // Takes the exit status once the process is gone; the output is whole
    // only once each reader has met the end of its pipe.
    void ended(int status, double cpuSeconds);

    std::unique_ptr<Child> m_child;
    int m_status = -1;
    double m_cpuSeconds = 0;
    bool m_ended = false;
    mutable std::mutex m_mutex;
    std::string m_output;
    std::string m_errors;
    std::vector<std::thread> m_readers;
};

// Waits until the server's output holds `text` `times` times, or `timeout`
// passes. Only what is new is read at each look: a flood of commands makes a
// log of megabytes, and reading it whole every few milliseconds held up the
// server's writes.
bool waitForOutput(const TestServerProcess& server, const std::string& text, size_t times = 1,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
