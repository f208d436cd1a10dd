/*
 * Checks the two forms of each command that the builders return: the bytes for the server and the
 * echo for the operator. A login that cannot be encoded must yield a refusal text and no bytes at
 * all.
 */
#include "client_commands.h"
#include "native_line_end.h"

#include <gtest/gtest.h>

// Commands leave in the platform's native line end; their echo ends in LF.
TEST(ClientCommands, PlainCommandsAreTheirCodeAndALineEnd)
{
    const std::pair<PlainCommand, std::string> cases[] = {
        {PlainCommand::Inquiry, "210"},
        {PlainCommand::ChannelInfo, "203"},
        {PlainCommand::Keepalive, "202"},
        {PlainCommand::Logoff, "299"},
    };
    for (const auto& [command, code] : cases)
    {
        const Command built = buildPlainCommand(command);
        EXPECT_EQ(built.wire, code + kNativeLineEnd);
        EXPECT_EQ(built.echo, code + "\n");
    }
}

namespace
{
struct LoginCase
{
    wxString user;
    wxString password;
    std::string wire;  // without its line end
    const char* echo;
};
}  // namespace

TEST(ClientCommands, LoginSendsHexAndEchoesAMaskedPassword)
{
    // Each character becomes the two hex digits of its ISO-8859-1 byte, so "u:v" gives 75 3a 76
    // and its colon cannot be taken for a field separator. The mask has eight stars even for an
    // empty password, so the echo does not give away the length.
    const LoginCase cases[] = {
        {"", "", "220::", "220::********\n"},
        {"a", "b", "220:61:62", "220:61:********\n"},
        {"u:v", "pass word that is long", "220:753a76:7061737320776f72642074686174206973206c6f6e67",
         "220:753a76:********\n"},
        {wxString::FromUTF8("\xc3\xa4"), wxString::FromUTF8("\xc3\xbf"), "220:e4:ff", "220:e4:********\n"},
    };
    for (const LoginCase& c : cases)
    {
        Command command;
        wxString refusal;
        ASSERT_TRUE(buildLoginCommand(c.user, c.password, command, refusal));
        EXPECT_EQ(command.wire, c.wire + kNativeLineEnd);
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

    // The refusal is shown to the operator, so it names the field but must not quote the password.
    EXPECT_FALSE(buildLoginCommand("user", "secret" + euro, command, refusal));
    EXPECT_TRUE(refusal.Contains("Passwort")) << refusal;
    EXPECT_FALSE(refusal.Contains("secret"));
    EXPECT_EQ(command.wire, "");
}
