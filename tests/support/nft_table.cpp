/*
 * Installs a packet filter table by running the nft program, and deletes it the same way. The
 * constructor joins the rules into one script, and the Outcome of runNft decides between
 * m_installed and a reason in m_whyNot. On Windows there is only the reason.
 */
#include "nft_table.h"

#ifdef _WIN32

NftTable::NftTable(std::uint16_t port, const std::vector<std::string>&)
    : m_name("pelvaro_test_port_" + std::to_string(port)),
      m_whyNot("nftables is Linux's; Windows has no packet filter a test can set up on loopback")
{
}

NftTable::~NftTable() = default;

#else

#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace
{
struct Outcome
{
    bool ran = false;  // false: nft could not be started
    bool succeeded = false;
    std::string output;
};

// Runs nft with `script` as its one argument and collects what it prints.
Outcome runNft(const std::string& script)
{
    Outcome outcome;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return outcome;
    const pid_t child = startChild({"nft", script}, {-1, pipeEnds[1], pipeEnds[1], {}, {}});
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t count = 0;
    // Reads to the end before waiting, since a child facing a full pipe would never exit. The end
    // comes only because this process has closed its own write end.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            outcome.output.append(buffer, static_cast<size_t>(count));
    ::close(pipeEnds[0]);
    if (child < 0)
        return outcome;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A program that cannot be started ends with status 127.
    outcome.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    // An nft killed by a signal did run but did not succeed.
    outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}
}  // namespace

NftTable::NftTable(std::uint16_t port, const std::vector<std::string>& rules)
    : m_name("pelvaro_test_port_" + std::to_string(port))
{
    if (::geteuid() != 0)
    {
        m_whyNot = "installing nftables rules needs root";
        return;
    }
    std::string script = "table inet " + m_name + " { chain input { type filter hook input priority -300; policy accept;";
    // The rule "tcp dport 4711 drop" is added as " tcp dport 4711 drop;", inside the chain and
    // after its policy.
    for (const std::string& rule : rules)
        script += " " + rule + ";";
    script += " }; }";
    // Without this, add would put the rules into a leftover table beside its old ones. It fails if
    // there is none, so its outcome is ignored.
    runNft("delete table inet " + m_name);
    const Outcome outcome = runNft("add " + script);
    if (!outcome.ran)
        m_whyNot = "nft is not installed (Debian package nftables): " + outcome.output;
    else if (!outcome.succeeded)
        m_whyNot = "nft could not install a rule: " + outcome.output;
    m_installed = outcome.succeeded;
}

NftTable::~NftTable()
{
    if (m_installed)
        runNft("delete table inet " + m_name);
}

#endif
