// Encoding then decoding gives back any byte string; decoding any text either
// throws BadConversion or gives half as many bytes, which encode back to the
// text's complete pairs in lower case.

#include "hex_codec.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, size_t size)
{
    const std::string data(reinterpret_cast<const char*>(input), size);

    std::string hex;
    std::string plain;
    convertStringToHex(data, hex);
    check(hex.size() == 2 * data.size());
    convertHexToString(hex, plain);
    check(plain == data);

    try
    {
        convertHexToString(data, plain);
    }
    catch (const BadConversion&)
    {
        return 0;
    }
    check(plain.size() == data.size() / 2);
    std::string again;
    convertStringToHex(plain, again);
    std::string pairs = data.substr(0, plain.size() * 2);
    for (char& ch : pairs)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    check(again == pairs);
    return 0;
}
