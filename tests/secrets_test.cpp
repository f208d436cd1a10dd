// The password never shows: not in the Log view, not on standard output or
// standard error of the client, not in the test server's log.

#include "testserver_process.h"
#include "window_fixture.h"

#include "server_lines.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Sends what the process writes to its standard output and error to a file
// while it lives, then puts them back.
class CapturedOutput
{
public:
    CapturedOutput() : m_file(std::tmpfile())
    {
        std::fflush(nullptr);
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(::fileno(m_file), STDOUT_FILENO);
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }

    ~CapturedOutput()
    {
        restore();
        std::fclose(m_file);
    }

    std::string text()
    {
        restore();
        std::string captured;
        std::rewind(m_file);
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            captured.append(buffer, count);
        return captured;
    }

private:
    void restore()
    {
        if (m_savedOut < 0)
            return;
        std::fflush(nullptr);
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
    }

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
    TestServerProcess process({"--script", "/dev/null", "--user", "leitstelle", "--password", passwords[0]});
    ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << process.output();
    CapturedOutput captured;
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
