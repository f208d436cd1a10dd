/*
 * Turns one client command line into a reply line and a log text, keeping no state between calls.
 * The first field selects the branch, and only a login reads further fields. Its user and password
 * arrive as hex and are decoded before they are compared with the account.
 */
#include "server_replies.h"

#include "client_commands.h"
#include "hex_codec.h"
#include "printable.h"
#include "server_lines.h"

namespace
{
bool decodeField(const wxArrayString& fields, size_t index, std::string& plain)
{
    std::string hex;
    // A missing field is passed on as empty hex, so a short line never indexes past the end.
    if (index < fields.size())
        convertTextToBytes(fields[index], hex);
    try
    {
        return convertHexToString(hex, plain);
    }
    catch (const BadConversion&)
    {
        // Malformed hex thus ends as an ordinary 222 refusal instead of an exception reaching the
        // caller.
        return false;
    }
}

Reply replyToLogin(const wxArrayString& fields, const Account& account)
{
    std::string userHex;
    if (fields.size() > 1)
        convertTextToBytes(fields[1], userHex);
    // Logs the user still in hex, so the entry doesn't depend on decoding.
    const std::string masked = "220:" + printable(userHex) + ":" + kMaskedPassword;

    std::string user;
    std::string password;
    const bool accepted = decodeField(fields, 1, user) && decodeField(fields, 2, password) &&
                          user == account.user && password == account.password;
    if (accepted)
        return {"221:Anmeldung erfolgreich\n", "login " + masked + " accepted"};
    return {"222:Anmeldung abgelehnt\n", "login " + masked + " refused"};
}
}  // namespace

Reply replyToCommand(const std::string& line, const Account& account, size_t clientCount)
{
    const wxArrayString fields = splitFields(convertBytesToText(line));
    // Without fields the code stays empty, matches no branch and gets the 200 reply.
    const wxString code = fields.empty() ? wxString() : fields[0];
    if (code == "220")
        return replyToLogin(fields, account);
    if (code == "210")
        return {"211:brenvad-testserver:Clients " + std::to_string(clientCount) + "\n", "inquiry 210"};
    if (code == "203")
        return {"204:Kanal 1 ZVEI:Kanal 2 FMS:Kanal 3 POCSAG\n", "channel info 203"};
    if (code == "202")
        return {"209:Keepalive\n", "keepalive 202"};
    if (code == "299")
        return {"298:Abgemeldet\n", "logoff 299"};

    // At most eight characters of an unknown code reach the log, however long the field is.
    std::string shownCode;
    convertTextToBytes(code.Left(8), shownCode);
    return {"200:Unbekannter Befehl\n", "unknown command, code '" + printable(shownCode) + "'"};
}
