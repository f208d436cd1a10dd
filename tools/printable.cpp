/*
 * Escapes bytes one by one into ASCII text; a line feed comes out as \x0a.
 */
#include "printable.h"

std::string printable(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
    {
        // Where char is signed, 0xe4 would be negative and index before kDigits.
        const unsigned char value = static_cast<unsigned char>(byte);
        if (value == '\\')
            text += "\\\\";
        else if (value >= 0x20 && value < 0x7f)
            text += byte;
        else
            text += {'\\', 'x', kDigits[value >> 4], kDigits[value & 0xf]};
    }
    return text;
}
