#include "testserver_process.h"
#include "window_fixture.h"

#include <cstdio>
#include <fstream>

namespace
{
std::string writeScenario(const std::string& text)
{
    char path[] = "/tmp/pelvaro-scenario-XXXXXX";
    const int fd = ::mkstemp(path);
    ::close(fd);
    std::ofstream(path) << text;
    return path;
}
}  // namespace

class EndToEndTest : public WindowTest
{
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        if (!m_scenarioPath.empty())
            std::remove(m_scenarioPath.c_str());
    }

    void openAgainst(TestServerProcess& process)
    {
        ASSERT_TRUE(waitUntil([&] { return process.port() != 0; })) << process.output();
        open("127.0.0.1", wxString::Format("%u", process.port()));
        ASSERT_TRUE(waitUntil([this] { return window->m_connected; }));
    }

    std::string m_scenarioPath;
};

TEST_F(EndToEndTest, ScenarioAlarmsAppearOnTheirPages)
{
    m_scenarioPath = writeScenario(
        "send 300:08.15.00:1:25176:Alarm:4272616e6420536368756c652053fc64\n"
        "wait 20\n"
        "send 310:08.15.01:2:60203126:3:2:0:1:52545720667265690d0a\n"
        "sendhex 3332303a30382e31352e30323a333a313233343536373a343a34383639\n"
        "sendhex 0d0a\n"
        "send 101:Dekoder:kein Signal\n"
        "send 205:Status:ok\n");
    TestServerProcess process({"--script", m_scenarioPath});
    openAgainst(process);
    expectView(window->m_zveiText,
               wxString::FromUTF8("Zeit: 08.15.00, Kanal: 1, Schleife: 25176, Typ: Alarm\nText: 'Brand Schule S\xc3\xbc" "d'\n\n"));
    expectView(window->m_fmsText,
               "Zeit: 08.15.01, Kanal: 2, Kennung: 60203126, Status: 3, Baustufe: 2, Richtung: 0, TKI: 1\n"
               "Text: 'RTW frei\r\n'\n\n");
    expectView(window->m_pocsagText, "Zeit: 08.15.02, Kanal: 3, RIC: 1234567, Subadresse: 4\nText: 'Hi'\n\n");
    expectView(window->m_logText, "FAIL:\n101, Dekoder, kein Signal, \n\n205:Status:ok\n");
}

TEST_F(EndToEndTest, CommandsGetRepliesAndThePasswordStaysSecret)
{
    TestServerProcess process({"--script", "/dev/null", "--user", "leitstelle", "--password", "s3cr3t"});
    openAgainst(process);
    window->m_userText->ChangeValue("leitstelle");
    window->m_passText->ChangeValue("s3cr3t");
    click(window->m_loginBtn);
    window->m_passText->ChangeValue("falsch");
    click(window->m_loginBtn);
    click(window->m_inquiryBtn);
    expectView(window->m_logText,
               "220:6c6569747374656c6c65:********\n220:6c6569747374656c6c65:********\n210\n"
               "221:Anmeldung erfolgreich\n222:Anmeldung abgelehnt\n211:brenvad-testserver:Clients 1\n");
    EXPECT_TRUE(waitUntil([&] { return process.output().find("inquiry 210") != std::string::npos; }));
    const std::string log = process.output();
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("login 220:6c6569747374656c6c65:******** refused"), std::string::npos) << log;
    for (const char* secret : {"s3cr3t", "733363723374", "falsch", "66616c736368"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(EndToEndTest, DemonstrationStreamFillsAllThreePages)
{
    TestServerProcess process({"--interval", "0.01"});
    openAgainst(process);
    EXPECT_TRUE(waitUntil([this] {
        return window->m_zveiText->GetValue().Contains("Typ: Alarm") &&
               window->m_fmsText->GetValue().Contains(wxString::FromUTF8("\xc3\xbc" "ber Funk")) &&
               window->m_pocsagText->GetValue().Contains(wxString::FromUTF8("Stra\xc3\x9f" "e gesperrt")) &&
               window->m_logText->GetValue().Contains("FAIL:");
    }));
}
