#include "gtk_complaints.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace
{
// A toolkit assertion is a fault of ours or a misuse of the toolkit: fail the test.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}
}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no toolkit, and so no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // What GTK complains about is a fault as well, in the test that made it complain.
    watchGtkComplaints([](const std::string& complaint) { ADD_FAILURE() << complaint; });
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit: is a display (or xvfb-run) available?\n");
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
