/*
 * Checks the hex codec by example: known pairs in both directions, input the decoder tolerates or
 * rejects, and what it leaves in its output. The conversions write into a caller's string, so
 * small wrappers return that string, or the message of a BadConversion, for direct comparison.
 * Tests about the output string itself call the conversions directly, since the wrappers start
 * from an empty one.
 */
#include "hex_codec.h"

#include <gtest/gtest.h>

namespace
{
struct HexVector
{
    std::string plain;
    std::string hex;
};

// The NUL entry needs the count constructor: built from the literal "\0", the string would be
// empty.
const HexVector kVectors[] = {
    {"", ""},
    {"abc", "616263"},
    {std::string(1, '\0'), "00"},
    {"\xff", "ff"},
    {"\xe4\xf6\xfc", "e4f6fc"},
    {"a:b", "613a62"},
};

std::string decode(const std::string& hex)
{
    std::string plain;
    convertHexToString(hex, plain);
    return plain;
}

std::string encode(const std::string& plain)
{
    std::string hex;
    convertStringToHex(plain, hex);
    return hex;
}

std::string decodeFailure(const std::string& hex)
{
    try
    {
        decode(hex);
    }
    catch (const BadConversion& error)
    {
        return error.what();
    }
    // Matches no expected message, so a decode that wrongly succeeds fails the comparison.
    return "no exception";
}
}  // namespace

TEST(HexCodec, VectorsEncodeAndDecode)
{
    for (const HexVector& vector : kVectors)
    {
        EXPECT_EQ(encode(vector.plain), vector.hex);
        EXPECT_EQ(decode(vector.hex), vector.plain);
    }
}

TEST(HexCodec, DecoderAcceptsUpperAndMixedCase)
{
    EXPECT_EQ(decode("4a4A"), "JJ");
    EXPECT_EQ(decode("FF"), "\xff");
    EXPECT_EQ(decode("aBcD"), "\xab\xcd");
}

TEST(HexCodec, OddLengthDropsLastCharacterUnexamined)
{
    EXPECT_EQ(decode("414"), "A");
    // The unpaired g is never converted, so it does not throw.
    EXPECT_EQ(decode("41g"), "A");
    EXPECT_EQ(decode("4"), "");
}

TEST(HexCodec, NonDigitsThrowWherever)
{
    // "\xe4" "1" is split because the hex escape would otherwise take in the 1; the length 2 keeps
    // the NUL in the string.
    const std::string bad[] = {"g1", "0x41", "41 42", "4142 3", "\xe4" "1", std::string("4\0", 2) + "1"};
    for (const std::string& hex : bad)
        EXPECT_EQ(decodeFailure(hex), "convertNibbleToInt") << hex;
}

TEST(HexCodec, FailedDecodeKeepsPairsBeforeTheBadOne)
{
    // The old value must go even when decoding throws: 41 and 42 give AB, then zz throws and 43 is
    // not reached.
    std::string plain = "stale";
    const std::string hex = "4142zz43";
    EXPECT_THROW(convertHexToString(hex, plain), BadConversion);
    EXPECT_EQ(plain, "AB");
}

TEST(HexCodec, EveryByteRoundTrips)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string hex = encode(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 6), "000102");
    // 256 bytes give 512 digits, so offset 506 leaves the last three bytes, 253 to 255.
    EXPECT_EQ(hex.substr(506), "fdfeff");
    EXPECT_EQ(decode(hex), all);
}

TEST(HexCodec, OutputsAreReplacedNotAppended)
{
    std::string out = "old";
    convertStringToHex("A", out);
    EXPECT_EQ(out, "41");
    convertHexToString("42", out);
    EXPECT_EQ(out, "B");
}

TEST(HexCodec, NibbleConversions)
{
    EXPECT_EQ(convertNibbleToInt('0'), 0);
    EXPECT_EQ(convertNibbleToInt('9'), 9);
    EXPECT_EQ(convertNibbleToInt('A'), 10);
    EXPECT_EQ(convertNibbleToInt('f'), 15);
    EXPECT_THROW(convertNibbleToInt('G'), BadConversion);
    // Where char is signed this is -128, so the range check must hold for negative values too.
    EXPECT_THROW(convertNibbleToInt('\x80'), BadConversion);

    EXPECT_EQ(convertIntToNibble(0), '0');
    EXPECT_EQ(convertIntToNibble(10), 'a');
    EXPECT_EQ(convertIntToNibble(15), 'f');
    for (const std::uint32_t value : {16u, 20u, 255u})
        EXPECT_THROW(convertIntToNibble(value), BadConversion) << value;
    try
    {
        convertIntToNibble(20);
    }
    catch (const BadConversion& error)
    {
        EXPECT_STREQ(error.what(), "convertIntToNibble: integer out of range : 20");
    }
}

TEST(HexCodec, IntToString)
{
    EXPECT_EQ(convertIntToString(0), "0");
    EXPECT_EQ(convertIntToString(-1), "-1");
    EXPECT_EQ(convertIntToString(2147483647), "2147483647");
}
