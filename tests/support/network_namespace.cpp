/*
 * Moves the calling thread into a new network namespace and back. The constructor keeps a
 * descriptor of the old namespace, unshares and brings up the loopback; the destructor rejoins the
 * old one through that descriptor, so it has to run on the same thread. Failures leave a reason in
 * m_whyNot instead of throwing. On Windows there is only the reason, and set returns false.
 */
#include "network_namespace.h"

#ifdef _WIN32

NetworkNamespace::NetworkNamespace() : m_whyNot("network namespaces are Linux's; Windows has none a test can make")
{
}

NetworkNamespace::~NetworkNamespace() = default;

bool NetworkNamespace::set(const std::string&, const std::string&)
{
    return false;
}

#else

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool bringLoopbackUp(std::string& whyNot)
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
    {
        whyNot = systemError("no socket in the new network namespace");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first, so that setting IFF_UP leaves the others as they were.
    bool up = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    if (up)
    {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        whyNot = systemError("cannot bring up the loopback of the new network namespace");
    ::close(probe);
    return up;
}
}  // namespace

NetworkNamespace::NetworkNamespace()
{
    m_first = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_first < 0)
    {
        m_whyNot = systemError("cannot open this thread's network namespace");
        return;
    }
    if (::unshare(CLONE_NEWNET) != 0)
    {
        // The text is made before the close, which could change errno.
        m_whyNot = systemError("cannot make a network namespace (it needs root or CAP_SYS_ADMIN)");
        ::close(m_first);
        // Tells the destructor that there is no namespace to go back to.
        m_first = -1;
        return;
    }
    // If this fails the thread is in the new namespace all the same; m_first stays open, so the
    // destructor still takes it back.
    m_entered = bringLoopbackUp(m_whyNot);
}

NetworkNamespace::~NetworkNamespace()
{
    if (m_first < 0)
        return;
    // Failing, the thread would stay in a namespace that goes with it; the
    // test process ends with the test.
    (void)::setns(m_first, CLONE_NEWNET);
    ::close(m_first);
}

bool NetworkNamespace::set(const std::string& name, const std::string& value)
{
    if (!m_entered)
        return false;
    // /proc/sys/net shows the namespace of the thread that opens it.
    const std::string path = "/proc/sys/" + name;
    const int setting = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (setting < 0)
    {
        m_whyNot = errno == ENOENT ? "this kernel has no " + path : systemError("cannot open " + path);
        return false;
    }
    const std::string line = value + "\n";
    // The value has to go in with one write; a short one counts as a failure.
    const bool written = ::write(setting, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (!written)
        m_whyNot = systemError("cannot set " + path);
    ::close(setting);
    return written;
}

#endif
