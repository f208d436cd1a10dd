// Server lines of any bytes: the fields are those the tokenizer rules give,
// joined again they give the line less its trailing colons, blocks and notes
// are built without reading outside the fields, and what goes to a view holds
// no NUL, no CR and no overlong paragraph.

#include "operator_notes.h"
#include "server_lines.h"
#include "tokenizer_fields.h"
#include "view_text.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkDisplayable(const wxString& text)
{
    const wxString shown = makeDisplayable(text);
    check(shown.find(wxUniChar(0)) == wxString::npos);
    check(shown.find('\r') == wxString::npos);
    size_t run = 0;
    for (const wxUniChar ch : shown)
    {
        run = ch == '\n' ? 0 : run + 1;
        check(run <= kDisplayBreakEvery + 64);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(input), size);
    const wxString line = convertBytesToText(bytes);
    check(line.length() == bytes.size());

    const wxArrayString fields = splitFields(line);
    check(fields == tokenizerFields(line));
    wxString trimmed = line;
    while (trimmed.EndsWith(":"))
        trimmed.RemoveLast();
    check(wxJoin(fields, ':', 0) == trimmed);

    wxString views;
    for (const AlarmLayout* layout : {&kZveiLayout, &kFmsLayout, &kPocsagLayout})
    {
        const AlarmBlock block = buildAlarmBlock(*layout, fields);
        check(block.text.EndsWith("'\n\n"));
        views << block.text;
        if (!block.textDecoded)
            views << buildUndecodableNote(fields);
    }
    views << buildFailureBlock(fields) << line << "\n";
    checkDisplayable(views);

    std::string back;
    check(convertTextToBytes(line, back) && back == bytes);
    return 0;
}
