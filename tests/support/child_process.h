#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Where a child's standard streams go; -1 leaves the one it inherits.
struct ChildStreams
{
    int input = -1;
    int output = -1;
    int errors = -1;
    std::vector<int> keptOpen;  // close-on-exec descriptors the program needs
    // NAME=VALUE: variables the child gets instead of, or beside, those this
    // process has.
    std::vector<std::string> environment;
};

// Starts `argv` (argv[0] is looked up on PATH unless it names a path) as a
// child process that ends with this one, even if this one dies first.
// `prepare` runs in the child before the program starts. Returns the child's
// pid, or -1 if no child could be made; a program that cannot be started
// ends with status 127.
pid_t startChild(const std::vector<std::string>& argv, const ChildStreams& streams,
                 const std::function<void()>& prepare = {});
