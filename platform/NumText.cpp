/*
 * Formats and parses numbers the same way whatever locale the program has set. Formatted text is
 * produced by vsnprintf while the calling thread is switched to the C locale, or by to_chars,
 * which ignores locales; whole texts are read by from_chars and prefixes by strtod_l with the same
 * C locale handle.
 */
#include "NumText.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace zh::platform {

namespace {

locale_t cLocale()
{
    // Made once, even when threads race to the first call, and never freed, so it outlives each
    // scope that uses it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

// Switches this thread to the C locale for the life of the object.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    // A copy would put the old locale back too early, while the first scope still needs the C
    // locale.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
private:
    locale_t m_old;
};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string cvformat(const char* fmt, va_list ap)
{
    CLocaleScope scope;
    va_list ap2;
    // The first vsnprintf uses up ap, so the second pass needs a copy taken beforehand.
    va_copy(ap2, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    std::string out;
    if (n < 0) {
        va_end(ap2);
        return out;
    }
    // n leaves out the terminating zero: 255 characters still fit, 256 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap2);
        out.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    return out;
}

std::string cformat(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string s = cvformat(fmt, ap);
    va_end(ap);
    return s;
}

std::string formatDouble(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string formatFixed(double v, int decimals)
{
    return cformat("%.*f", decimals, v);
}

std::optional<double> parseDouble(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // from_chars accepts a minus sign but no plus sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<long long> parseInt(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

double parseDoublePrefix(std::string_view text, size_t* used)
{
    // strtod_l needs a terminating zero, which a string_view does not promise. Leading blanks
    // count as used: " 1.5mm" gives 1.5 and 4.
    std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    double v = strtod_l(begin, &end, cLocale());
    if (used)
        *used = static_cast<size_t>(end - begin);
    return end == begin ? 0.0 : v;
}

} // namespace zh::platform
