/*
 * Covers what running the test server needs on either platform: its arguments, the threads that
 * drain its pipes, and the order in which it is stopped. Reader threads append to the output
 * strings under one mutex, which the accessors take too, so a test can look at the log while the
 * server still writes. Once the process is gone, ended() records its status and joins the readers.
 * waitForOutput() polls the growing log piece by piece.
 */
#include "testserver_process.h"

#include "wait.h"

#include <algorithm>
#include <cstdlib>

ListeningEndpoint listeningEndpoint(const std::string& output)
{
    const std::string marker = "listening on ";
    const size_t start = output.find(marker);
    // The port counts only once the text after it has come, not cut by a read.
    const size_t end = start == std::string::npos ? start : output.find(" (", start);
    if (end == std::string::npos)
        return {};
    const std::string endpoint = output.substr(start + marker.size(), end - start - marker.size());
    // An IPv6 address holds colons of its own; the port follows the last.
    const size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos)
        return {};
    return {endpoint.substr(0, colon),
            static_cast<std::uint16_t>(std::strtoul(endpoint.c_str() + colon + 1, nullptr, 10))};
}

std::vector<std::string> TestServerProcess::argumentsWith(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"--host", "127.0.0.1", "--port", "0", "--stop-at-eof"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

void TestServerProcess::startReader(std::string& into, std::function<size_t(char*, size_t)> readSome)
{
    m_readers.emplace_back([this, &into, readSome = std::move(readSome)] {
        char buffer[4096];
        while (const size_t count = readSome(buffer, sizeof buffer))
        {
            // Locked only after the read has returned, so a reader blocked on a quiet pipe does
            // not hold up output().
            std::lock_guard<std::mutex> lock(m_mutex);
            into.append(buffer, count);
        }
    });
}

void TestServerProcess::ended(int status, double cpuSeconds)
{
    m_ended = true;
    m_status = status;
    m_cpuSeconds = cpuSeconds;
    // The process is gone, but its last words may still sit in the pipes.
    for (std::thread& reader : m_readers)
        reader.join();
    m_readers.clear();
}

int TestServerProcess::stop()
{
    // A repeated call, as when the destructor follows a test's own stop(), gives the recorded
    // status again.
    if (m_ended)
        return m_status;
    closeInput();
    waitForExit(30000);
    if (!m_ended)
        killAndWait();
    return m_status;
}

std::uint16_t TestServerProcess::port() const
{
    return listeningEndpoint(output()).port;
}

std::string TestServerProcess::output() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
}

std::string TestServerProcess::outputFrom(size_t at) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return at < m_output.size() ? m_output.substr(at) : std::string();
}

std::string TestServerProcess::errors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

bool waitForOutput(const TestServerProcess& server, const std::string& text, size_t times,
                   std::chrono::milliseconds timeout)
{
    size_t read = 0;
    size_t found = 0;
    std::string tail;  // the last bytes read, which may hold the start of `text`
    return waitUntil(
        [&] {
            const std::string fresh = server.outputFrom(read);
            read += fresh.size();
            const std::string window = tail + fresh;
            for (size_t at = window.find(text); at != std::string::npos; at = window.find(text, at + text.size()))
                ++found;
            // One byte less than `text` is kept, so a match cut between two looks is found at the
            // next, yet one already counted cannot fit in the tail: for "202\n" it is at most
            // three bytes.
            tail = window.substr(window.size() - std::min(window.size(), text.size() - 1));
            return found >= times;
        },
        timeout);
}
