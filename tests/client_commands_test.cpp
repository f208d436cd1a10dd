#include "client_commands.h"

#include <gtest/gtest.h>

TEST(ClientCommands, PlainCommandsAreTheirCodeAndALineEnd)
{
    const std::pair<PlainCommand, const char*> cases[] = {
        {PlainCommand::Inquiry, "210\n"},
        {PlainCommand::ChannelInfo, "203\n"},
        {PlainCommand::Keepalive, "202\n"},
        {PlainCommand::Logoff, "299\n"},
    };
    for (const auto& [command, text] : cases)
    {
        const Command built = buildPlainCommand(command);
        EXPECT_EQ(built.wire, text);
        EXPECT_EQ(built.echo, text);
    }
}

namespace
{
struct LoginCase
{
    wxString user;
    wxString password;
    const char* wire;
    const char* echo;
};
}  // namespace

TEST(ClientCommands, LoginSendsHexAndEchoesAMaskedPassword)
{
    const LoginCase cases[] = {
        {"", "", "220::\n", "220::********\n"},
        {"a", "b", "220:61:62\n", "220:61:********\n"},
        {"u:v", "pass word that is long", "220:753a76:7061737320776f72642074686174206973206c6f6e67\n",
         "220:753a76:********\n"},
        {wxString::FromUTF8("\xc3\xa4"), wxString::FromUTF8("\xc3\xbf"), "220:e4:ff\n", "220:e4:********\n"},
    };
    for (const LoginCase& c : cases)
    {
        Command command;
        wxString refusal;
        ASSERT_TRUE(buildLoginCommand(c.user, c.password, command, refusal));
        EXPECT_EQ(command.wire, c.wire);
        EXPECT_EQ(command.echo, c.echo);
        EXPECT_EQ(refusal, "");
    }
}

TEST(ClientCommands, LoginRefusesCharactersWithoutAnIsoLatin1Byte)
{
    const wxString euro = wxString::FromUTF8("\xe2\x82\xac");
    Command command;
    wxString refusal;
    EXPECT_FALSE(buildLoginCommand("user" + euro, "pw", command, refusal));
    EXPECT_TRUE(refusal.Contains("Benutzername")) << refusal;
    EXPECT_TRUE(refusal.EndsWith("\n"));
    EXPECT_EQ(command.wire, "");

    EXPECT_FALSE(buildLoginCommand("user", "secret" + euro, command, refusal));
    EXPECT_TRUE(refusal.Contains("Passwort")) << refusal;
    EXPECT_FALSE(refusal.Contains("secret"));
    EXPECT_EQ(command.wire, "");
}
