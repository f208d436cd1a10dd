/*
 * Builds the German notes that the program shows as its own words, from fixed wording and the
 * values passed in. The functions keep no state and touch no control. Where a note takes a reason,
 * it comes as a plain pointer, such as the one whyOfCurrentException returns inside a catch; it
 * has to go into a note before that catch ends.
 */
#include "operator_notes.h"

#include <exception>

// Starts with a line end too, so that the note gets a line of its own after text that has not
// ended its line.
const char* const kConnectionLostNote = "\nPelvaro: Verbindung wurde nicht hergestellt oder abgebrochen.\n";
wxString buildLeftOutNote(size_t count)
{
    return wxString::Format(" ... (%zu Zeichen nicht angezeigt)", count);
}

wxString buildLeftOutLinesNote(size_t count)
{
    return wxString::Format("... (%zu Zeilen nicht angezeigt)\n", count);
}

wxString buildCutLineNote(const wxString& code, size_t bytesCut)
{
    return wxString::Format("Pelvaro: Zeile mit dem Code %s zu lang, die letzten %zu Zeichen nicht verarbeitet.\n",
                            code, bytesCut);
}

const wxString kUndecodableNoteLead = "Pelvaro: Alarmtext nicht dekodierbar: ";

wxString buildUndecodableNote(const wxArrayString& fields)
{
    // The escape character 0 turns wxJoin's escaping off, so a ":" inside a field stays as it is:
    // "a:b" and "c" give "a:b:c".
    return kUndecodableNoteLead + wxJoin(fields, ':', 0) + "\n";
}

wxString buildUnhandledLineNote(const char* why, const wxString& line)
{
    // With the reason "x" this is " (x)"; with nullptr it is empty and the colon follows directly.
    const wxString because = why ? wxString(" (") + why + ")" : wxString();
    return "Pelvaro: Zeile nicht verarbeitet" + because + ": " + line + "\n";
}

const char* whyOfCurrentException()
{
    try
    {
        // Rethrows the exception being handled to sort it by type. With none being handled, this
        // ends the program through std::terminate.
        throw;
    }
    catch (const std::exception& error)
    {
        // The caller's catch still holds the exception, so the text outlives this function but not
        // that catch.
        return error.what();
    }
    catch (...)
    {
        return nullptr;
    }
}

wxString buildInternalErrorNote(const char* why)
{
    return why ? wxString("Pelvaro: interner Fehler: ") + why + "\n" : wxString("Pelvaro: interner Fehler\n");
}

namespace
{
wxString refusedLoginNote(const char* fieldName)
{
    // `fieldName` is converted by the current locale, so it has to stay ASCII; the part with the
    // umlaut goes through FromUTF8.
    return wxString::FromUTF8("Pelvaro: Login nicht gesendet: ") + fieldName +
           wxString::FromUTF8(" enthält ein Zeichen, das es in ISO-8859-1 nicht gibt.\n");
}
}  // namespace

wxString buildRefusedUserNameNote()
{
    return refusedLoginNote("Der Benutzername");
}

wxString buildRefusedPasswordNote()
{
    return refusedLoginNote("Das Passwort");
}

wxString buildRefusedCommandNote(const wxString& echo)
{
    return "Pelvaro: Befehl nicht gesendet, der Server nimmt keine Daten an: " + echo;
}

wxString buildLostCommandsNote(size_t bytes, bool exact)
{
    // For 300 bytes this reads "300 Bytes" when exact and "mindestens 300 Bytes" when not.
    return wxString::Format("Pelvaro: %s%zu Bytes an Befehlen nicht mehr gesendet, die Verbindung ist weg.\n",
                            exact ? "" : "mindestens ", bytes);
}

wxString buildTrimmedNote(const wxString& page, size_t lines)
{
    return wxString::FromUTF8("Pelvaro: ") + wxString::Format("%zu", lines) +
           wxString::FromUTF8(" ältere Zeilen der Seite ") + page +
           wxString::FromUTF8(" entfernt, damit der Speicher reicht.\n");
}

wxString buildNotificationsUnavailableNote()
{
    return wxString::FromUTF8("Pelvaro: Desktop-Benachrichtigungen nicht verfügbar, Alarme zeigt nur dieses Fenster.\n");
}
