#pragma once

#include <string>

// A network namespace of the test's own, with its loopback up, for the
// calling thread while the object lives: sockets made on that thread, and
// the threads and child processes it starts (a loopback server, nft), belong
// to it, and its settings reach nothing outside. The thread goes back to its
// first namespace when the object goes, however the test ends; sockets made
// meanwhile stay where they were made.
class NetworkNamespace
{
public:
    NetworkNamespace();
    ~NetworkNamespace();

    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool entered() const { return m_entered; }
    // Why the namespace, or a setting, could not be made, for the message of
    // a skipped test.
    const std::string& whyNot() const { return m_whyNot; }

    // Sets the sysctl `name` below /proc/sys (such as
    // "net/ipv4/tcp_shrink_window") in this namespace; false, with whyNot()
    // saying why, if this kernel has no such setting or refuses it.
    bool set(const std::string& name, const std::string& value);

private:
    int m_first = -1;
    bool m_entered = false;
    std::string m_whyNot;
};
