// The password never shows: not in the Log view, not on standard output or
// standard error of the client, not in the test server's log.

#include "temporary_file.h"
#include "testserver_process.h"
#include "window_fixture.h"

#include "server_lines.h"

#include <wx/log.h>

// The C library of MinGW declares the POSIX descriptor calls in io.h.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Sends what the process writes to its standard output and error to a file
// while it lives, then puts them back.
class CapturedOutput
{
public:
    CapturedOutput() : m_file(std::fopen(m_capture.name().c_str(), "w+b"))
    {
        if (!m_file)
            throw std::runtime_error("cannot open " + m_capture.name());
        std::fflush(nullptr);
        m_savedOut = ::dup(kStandardOutput);
        m_savedErr = ::dup(kStandardError);
        ::dup2(::fileno(m_file), kStandardOutput);
        ::dup2(::fileno(m_file), kStandardError);
    }

    ~CapturedOutput()
    {
        restore();
        std::fclose(m_file);
    }

    std::string text()
    {
        restore();
        return contentsOf(m_file);
    }

private:
    void restore()
    {
        if (m_savedOut < 0)
            return;
        std::fflush(nullptr);
        ::dup2(m_savedOut, kStandardOutput);
        ::dup2(m_savedErr, kStandardError);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
    }

    const TemporaryFile m_capture;
    std::FILE* m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};
}  // namespace

class SecretsTest : public WindowTest
{
};

TEST_F(SecretsTest, PasswordNeverShowsWhateverItHolds)
{
    // UTF-8 in the source; the password fields hold them as typed.
    const std::vector<std::string> passwords = {"Geheimnis42", "a:b:c", "Pa\xc3\x9f" "w\xc3\xb6rter",
                                                "with space and 'quotes'", std::string(70, 'p'), "x"};
    const TemporaryFile emptyScenario;
    TestServerProcess process({"--script", emptyScenario.name(), "--user", "leitstelle", "--password", passwords[0]});
    ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << process.output();
    CapturedOutput captured;
    // What the toolkit logs goes with the rest, so the capture sees it.
    const std::string logged = "captured while the password is typed";
    wxLogMessage("%s", logged);
    openAt(process.port());
    ASSERT_TRUE(waitUntil([this] { return window->isConnected(); }));

    window->m_userText->ChangeValue("leitstelle");
    for (const std::string& password : passwords)
    {
        window->m_passText->ChangeValue(wxString::FromUTF8(password));
        click(window->m_loginBtn);
    }
    ASSERT_TRUE(waitUntil([&] { return window->m_logText->GetValue().Contains("221:Anmeldung erfolgreich"); }));
    ASSERT_TRUE(waitUntil([&] {
        std::istringstream log(process.output());
        size_t logins = 0;
        for (std::string line; std::getline(log, line);)
            logins += line.find("login 220:") != std::string::npos;
        return logins == passwords.size();
    })) << process.output();
    ASSERT_EQ(process.stop(), 0);

    const std::string clientOutput = captured.text();
    const std::string logView = window->m_logText->GetValue().utf8_string();
    const std::string serverLog = process.output();
    EXPECT_NE(clientOutput.find(logged), std::string::npos) << clientOutput;
    for (const std::string& password : passwords)
    {
        std::string latin1;
        ASSERT_TRUE(convertTextToBytes(wxString::FromUTF8(password), latin1));
        for (const std::string& form : {password, latin1, hexOf(latin1)})
        {
            if (form.size() < 3)
                continue;
            EXPECT_EQ(logView.find(form), std::string::npos) << form;
            EXPECT_EQ(clientOutput.find(form), std::string::npos) << form;
            EXPECT_EQ(serverLog.find(form), std::string::npos) << form;
        }
    }
    EXPECT_NE(logView.find("220:6c6569747374656c6c65:********\n"), std::string::npos);
}
