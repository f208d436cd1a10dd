#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs the bundled test server program on 127.0.0.1 and a free port. The
// server ends with this object, or with the test process if that dies first.
class TestServerProcess
{
public:
    explicit TestServerProcess(const std::vector<std::string>& args);
    ~TestServerProcess();

    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    // 0 until the server has said where it listens.
    std::uint16_t port() const;
    // What the server wrote to standard output and standard error so far. It
    // is all of it once waitForExit() or stop() has returned a status.
    std::string output() const;
    // Waits for the server to end by itself, up to `timeoutMs`; -1 if it did not.
    int waitForExit(int timeoutMs);
    // Asks the server to stop, as Ctrl-C or a service manager would, and
    // returns its exit status (-1 if it ended by a signal).
    int stop();

private:
    void collectOutput(int pipe);
    void ended(int waitStatus);

    int m_pid = -1;
    int m_status = -1;
    bool m_ended = false;
    mutable std::mutex m_mutex;
    std::string m_output;
    std::thread m_reader;
};

extern const char* const kTestServerPath;
