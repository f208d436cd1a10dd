#include "long_line.h"

#include "operator_notes.h"

#include <algorithm>
#include <cstring>

namespace
{
const wxString kLineEnd = "\n";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int valueOfHexDigit(char c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Whether the hex text from `begin` to `end` decodes: its digit pairs are
// digits, a single last digit is dropped unexamined.
bool decodes(const std::string& bytes, size_t begin, size_t end)
{
    const size_t pairsEnd = begin + (end - begin) / 2 * 2;
    return std::all_of(bytes.begin() + begin, bytes.begin() + pairsEnd, isHexDigit);
}
}  // namespace

LongLine::LongLine(FramedLine line, bool showOther) : m_line(std::move(line)), m_showOther(showOther)
{
    const std::string& bytes = m_line.bytes;
    // Fields end where the colons at the line's end begin.
    const size_t lastKept = bytes.find_last_not_of(':');
    const size_t fieldsEnd = lastKept == std::string::npos ? 0 : lastKept + 1;
    m_code = convertBytesToText(bytes.substr(0, std::min(bytes.find(':'), fieldsEnd)));
    if (fieldsEnd > 0)
    {
        wxArrayString firstField;
        firstField.Add(m_code);
        m_kind = classifyLine(firstField);
    }
    switch (m_kind)
    {
    case LineKind::Zvei:
        planAlarm(kZveiLayout, fieldsEnd);
        break;
    case LineKind::Fms:
        planAlarm(kFmsLayout, fieldsEnd);
        break;
    case LineKind::Pocsag:
        planAlarm(kPocsagLayout, fieldsEnd);
        break;
    case LineKind::Failure:
        addFixed(kFailureStart, m_block);
        addBytes(0, fieldsEnd, Reading::FailureFields, m_block);
        addFixed(kFailureFieldEnd, m_block);
        addFixed(kFailureEnd, m_block);
        break;
    case LineKind::Other:
        if (!m_showOther)
            break;
        addBytes(0, bytes.size(), Reading::Text, m_block);
        addFixed(kLineEnd, m_block);
        break;
    }
}

void LongLine::planAlarm(const AlarmLayout& layout, size_t fieldsEnd)
{
    const std::string& bytes = m_line.bytes;
    // Where each field up to the text field begins and ends; fields missing
    // begin and end at the line's end.
    std::vector<size_t> begins;
    std::vector<size_t> ends;
    for (size_t at = 0; begins.size() <= layout.textField && at <= fieldsEnd;)
    {
        const void* const colon = std::memchr(bytes.data() + at, ':', fieldsEnd - at);
        const size_t end = colon ? static_cast<const char*>(colon) - bytes.data() : fieldsEnd;
        begins.push_back(at);
        ends.push_back(end);
        at = end + 1;
    }
    const auto fieldBegin = [&](size_t i) { return i < begins.size() ? begins[i] : fieldsEnd; };
    const auto fieldEnd = [&](size_t i) { return i < ends.size() ? ends[i] : fieldsEnd; };
    for (size_t i = 0; i < layout.labelCount; ++i)
    {
        addFixed(layout.leads[i], m_block);
        addBytes(fieldBegin(i + 1), fieldEnd(i + 1), Reading::Text, m_block);
    }
    if (begins.size() <= layout.textField)
    {
        addFixed(kNoTextEnd, m_block);
        return;
    }
    const size_t hexBegin = begins[layout.textField];
    const size_t hexEnd = ends[layout.textField];
    if (decodes(bytes, hexBegin, hexEnd))
    {
        addFixed(kTextLead, m_block);
        addBytes(hexBegin, hexEnd, Reading::Hex, m_block);
        addFixed(kBlockEnd, m_block);
        return;
    }
    addFixed(kUndecodableTextLead, m_block);
    addBytes(hexBegin, hexEnd, Reading::Text, m_block);
    addFixed(kBlockEnd, m_block);
    addFixed(kUndecodableNoteLead, m_note);
    addBytes(0, fieldsEnd, Reading::Text, m_note);
    addFixed(kLineEnd, m_note);
}

void LongLine::addFixed(const wxString& text, DisplayableText& into)
{
    m_parts.push_back({&text, 0, 0, Reading::Text, &into});
}

void LongLine::addBytes(size_t begin, size_t end, Reading reading, DisplayableText& into)
{
    m_parts.push_back({nullptr, begin, end, reading, &into});
}

bool LongLine::advance(size_t bytes)
{
    bytes = std::max<size_t>(bytes, 1);
    while (m_nextPart < m_parts.size())
    {
        const size_t handled = advancePart(m_parts[m_nextPart], bytes);
        if (handled == 0)
            ++m_nextPart;
        else if ((bytes -= std::min(bytes, handled)) == 0)
            break;
    }
    return m_nextPart == m_parts.size();
}

size_t LongLine::advancePart(Part& part, size_t bytes)
{
    if (part.fixed)
    {
        part.into->add(*part.fixed);
        const size_t length = part.fixed->length();
        part.fixed = nullptr;
        return length;
    }
    const char* const data = m_line.bytes.data();
    switch (part.reading)
    {
    case Reading::Text:
    {
        const size_t count = std::min(bytes, part.end - part.begin);
        part.into->addBytes(data + part.begin, count);
        part.begin += count;
        return count;
    }
    case Reading::FailureFields:
    {
        const size_t end = part.begin + std::min(bytes, part.end - part.begin);
        for (size_t at = part.begin; at < end;)
        {
            const void* const colon = std::memchr(data + at, ':', end - at);
            const size_t stop = colon ? static_cast<const char*>(colon) - data : end;
            part.into->addBytes(data + at, stop - at);
            if (colon)
                part.into->add(kFailureFieldEnd);
            at = colon ? stop + 1 : stop;
        }
        const size_t count = end - part.begin;
        part.begin = end;
        return count;
    }
    case Reading::Hex:
        break;
    }
    // Pairs of digits, up to the first zero byte they decode to.
    char plain[4096] = {};
    const size_t pairs = std::min({bytes / 2 + 1, sizeof plain, (part.end - part.begin) / 2});
    size_t decoded = 0;
    for (; decoded < pairs; ++decoded)
    {
        const char* const pair = data + part.begin + 2 * decoded;
        plain[decoded] = static_cast<char>(valueOfHexDigit(pair[0]) * 16 + valueOfHexDigit(pair[1]));
        if (plain[decoded] == 0)
            break;
    }
    part.into->addBytes(plain, decoded);
    if (decoded < pairs)
        part.begin = part.end;
    else
        part.begin += 2 * pairs;
    return 2 * decoded + (decoded < pairs);
}

wxString LongLine::takeBlock()
{
    return m_block.take(m_kind == LineKind::Other ? m_line.bytesCut : 0);
}

wxString LongLine::takeNote()
{
    return m_note.take();
}
