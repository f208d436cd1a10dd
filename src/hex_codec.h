#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Free text crosses the server protocol as two hex digits per byte, high nibble first.

class BadConversion : public std::runtime_error
{
public:
    explicit BadConversion(const std::string& message) : std::runtime_error(message) {}
};

// Decodes complete digit pairs; a single trailing digit is dropped unexamined.
// Throws BadConversion on a character that is no hex digit; `plain` then holds
// the bytes decoded before it.
bool convertHexToString(std::string hex, std::string& plain);

// Writes two lowercase digits for every byte.
bool convertStringToHex(const std::string& plain, std::string& hex);

int convertNibbleToInt(const char& digit);
char convertIntToNibble(const std::uint32_t& value);
std::string convertIntToString(const std::int32_t& value);
