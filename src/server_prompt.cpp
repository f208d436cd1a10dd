/*
 * Collects host and port in two modal prompts and sets them on the caller's address.
 */
#include "server_prompt.h"

#include <wx/textdlg.h>
#include <wx/translation.h>

bool askForServerAddress(wxIPV4address& address)
{
    const wxString host = wxGetTextFromUser(wxGetTranslation("Adresse des brenvad-Servers:"),
                                            wxGetTranslation("Connect ..."), wxGetTranslation("127.0.0.1"), nullptr,
                                            -1, -1, true);
    const wxString port = wxGetTextFromUser(wxGetTranslation("Port des brenvad-Servers:"),
                                            wxGetTranslation("Connect ..."), wxGetTranslation("9333"), nullptr, -1, -1,
                                            true);
    // A cancelled prompt returns an empty string, so it counts as an empty answer. The host is set
    // before the port, so `address` may have changed even on false.
    return !host.empty() && !port.empty() && address.Hostname(host) && address.Service(port);
}
