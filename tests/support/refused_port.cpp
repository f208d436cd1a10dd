/*
 * Binds an acceptor to loopback port 0 and reads back the number the system chose; the acceptor
 * stays open in Socket until the destructor frees it.
 */
#include "refused_port.h"

#include <asio.hpp>

#include <stdexcept>

struct RefusedPort::Socket
{
    asio::io_context io;
    asio::ip::tcp::acceptor bound{io};
};

RefusedPort::RefusedPort() : m_socket(std::make_unique<Socket>())
{
    asio::error_code error;
    m_socket->bound.open(asio::ip::tcp::v4(), error);
    if (!error)
        m_socket->bound.bind(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0), error);
    if (error)
        throw std::runtime_error("refused port: cannot bind: " + error.message());
    m_port = m_socket->bound.local_endpoint().port();
}

RefusedPort::~RefusedPort() = default;
