#pragma once

// Asio first: on Windows its socket headers must come before any that pull in
// windows.h.
#include <asio.hpp>

#include <chrono>
#include <functional>
#include <string>

// Reads from `socket`, which runs on `io`, until what arrived satisfies
// `enough`, the peer closes, or `timeout` passes; returns what arrived.
std::string readUntil(asio::io_context& io, asio::ip::tcp::socket& socket,
                      const std::function<bool(const std::string&)>& enough,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));

// The same, until what arrived holds `text`.
std::string readUntil(asio::io_context& io, asio::ip::tcp::socket& socket, const std::string& text,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
