/*
 * Converts numbers to command text and picks values out of the board's replies. The two integer
 * readers share leadingDigits, which collects sign and magnitude, and then apply their own range;
 * the floating-point reader relies on platform::parseDoublePrefix.
 */
#include "ReplyText.h"

#include "NumText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace zh::motor {

std::string commandNumber(double v) { return platform::cformat("%g", v); }

void splitTagged(const char* reply, std::string* value, std::string* tag)
{
    const char* p = reply;
    auto word = [&p](std::string* out) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* b = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        out->assign(b, static_cast<size_t>(p - b));
    };
    // Both calls advance the same p, so the order decides which word is which: " 1.5 T3" gives
    // value "1.5" and tag "T3". A missing word leaves its string empty.
    word(value);
    word(tag);
}

namespace {

// Sign and magnitude of the decimal number at the start of text.
bool leadingDigits(const std::string& text, bool* negative, unsigned long long* magnitude)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    *negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        *negative = text[i++] == '-';
    size_t start = i;
    unsigned long long v = 0;
    constexpr unsigned long long kCap = 1ull << 40; // far beyond every 32-bit value
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Growth stops once v reaches the cap, so v stays below about 1.1e13 and cannot overflow,
        // while the remaining digits are still consumed. An overlong number therefore remains too
        // large for the callers' range checks.
        if (v < kCap)
            v = v * 10 + static_cast<unsigned>(text[i] - '0');
        ++i;
    }
    *magnitude = v;
    return i > start;
}

} // namespace

std::optional<uint32_t> leadingUnsigned(const std::string& text)
{
    bool negative;
    unsigned long long v;
    // "-0" is accepted as 0, but "-5" is refused instead of wrapping to a large unsigned value.
    if (!leadingDigits(text, &negative, &v) || v > 0xFFFFFFFFull || (negative && v != 0))
        return std::nullopt;
    return static_cast<uint32_t>(v);
}

std::optional<int32_t> leadingSigned(const std::string& text)
{
    bool negative;
    unsigned long long v;
    if (!leadingDigits(text, &negative, &v))
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
    if (negative ? v > 2147483648ull : v > 2147483647ull)
        return std::nullopt;
    long long s = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<int32_t>(s);
}

std::optional<double> leadingDouble(const std::string& text, bool* outOfRange)
{
    size_t used = 0;
    // Cleared first because a successful conversion does not reset errno, and an old ERANGE would
    // reject a good number.
    errno = 0;
    double v = platform::parseDoublePrefix(text, &used);
    bool range = errno == ERANGE || std::isinf(v);
    if (outOfRange)
        *outOfRange = false;
    if (used == 0 || std::isnan(v))
        return std::nullopt;
    if (range) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
    return v;
}

} // namespace zh::motor
