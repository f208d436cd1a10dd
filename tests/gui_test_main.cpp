#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include "gtk_complaints.h"
#include "private_display.h"
#include "session_bus.h"
#endif

namespace
{
// A toolkit assertion is a fault of ours or a misuse of the toolkit: fail the test.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// Sets the variable of each argument `--setenv=NAME=VALUE` and takes those
// arguments out: a discovered test gets no environment of several variables
// from CTest (tests/CMakeLists.txt), and the toolkit reads its own at start.
void setEnvironmentFromArguments(int& argc, char** argv)
{
    const char prefix[] = "--setenv=";
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=', sizeof prefix - 1);
        if (argument.rfind(prefix, 0) != 0 || equals == std::string::npos)
        {
            argv[kept++] = argv[i];
            continue;
        }
        const std::string name = argument.substr(sizeof prefix - 1, equals - (sizeof prefix - 1));
        const std::string value = argument.substr(equals + 1);
#ifdef _WIN32
        _putenv_s(name.c_str(), value.c_str());
#else
        ::setenv(name.c_str(), value.c_str(), 1);
#endif
    }
    argc = kept;
    argv[argc] = nullptr;
}
}  // namespace

int main(int argc, char** argv)
{
    setEnvironmentFromArguments(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no toolkit, and so no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

#ifdef _WIN32
    // Windows has one desktop per session (under Wine, the display Wine was
    // started on); test processes share it, each with windows of its own.
    const char* const displayName = "the desktop";
#else
    // Each test process draws on an X server of its own, which no other
    // process shares or can take from it.
    std::unique_ptr<PrivateDisplay> display;
    try
    {
        display = std::make_unique<PrivateDisplay>();
    }
    catch (const std::runtime_error& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // What GTK complains about is a fault as well, in the test that made it complain.
    watchGtkComplaints([](const std::string& complaint) { ADD_FAILURE() << complaint; });
    const char* const displayName = display->name().c_str();
    // Nor does a test reach the desktop's session bus: an alarm shown in the
    // background would notify the desktop of whoever runs the tests. Each
    // process has a bus of its own, with a notification service that shows
    // nothing; the notification tests bring their own stand-in.
    if (!startOwnSessionBus() || !serveQuietNotifications())
    {
        std::fprintf(stderr, "cannot start a session bus with a notification service of the tests' own\n");
        return 1;
    }
#endif
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit on display %s\n", displayName);
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    // What the toolkit logs goes with the test's output: a log window would
    // wait for a click that no test gives.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The tests wait by yielding to this one loop. Without a loop of its own
    // each yield makes a fresh one, and on Windows the socket notifications
    // that such a loop has set aside go with it.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
