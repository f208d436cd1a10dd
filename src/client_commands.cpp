/*
 * Builds each command in two forms, wire bytes with the native line end and an echo with a plain
 * newline, so that the caller can send one and show the other.
 */
#include "client_commands.h"

#include "hex_codec.h"
#include "native_line_end.h"
#include "operator_notes.h"
#include "server_lines.h"

namespace
{
const char* codeOf(PlainCommand command)
{
    switch (command)
    {
    case PlainCommand::Inquiry:
        return "210";
    case PlainCommand::ChannelInfo:
        return "203";
    case PlainCommand::Keepalive:
        return "202";
    case PlainCommand::Logoff:
        return "299";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

bool convertFieldToHex(const wxString& text, std::string& hex)
{
    std::string bytes;
    if (!convertTextToBytes(text, bytes))
        return false;
    return convertStringToHex(bytes, hex);
}
}  // namespace

const char* const kMaskedPassword = "********";

Command buildPlainCommand(PlainCommand command)
{
    const std::string code = codeOf(command);
    return Command{code + kNativeLineEnd, code + "\n"};
}

// `command` is written only after both fields convert, so a refusal leaves it untouched. The user
// name is tried first: if both fields fail, only its note is given.
bool buildLoginCommand(const wxString& user, const wxString& password, Command& command, wxString& refusal)
{
    std::string userHex;
    std::string passwordHex;
    if (!convertFieldToHex(user, userHex))
    {
        refusal = buildRefusedUserNameNote();
        return false;
    }
    if (!convertFieldToHex(password, passwordHex))
    {
        refusal = buildRefusedPasswordNote();
        return false;
    }
    // User "AB" gives the head "220:4142:".
    const std::string head = "220:" + userHex + ":";
    command.wire = head + passwordHex + kNativeLineEnd;
    command.echo = head + kMaskedPassword + "\n";
    return true;
}
