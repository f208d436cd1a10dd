/*
 * Converts between bytes and hex digit pairs, one nibble at a time through the two nibble
 * converters. Bad input is reported by throwing BadConversion, so a normal return always yields
 * true. For example "4a" gives 4 * 16 + 10 = 74, the letter J.
 */
#include "hex_codec.h"

#include <sstream>

bool convertHexToString(std::string hex, std::string& plain)
{
    plain.clear();
    plain.reserve(hex.size() / 2);
    // Adding to pos rather than subtracting from size() keeps an empty string from wrapping
    // around.
    for (size_t pos = 0; pos + 1 < hex.size(); pos += 2)
    {
        const int high = convertNibbleToInt(hex[pos]);
        const int low = convertNibbleToInt(hex[pos + 1]);
        plain.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

bool convertStringToHex(const std::string& plain, std::string& hex)
{
    hex.clear();
    hex.reserve(plain.size() * 2);
    for (const char byte : plain)
    {
        // Without the step through unsigned char a negative char would sign-extend, and value >> 4
        // would exceed 15 and throw. Byte 0xE4 gives 14 and 4, so "e4".
        const std::uint32_t value = static_cast<unsigned char>(byte);
        hex.push_back(convertIntToNibble(value >> 4));
        hex.push_back(convertIntToNibble(value & 0x0F));
    }
    return true;
}

int convertNibbleToInt(const char& digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    throw BadConversion("convertNibbleToInt");
}

char convertIntToNibble(const std::uint32_t& value)
{
    if (value > 15)
        throw BadConversion("convertIntToNibble: integer out of range : " +
                            convertIntToString(static_cast<std::int32_t>(value)));
    return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
}

std::string convertIntToString(const std::int32_t& value)
{
    std::ostringstream out;
    out << value;
    if (out.fail())
        throw BadConversion("convertIntoToString");
    return out.str();
}
