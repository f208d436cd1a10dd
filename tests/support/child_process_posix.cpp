#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

pid_t startChild(const std::vector<std::string>& argv, const ChildStreams& streams,
                 const std::function<void()>& prepare)
{
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // Made before the fork: the child of a process with threads may only
    // call what is safe in a signal handler until its exec.
    std::vector<std::string> variables = streams.environment;
    for (char** variable = environ; *variable; ++variable)
    {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : streams.environment)
            replaced = replaced || own.rfind(name, 0) == 0;
        if (!replaced)
            variables.push_back(entry);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        std::_Exit(127);
    if (prepare)
        prepare();
    // The copies keep no close-on-exec; the originals go with the exec.
    if (streams.input >= 0)
        ::dup2(streams.input, STDIN_FILENO);
    if (streams.output >= 0)
        ::dup2(streams.output, STDOUT_FILENO);
    if (streams.errors >= 0)
        ::dup2(streams.errors, STDERR_FILENO);
    for (const int descriptor : streams.keptOpen)
        ::fcntl(descriptor, F_SETFD, 0);
    ::execvpe(pointers[0], pointers.data(), environment.data());
    std::_Exit(127);
}
