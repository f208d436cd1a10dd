#include "server_lines.h"

#include "hex_codec.h"

#include <algorithm>

namespace
{
const wxString kZveiLeads[] = {L"Zeit: ", L", Kanal: ", L", Schleife: ", L", Typ: "};
const wxString kFmsLeads[] = {L"Zeit: ",      L", Kanal: ",    L", Kennung: ", L", Status: ",
                              L", Baustufe: ", L", Richtung: ", L", TKI: "};
const wxString kPocsagLeads[] = {L"Zeit: ", L", Kanal: ", L", RIC: ", L", Subadresse: "};

const wxString& fieldOrEmpty(const wxArrayString& fields, size_t index)
{
    // Static because a reference to it is returned and must outlive the call.
    static const wxString empty;
    return index < fields.size() ? fields[index] : empty;
}

}  // namespace

const wxString kTextLead = L"\nText: '";
const wxString kUndecodableTextLead = L"\nText (nicht dekodierbar): '";
const wxString kBlockEnd = L"'\n\n";
const wxString kNoTextEnd = L"\nText: 'Kein Text'\n\n";
const wxString kFailureStart = L"FAIL:\n";
const wxString kFailureFieldEnd = L", ";
const wxString kFailureEnd = L"\n\n";

// Field 0 is the code and fields 1 to labelCount carry labels, so the text sits at labelCount + 1:
// 4 + 1 = 5 here, 7 + 1 = 8 for kFmsLayout. A lead added to an array raises labelCount by itself,
// but the last number must be raised by hand.
const AlarmLayout kZveiLayout = {kZveiLeads, std::size(kZveiLeads), 5};
const AlarmLayout kFmsLayout = {kFmsLeads, std::size(kFmsLeads), 8};
const AlarmLayout kPocsagLayout = {kPocsagLeads, std::size(kPocsagLeads), 5};

wxString convertBytesToText(const std::string& bytes)
{
    // The explicit size keeps zero bytes inside the data, where a plain C string would end.
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

bool convertTextToBytes(const wxString& text, std::string& bytes)
{
    bytes.clear();
    bytes.reserve(text.length());
    for (const wxUniChar ch : text)
    {
        const wxUint32 code = ch.GetValue();
        if (code > 0xFF)
        {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<char>(code));
    }
    return true;
}

wxArrayString splitFields(const wxString& line)
{
    // One pass: wxStringTokenizer looks ahead to the line's end before every
    // field, which takes minutes on a line of a million colons.
    wxArrayString fields;
    if (line.empty())
        return fields;
    // Trailing colons are cut off first: "300:a::b::" ends after "b", leaving three colons and so
    // four fields, "300", "a", "" and "b".
    const size_t lastKept = line.find_last_not_of(':');
    if (lastKept == wxString::npos)
    {
        fields.Add(wxString());
        return fields;
    }
    const wxString::const_iterator end = line.begin() + (lastKept + 1);
    // The array grows by a bounded step, which would make its copies quadratic.
    fields.Alloc(static_cast<size_t>(std::count(line.begin(), end, ':')) + 1);
    wxString::const_iterator fieldStart = line.begin();
    for (wxString::const_iterator at = line.begin(); at != end; ++at)
    {
        if (*at != ':')
            continue;
        fields.Add(wxString(fieldStart, at));
        fieldStart = at + 1;
    }
    // The last field has no colon behind it, so the loop never adds it.
    fields.Add(wxString(fieldStart, end));
    return fields;
}

LineKind classifyLine(const wxArrayString& fields)
{
    if (fields.empty())
        return LineKind::Other;
    // Wide literals: a narrow one would be converted in the locale's
    // encoding at every comparison, which cost more than the rest of the
    // classification.
    const wxString& code = fields[0];
    if (code == L"300")
        return LineKind::Zvei;
    if (code == L"310")
        return LineKind::Fms;
    if (code == L"320")
        return LineKind::Pocsag;
    if (code == L"101")
        return LineKind::Failure;
    return LineKind::Other;
}

namespace
{
// Appends to `text` the bytes that the hex digits of `hexField` stand for,
// up to the first zero byte, each as its ISO-8859-1 character, as
// convertHexToString and convertBytesToText would, without their copies.
// Throws BadConversion on a character of a digit pair that is no hex digit.
void appendDecodedText(const wxString& hexField, wxString& text)
{
    const size_t pairs = hexField.length() / 2;
    const wxStringCharType* const hex = hexField.wx_str();
    // A character beyond ISO-8859-1 makes the whole field no text at all.
    for (size_t i = 0; i < hexField.length(); ++i)
    {
        if (static_cast<wxUint32>(hex[i]) > 0xFF)
            return;
    }
    // Every pair is a digit pair, also after the zero byte.
    bool zeroSeen = false;
    for (size_t pair = 0; pair < pairs; ++pair)
    {
        const int high = convertNibbleToInt(static_cast<char>(hex[2 * pair]));
        const int low = convertNibbleToInt(static_cast<char>(hex[2 * pair + 1]));
        const unsigned int byte = static_cast<unsigned int>(high * 16 + low);
        zeroSeen = zeroSeen || byte == 0;
        if (!zeroSeen)
            text << wxUniChar(byte);
    }
}
}  // namespace

AlarmBlock buildAlarmBlock(const AlarmLayout& layout, const wxArrayString& fields)
{
    AlarmBlock block;
    size_t length = kTextLead.length() + kBlockEnd.length();
    for (size_t i = 0; i < layout.labelCount; ++i)
        length += layout.leads[i].length() + fieldOrEmpty(fields, i + 1).length();
    if (fields.size() > layout.textField)
        length += fields[layout.textField].length() / 2;
    block.text.reserve(length);
    for (size_t i = 0; i < layout.labelCount; ++i)
        block.text << layout.leads[i] << fieldOrEmpty(fields, i + 1);

    if (fields.size() <= layout.textField)
    {
        block.text << kNoTextEnd;
        return block;
    }

    const wxString& hexField = fields[layout.textField];
    const size_t fieldsEnd = block.text.length();
    try
    {
        block.text << kTextLead;
        appendDecodedText(hexField, block.text);
        block.text << kBlockEnd;
    }
    catch (const BadConversion&)
    {
        block.textDecoded = false;
        block.text.Truncate(fieldsEnd);
        block.text << kUndecodableTextLead << hexField << kBlockEnd;
    }
    return block;
}

wxString buildFailureBlock(const wxArrayString& fields)
{
    wxString block(kFailureStart);
    for (const wxString& field : fields)
        block << field << kFailureFieldEnd;
    block << kFailureEnd;
    return block;
}

std::optional<AlarmWordsPlace> findAlarmWords(const wxString& block)
{
    // The first line, the alarm's fields, holds no line end: the first
    // kTextLead is the one that starts the words.
    const size_t lead = block.find(kTextLead);
    if (lead == wxString::npos || !block.EndsWith(kBlockEnd))
        return std::nullopt;
    const size_t begin = lead + kTextLead.length();
    const size_t end = block.length() - kBlockEnd.length();
    if (begin > end)  // the lead's quote is the closing one
        return std::nullopt;
    return AlarmWordsPlace{begin, end - begin};
}
