/*
 * Installs packet filter rules for a test by running the nft program, and removes them when the
 * object goes. The constructor builds one table named after the port; if that fails it does not
 * throw but leaves the reason in m_whyNot. On Windows nothing is run and the reason is set at
 * once.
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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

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
    // Without a pipe both flags stay false and the output is empty, so the caller takes it as nft
    // not started.
    if (::pipe(pipeEnds) != 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string program = "nft";
    std::string argument = script;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawnError = posix_spawnp(&child, "nft", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawnError != 0)
    {
        ::close(pipeEnds[0]);
        outcome.output = std::strerror(spawnError);
        return outcome;
    }
    char buffer[4096];
    ssize_t count = 0;
    // Reads to the end of the output before waiting for the child, which could otherwise block on
    // a full pipe and never exit. The end comes only because the parent has closed its own write
    // end.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            outcome.output.append(buffer, static_cast<size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // posix_spawnp reports a program it cannot find as exit status 127.
    outcome.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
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
    // Port 7 with one rule "r" gives "table inet pelvaro_test_port_7 { chain input { type filter
    // hook input priority -300; policy accept; r; }; }".
    std::string script = "table inet " + m_name + " { chain input { type filter hook input priority -300; policy accept;";
    for (const std::string& rule : rules)
        script += " " + rule + ";";
    script += " }; }";
    // Removes a table of this name left by an earlier run, since "add" would join the new rules to
    // it. Usually there is none and nft fails, so the outcome is ignored.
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
