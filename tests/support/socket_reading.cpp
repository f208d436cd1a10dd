/*
 * Chains asynchronous reads on a socket, each completion appending its bytes and starting the next
 * read, until the predicate holds, an error comes or the time runs out.
 */
#include "socket_reading.h"

std::string readUntil(asio::io_context& io, asio::ip::tcp::socket& socket,
                      const std::function<bool(const std::string&)>& enough, std::chrono::milliseconds timeout)
{
    std::string text;
    char buffer[4096];
    std::function<void()> readMore = [&] {
        socket.async_read_some(asio::buffer(buffer), [&](const asio::error_code& error, size_t count) {
            text.append(buffer, count);
            if (!error && !enough(text))
                readMore();
        });
    };
    if (!enough(text))
        readMore();
    io.run_for(timeout);
    // A read still pending ends here, before what it writes to goes.
    socket.cancel();
    // run() returns at once on a stopped context, so the restart comes first; the cancelled
    // handler then runs while the locals it refers to still exist.
    io.restart();
    io.run();
    return text;
}

std::string readUntil(asio::io_context& io, asio::ip::tcp::socket& socket, const std::string& text,
                      std::chrono::milliseconds timeout)
{
    return readUntil(
        io, socket, [&text](const std::string& arrived) { return arrived.find(text) != std::string::npos; },
        timeout);
}
