/*
 * Builds protocol lines for the test stream: fields joined by colons and closed by a line feed,
 * with an alarm's text last, as hex. demoEventLine picks a row of a fixed table by index and puts
 * the caller's clock into it, while burstLine makes its line from the index alone. Both hand their
 * fields to joinLine and keep no state, so the same arguments give the same line again.
 */
#include "demo_events.h"

#include "hex_codec.h"
#include "server_lines.h"

#include <wx/datetime.h>

#include <iterator>
#include <vector>

namespace
{
// Text as ISO-8859-1 hex, as the server carries free text.
std::string hexText(const char* utf8)
{
    std::string bytes;
    convertTextToBytes(wxString::FromUTF8(utf8), bytes);
    std::string hex;
    convertStringToHex(bytes, hex);
    return hex;
}

std::string joinLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& field : fields)
    {
        // The separator depends on what is already there, so the first field must not be empty;
        // here it is a three-digit code.
        if (!line.empty())
            line += ':';
        line += field;
    }
    return line + "\n";
}

struct DemoEvent
{
    const char* code;
    std::vector<const char*> fields;  // after code and time
    const char* text;                 // hex-encoded last; null: no text field
};

const DemoEvent kDemoEvents[] = {
    {"300", {"1", "25176", "Alarm"}, "Brandmeldeanlage Grundschule Süd, Rauchentwicklung"},
    {"310", {"2", "60203126", "3", "2", "0", "1"}, "RTW 1/83-1 übernimmt Einsatz"},
    {"320", {"3", "1234567", "4"}, "Einsatz: Verkehrsunfall B27, zwei Verletzte, Straße gesperrt"},
    {"300", {"1", "25178", "Probe"}, "Probealarm Sirene Ölmühlenweg"},
    {"101", {"Dekoder Kanal 2", "kein Signal seit 30 s"}, nullptr},
    {"310", {"2", "60203127", "2", "2", "1", "0"}, "LF 20 frei über Funk"},
    {"320", {"3", "1234568", "1"}, "Übung Feuerwehr Großenhain, Treffpunkt Gerätehaus"},
    {"205", {"Status", "3 Kanäle aktiv"}, nullptr},
};
}  // namespace

std::string demoEventLine(size_t index, const std::string& clock)
{
    // Wraps round the eight rows: index 9 gives row 1, the first 310 line.
    const DemoEvent& event = kDemoEvents[index % std::size(kDemoEvents)];
    std::vector<std::string> fields = {event.code};
    // Rows without text go out without a time too: 101:Dekoder Kanal 2:kein Signal seit 30 s.
    if (event.text)
        fields.push_back(clock);
    for (const char* field : event.fields)
    {
        std::string bytes;
        convertTextToBytes(wxString::FromUTF8(field), bytes);
        fields.push_back(bytes);
    }
    if (event.text)
        fields.push_back(hexText(event.text));
    return joinLine(fields);
}

std::string burstLine(size_t index)
{
    const std::string number = std::to_string(index);
    const std::string text = hexText(("Meldung " + number).c_str());
    // Index 4 leaves 1, so it gives 310:12.00.00:2:4:3:2:0:1 and the hex of "Meldung 4".
    switch (index % 3)
    {
    case 0:
        return joinLine({"300", "12.00.00", "1", number, "Alarm", text});
    case 1:
        return joinLine({"310", "12.00.00", "2", number, "3", "2", "0", "1", text});
    default:
        return joinLine({"320", "12.00.00", "3", number, "4", text});
    }
}

std::string clockNow()
{
    return wxDateTime::Now().Format("%H.%M.%S").ToStdString();
}
