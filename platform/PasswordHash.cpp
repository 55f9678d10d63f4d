/*
 * Makes and checks salted password hashes. Making draws a random salt, derives the hash and joins
 * both with the scheme and the iteration count; checking parses that text, derives again with the
 * salt and count found in it and compares the results. The supervisor check sends the first line
 * of a file down the same path. Failures on the way give an empty text or no match.
 */
#include "PasswordHash.h"

#include "InstallationSettings.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace zh::platform {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr size_t kHashSize = 32;
constexpr size_t kSaltSize = 16;
// Stored salts may be shorter than the 16 bytes made here, down to this size.
constexpr size_t kMinSaltSize = 8;

using Bytes = std::vector<unsigned char>;

std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool fromHex(const std::string& text, Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The even length checked above guarantees a second digit: "3f" gives 3 * 16 + 15 = 63.
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool derive(const std::string& password, const Bytes& salt, int iterations, Bytes& out)
{
    out.assign(kHashSize, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

bool iterationsInRange(long n)
{
    return n >= kPasswordHashMinIterations && n <= kPasswordHashMaxIterations;
}

// "<scheme>$<iterations>$<salt>$<hash>" split at "$"; false when the form
// is not that.
bool parse(const std::string& stored, int& iterations, Bytes& salt, Bytes& hash)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dollar = stored.find('$', start);
        // Without a further "$" the length wraps to a huge number, and substr then takes the rest
        // of the text.
        parts.push_back(stored.substr(start, dollar - start));
        if (dollar == std::string::npos)
            break;
        start = dollar + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    const std::string& count = parts[1];
    // Nine digits stay below 1,000,000,000, so neither strtol nor the cast to int can overflow.
    // The digit test also keeps out signs and blanks, which strtol would accept.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long n = std::strtol(count.c_str(), nullptr, 10);
    if (!iterationsInRange(n))
        return false;
    iterations = static_cast<int>(n);
    return fromHex(parts[2], salt) && salt.size() >= kMinSaltSize && fromHex(parts[3], hash)
        && hash.size() == kHashSize;
}

} // namespace

std::string makePasswordHash(const std::string& password, int iterations)
{
    // The same range as in parse, so no form is made that could not be matched later.
    if (!iterationsInRange(iterations))
        return {};
    Bytes salt(kSaltSize);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return {};
    Bytes hash;
    if (!derive(password, salt, iterations, hash))
        return {};
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt) + "$" + toHex(hash);
}

bool passwordMatchesHash(const std::string& text, const std::string& stored)
{
    if (text.empty())
        return false;
    int iterations = 0;
    Bytes salt;
    Bytes expected;
    if (!parse(stored, iterations, salt, expected))
        return false;
    Bytes actual;
    if (!derive(text, salt, iterations, actual))
        return false;
    // Both buffers hold kHashSize bytes: derive sized one and parse checked the other. An ordinary
    // memcmp may stop at the first difference, and its timing would show how much agreed.
    const bool same = CRYPTO_memcmp(actual.data(), expected.data(), kHashSize) == 0;
    OPENSSL_cleanse(actual.data(), actual.size());
    return same;
}

bool supervisorPasswordMatches(const std::string& configDir, const std::string& text)
{
    std::ifstream in(configDir + kSupervisorPasswordFile, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    // The file is read in binary, so a Windows line end leaves a "\r" that would spoil the last
    // hex field.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return passwordMatchesHash(text, line);
}

} // namespace zh::platform
