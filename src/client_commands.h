#pragma once

#include <wx/string.h>

#include <string>

// One command: the bytes for the wire and the text of the client echo.
struct Command
{
    std::string wire;
    wxString echo;
};

// What stands for every password wherever a login line is shown.
extern const char* const kMaskedPassword;

enum class PlainCommand { Inquiry, ChannelInfo, Keepalive, Logoff };

Command buildPlainCommand(PlainCommand command);

// User name and password leave as the hex digits of their ISO-8859-1 bytes.
// The echo shows eight asterisks for every password. Returns false, with the
// Log view line that says why in `refusal`, when a field holds a character
// ISO-8859-1 has no byte for: sending it altered would log in as someone else.
bool buildLoginCommand(const wxString& user, const wxString& password, Command& command, wxString& refusal);
