#pragma once

#include <string>

// An X server of this process's own (Xvfb). The server picks a free display
// number itself, so that processes starting at the same moment never share
// or mistake one; DISPLAY names it from construction on. The server ends with
// this object, or with the process if that dies first. Its screen is
// 1280 x 1024 unless PELVARO_TEST_SCREEN gives another, as "800x600x24".
class PrivateDisplay
{
public:
    // Throws std::runtime_error if Xvfb cannot start.
    PrivateDisplay();
    ~PrivateDisplay();

    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& name() const { return m_name; }

private:
    int m_pid = -1;
    std::string m_name;
};
