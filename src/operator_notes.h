#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>

// Every text that the program writes into a view as its own note, rather than
// as something the server sent or the operator did. Each ends with a line end
// unless it says otherwise.

// Ends a run of text cut short for display; `count` characters are not shown.
// No line end: the run's own follows.
wxString buildLeftOutNote(size_t count);

// Stands in a text cut short for display for its `count` lines that are not
// shown.
wxString buildLeftOutLinesNote(size_t count);

// An alarm or failure line with the code `code` was cut at the length limit.
wxString buildCutLineNote(const wxString& code, size_t bytesCut);

// An alarm whose text could not be decoded, named by all its fields, which
// follow kUndecodableNoteLead, joined by ":", and end with a line end.
wxString buildUndecodableNote(const wxArrayString& fields);
extern const wxString kUndecodableNoteLead;

// A line that could not be handled, with why (nullptr where nothing names
// it) and the line as received.
wxString buildUnhandledLineNote(const char* why, const wxString& line);

// What the exception being handled says of itself, or nullptr where it is
// no std::exception. Only inside a catch: the text is the exception's.
const char* whyOfCurrentException();

// A handler of the window failed for the reason `why`, or for one that
// nothing names (nullptr).
wxString buildInternalErrorNote(const char* why);

// A login was not sent because the user name, or the password, holds a
// character that ISO-8859-1 has no byte for.
wxString buildRefusedUserNameNote();
wxString buildRefusedPasswordNote();

// A command was not sent because the server takes no data; `echo` is the
// command as the client echo shows it.
wxString buildRefusedCommandNote(const wxString& echo);

// Commands of `bytes` in all were lost with the connection; `exact` is false
// where the count is a floor.
wxString buildLostCommandsNote(size_t bytes, bool exact);

// `lines` older lines of the page `page` were removed to keep memory in bounds.
wxString buildTrimmedNote(const wxString& page, size_t lines);

// The connection failed or ended.
extern const char* const kConnectionLostNote;

// No desktop notification can be shown: there is no notification service,
// or it failed to answer.
wxString buildNotificationsUnavailableNote();
