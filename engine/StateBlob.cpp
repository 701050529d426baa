/*
 * Screens a saved state blob byte by byte before any XML parser sees it, and cleans parameter
 * values once the blob is parsed. hasSafeText reads the 8-byte header and cuts the text at the
 * declared length and at the first zero byte. It then runs a chain of scans: UTF-8 validity, then
 * one pass that rejects document type declarations, late processing instructions and incomplete
 * references while counting '<', then plainFormDepth to bound nesting. removeUnreadableValues runs
 * later, on the tree built from accepted text. The helpers depend only on their arguments.
 */
#include "engine/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr std::uint32_t magic = 0x21324356; // "VC2!" read little-endian

    // Bytes 01 02 03 04 give 0x04030201, whatever the host's byte order.
    std::uint32_t readLittleEndian32 (const unsigned char* p) noexcept
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    bool isContinuationByte (unsigned char c) noexcept { return (c & 0xc0) == 0x80; }

    // Strict UTF-8: no stray continuation bytes, no cut-off sequences, no
    // overlong forms, no surrogates, nothing above U+10FFFF.
    bool isValidUtf8 (const unsigned char* text, std::size_t length) noexcept
    {
        for (std::size_t i = 0; i < length;)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extraBytes = 0;
            std::uint32_t codePoint = 0;

            // Leads C0 and C1 could only start overlong two-byte forms, and F5 and up could only
            // encode code points above U+10FFFF. Both fail at the else below, as does a lone
            // continuation byte.
            if (lead >= 0xc2 && lead <= 0xdf)      { extraBytes = 1; codePoint = lead & 0x1fu; }
            else if (lead >= 0xe0 && lead <= 0xef) { extraBytes = 2; codePoint = lead & 0x0fu; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extraBytes = 3; codePoint = lead & 0x07u; }
            else return false;

            // The lead needs extraBytes bytes after it. For a lead E0 two bytes from the end,
            // length - i is 2, which is not more than 2, so the sequence counts as cut off.
            if (length - i <= (std::size_t) extraBytes)
                return false;

            for (int k = 1; k <= extraBytes; ++k)
            {
                if (! isContinuationByte (text[i + (std::size_t) k]))
                    return false;

                codePoint = (codePoint << 6) | (text[i + (std::size_t) k] & 0x3fu);
            }

            // The smallest code point each sequence length may encode. E0 80 80 decodes to 0,
            // which is below 0x800, so it is rejected as overlong.
            const std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < smallest[extraBytes] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (std::size_t) extraBytes + 1;
        }

        return true;
    }

    bool isNameChar (unsigned char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    int hexDigitValue (unsigned char c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Length of the complete reference starting at the '&' at text[start]
    // (up to and including its ';'), or 0 if there is none.
    std::size_t referenceLength (const unsigned char* text, std::size_t length, std::size_t start) noexcept
    {
        auto i = start + 1;

        if (i < length && text[i] == '#')
        {
            ++i;
            const bool hex = i < length && (text[i] == 'x' || text[i] == 'X');
            const int base = hex ? 16 : 10;
            // The digit caps keep the value below 16^8 or 10^12, so the 64-bit accumulator cannot
            // overflow before the range check. Leading zeros count toward the cap.
            const std::size_t maxDigits = hex ? 8 : 12;
            if (hex)
                ++i;

            std::uint64_t value = 0;
            std::size_t digits = 0;

            for (; i < length && text[i] != ';'; ++i, ++digits)
            {
                const int digit = hex ? hexDigitValue (text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);

                if (digit < 0 || digits == maxDigits)
                    return 0;

                value = value * (std::uint64_t) base + (std::uint64_t) digit;
            }

            if (i == length || digits == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return 0;

            // For "&#x41;" at start 0, i ends on the ';' at index 5, which gives 6: the whole
            // reference.
            return i + 1 - start;
        }

        const auto nameStart = i;

        while (i < length && isNameChar (text[i]))
            ++i;

        // A named reference needs at least one name character and a ';' straight after the name.
        // "&amp;" gives 5, while "& " or "&amp" at the end of the text give 0.
        if (i == nameStart || i == length || text[i] != ';')
            return 0;

        return i + 1 - start;
    }

    bool isBlank (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Deepest element nesting of text in the plain form JUCE writes: an optional
    // declaration, then tags of ASCII names with double-quoted attributes after
    // blanks, closing tags of a name, and text without '<'. In that form JUCE's
    // parser opens and closes exactly these elements. Returns -1 for text in any
    // other form (comments, CDATA, single quotes, unusual blanks or names...).
    int plainFormDepth (const unsigned char* text, std::size_t length, std::size_t start) noexcept
    {
        std::size_t i = start;
        // at() returns 0 past the end, and none of the checks below accepts 0, so a tag cut off by
        // the end of the text yields -1.
        auto at = [&] (std::size_t k) -> unsigned char { return k < length ? text[k] : 0; };
        auto skipBlanks = [&] { const auto from = i; while (isBlank (at (i))) ++i; return i > from; };
        auto skipName = [&] { const auto from = i; while (i < length && isNameChar (text[i])) ++i; return i > from; };

        if (at (i) == '<' && at (i + 1) == '?')
        {
            // Only a declaration at start is skipped, up to its "?>". One that never closes fails.
            for (i += 2; i < length && ! (text[i] == '?' && at (i + 1) == '>'); ++i) {}
            if (i == length)
                return -1;
            i += 2;
        }

        int depth = 0, deepest = 0;

        while (i < length)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (at (i + 1) == '/')
            {
                i += 2;
                if (! skipName())
                    return -1;
                skipBlanks();
                if (at (i) != '>')
                    return -1;
                ++i;
                // Closing tags lower depth but never below 0, so stray closing tags cannot offset
                // later nesting.
                depth = depth > 0 ? depth - 1 : 0;
                continue;
            }

            ++i;
            if (! skipName())
                return -1;

            if (++depth > deepest)
                deepest = depth;

            for (;;)
            {
                const bool blank = skipBlanks();

                if (at (i) == '>')
                {
                    ++i;
                    break;
                }

                if (at (i) == '/' && at (i + 1) == '>')
                {
                    i += 2;
                    --depth;
                    break;
                }

                // An attribute needs a blank before its name, a '=' and a double-quoted value. The
                // value is skipped whole, so a '<' or '>' inside it is not taken as a tag.
                if (! blank || ! skipName())
                    return -1;
                skipBlanks();
                if (at (i) != '=')
                    return -1;
                ++i;
                skipBlanks();
                if (at (i) != '"')
                    return -1;
                for (++i; i < length && text[i] != '"'; ++i) {}
                if (i == length)
                    return -1;
                ++i;
            }
        }

        // A state saved by this plugin gives 2: PARAMETERS opens depth 1, and each self-closed
        // PARAM reaches 2 and drops back.
        return deepest;
    }

    // JUCE's number reader keeps the exponent in an int and overflows it beyond
    // nine significant digits; six are more than any float needs.
    bool hasOverlongExponent (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != 'e' && c != 'E')
                continue;

            if (*p == '+' || *p == '-')
                ++p;

            // Leading zeros are skipped before counting, so "1e0000005" has one significant
            // exponent digit and passes, while "1e1234567" has seven and is flagged. Every e or E
            // in the text is checked, not only those inside a number.
            while (*p == '0')
                ++p;

            int digits = 0;

            while (p.isDigit())
            {
                ++p;
                if (++digits > 6)
                    return true;
            }
        }

        return false;
    }
}

bool StateBlob::hasSafeText (const void* data, int sizeInBytes) noexcept
{
    // At least one text byte must follow the 4-byte magic and the 4-byte length.
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (readLittleEndian32 (bytes) != magic)
        return false;

    // The length is read as signed, so a field of 0x80000000 or more comes out negative and is
    // rejected.
    const auto declaredLength = (std::int32_t) readLittleEndian32 (bytes + 4);

    if (declaredLength <= 0)
        return false;

    const auto* text = bytes + 8;
    // The text is the shorter of the declared length and the bytes present: a 100-byte blob that
    // declares 500 gives 92 bytes.
    auto length = (std::size_t) (declaredLength < sizeInBytes - 8 ? declaredLength : sizeInBytes - 8);

    // Everything after the first zero byte is left out of every later check.
    if (const auto* zero = static_cast<const unsigned char*> (std::memchr (text, 0, length)))
        length = (std::size_t) (zero - text);

    if (! isValidUtf8 (text, length))
        return false;

    static constexpr char doctype[] = "<!DOCTYPE";
    std::size_t firstNonBlank = 0;

    while (firstNonBlank < length && isBlank (text[firstNonBlank]))
        ++firstNonBlank;

    int tags = 0;

    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] == '<')
        {
            ++tags;

            // A case-sensitive match of the 9 bytes of "<!DOCTYPE" at any '<'.
            if (length - i >= sizeof (doctype) - 1 && std::memcmp (text + i, doctype, sizeof (doctype) - 1) == 0)
                return false;

            // Only the declaration may be a processing instruction: inside an
            // element, one followed by text sends the parser into an endless loop.
            if (i + 1 < length && text[i + 1] == '?' && i != firstNonBlank)
                return false;
        }
        else if (text[i] == '&')
        {
            const auto reference = referenceLength (text, length, i);

            if (reference == 0)
                return false;

            // Moves i to the reference's ';', so the loop's ++i lands just after it: "&amp;" gives
            // 5 and moves i on by 4.
            i += reference - 1;
        }
    }

    const int depth = plainFormDepth (text, length, firstNonBlank);

    // Text in the plain form is judged by its nesting against maxDepth (256), and anything else by
    // its count of '<' against maxTagsOtherwise (192).
    return depth >= 0 ? depth <= maxDepth : tags <= maxTagsOtherwise;
}

void StateBlob::removeUnreadableValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier id ("id"), value ("value");

    // Only direct children are visited. Each child is a ValueTree handle that shares its data with
    // state, so removing a property here changes state itself.
    for (auto child : state)
    {
        if (! child.hasProperty (value) || parameters.getParameter (child.getProperty (id).toString()) == nullptr)
            continue;

        if (hasOverlongExponent (child.getProperty (value).toString()) || std::isnan ((float) child.getProperty (value)))
            child.removeProperty (value, nullptr);
    }
}
