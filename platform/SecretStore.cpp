/*
 * Turns a secret into one printable word and back. Sealing creates the key file if it is absent,
 * reads the key and encrypts into a buffer laid out as nonce, ciphertext and tag, which is then
 * written as text behind the prefix; opening undoes the text and takes the same layout apart. The
 * key is read from disk for each word sealed or opened and wiped when that call ends, so an object
 * holds nothing but the path. Both directions must agree on the sizes, the alphabet and the
 * prefix, or stored words stop opening.
 */
#include "SecretStore.h"

#include "Environment.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace zh::platform {

namespace {

constexpr size_t kKeySize = 32;
// Twelve bytes is the nonce length OpenSSL assumes for GCM, so neither direction sets a length;
// another value here would need that extra call.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::vector<unsigned char>;

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Holds a reference, so it must be declared after the key it wipes: destructors run in reverse
// order, and the bytes are cleared before the vector frees them.
struct KeyWiper {
    Key& key;
    ~KeyWiper() { OPENSSL_cleanse(key.data(), key.size()); }
};

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Emits six bits at a time, highest first, without padding. The single byte 0xFF gives 63 ('_'),
// then its last two bits moved up by four give 48 ('w'), so the text is "_w". Old bits stay in the
// accumulator, but the mask hides them.
std::string encode(const std::vector<unsigned char>& bytes)
{
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char b : bytes) {
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 63];
        }
    }
    if (count > 0)
        out += kAlphabet[(bits << (6 - count)) & 63];
    return out;
}

std::optional<std::vector<unsigned char>> decode(const std::string& text)
{
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        // strchr also finds the terminating zero of the alphabet, so a zero character has to be
        // refused separately or it would count as value 64.
        const char* p = std::strchr(kAlphabet, c);
        if (!p || c == '\0')
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(p - kAlphabet);
        count += 6;
        // At most six bits are left over before a character adds six more, so one character never
        // completes more than one byte. Bits left at the end are the encoder's filling and are
        // dropped.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>((bits >> count) & 0xff));
        }
    }
    return out;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Makes the folders of a path that are missing, readable by the user only.
bool makeFolders(const std::string& dir)
{
    // Ends the recursion; the empty string is what parentOf returns for a file directly below "/".
    if (dir.empty() || dir == "." || dir == "/")
        return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!makeFolders(parentOf(dir)))
        return false;
    // Another process may make the folder between the stat and this call, so EEXIST counts as
    // success.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::optional<Key> readKey(const std::string& file, std::string* error)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot read the key file " + file + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // One byte more than a key, so that a file that is too long is noticed: it yields 33 bytes and
    // fails the size check below.
    Key key(kKeySize + 1);
    size_t got = 0;
    // A read may return less than asked. A read error simply ends the loop, and the short count is
    // then reported as damage.
    while (got < key.size()) {
        ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != kKeySize) {
        OPENSSL_cleanse(key.data(), key.size());
        setError(error, "the key file " + file + " is damaged");
        return std::nullopt;
    }
    key.resize(kKeySize);
    return key;
}

// Writes a new key beside the key file and links it into place, so that a
// reader never sees half a key and a key made at the same time by another
// process is kept.
bool createKey(const std::string& file, std::string* error)
{
    if (!makeFolders(parentOf(file))) {
        setError(error, "cannot make the folder of " + file + ": " + std::strerror(errno));
        return false;
    }
    std::string temp = file + ".XXXXXX";
    int fd = ::mkstemp(temp.data()); // created with mode 0600
    if (fd < 0) {
        setError(error, "cannot write the key file " + file + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    Key key(kKeySize);
    KeyWiper wipe{key};
    bool ok = RAND_bytes(key.data(), static_cast<int>(key.size())) == 1;
    // The key must be complete and flushed to disk before it gets its final name; a short write
    // counts as failure.
    ok = ok && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link, unlike rename, never replaces an existing name. EEXIST means another process was
    // first; its key stays, and protect goes on to read that one.
    if (ok && ::link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST)
        ok = false;
    // unlink may change errno, which the message below still needs.
    const int savedErrno = errno;
    ::unlink(temp.c_str());
    if (!ok)
        setError(error, "cannot write the key file " + file + ": " + std::strerror(savedErrno));
    return ok;
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

} // namespace

SecretStore::SecretStore(std::string keyFile) : keyFile_(std::move(keyFile)) {}

std::string SecretStore::defaultKeyFile()
{
    std::string base = getEnv("XDG_CONFIG_HOME").value_or("");
    // A relative XDG_CONFIG_HOME is ignored just like an empty one, so the key's place does not
    // depend on the working directory.
    if (base.empty() || base.front() != '/') {
        std::string home = getEnv("HOME").value_or("");
        base = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return base + "/ZanderhookInspector/secret.key";
}

bool SecretStore::isProtected(const std::string& word)
{
    return word.compare(0, std::strlen(prefix()), prefix()) == 0;
}

std::optional<std::string> SecretStore::protect(const std::string& secret, std::string* error) const
{
    // Only an absent file leads to a new key. A damaged one is left for readKey to refuse, since
    // replacing it would make the words sealed with it unopenable.
    if (::access(keyFile_.c_str(), F_OK) != 0 && !createKey(keyFile_, error))
        return std::nullopt;
    auto key = readKey(keyFile_, error);
    if (!key)
        return std::nullopt;
    KeyWiper wipe{*key};

    // One buffer for all three parts: a secret of 5 bytes takes 12 + 5 + 16 = 33 bytes, which
    // become 44 characters after the prefix.
    std::vector<unsigned char> sealed(kNonceSize + secret.size() + kTagSize);
    unsigned char* nonce = sealed.data();
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + secret.size();
    const auto* aad = reinterpret_cast<const unsigned char*>(prefix());
    const int aadSize = static_cast<int>(std::strlen(prefix()));
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The nonce is drawn anew for each call, because GCM must not repeat one under the same key.
    // The update without an output buffer feeds in the prefix, which is authenticated but not
    // encrypted. The tag exists only after the final call.
    bool ok = ctx && RAND_bytes(nonce, kNonceSize) == 1
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad, aadSize) == 1
        && EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(secret.data()),
                             static_cast<int>(secret.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), body + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!ok) {
        setError(error, "encryption failed");
        return std::nullopt;
    }
    return std::string(prefix()) + encode(sealed);
}

std::optional<std::string> SecretStore::reveal(const std::string& word, std::string* error) const
{
    // Returns before the key is touched, so a plain word needs no key file.
    if (!isProtected(word))
        return word;
    auto sealed = decode(word.substr(std::strlen(prefix())));
    // An empty secret still gives 28 bytes; anything shorter would make the subtraction for
    // bodySize wrap around.
    if (!sealed || sealed->size() < kNonceSize + kTagSize) {
        setError(error, "the protected word is damaged");
        return std::nullopt;
    }
    auto key = readKey(keyFile_, error);
    if (!key)
        return std::nullopt;
    KeyWiper wipe{*key};

    const size_t bodySize = sealed->size() - kNonceSize - kTagSize;
    unsigned char* nonce = sealed->data();
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + bodySize;
    const auto* aad = reinterpret_cast<const unsigned char*>(prefix());
    const int aadSize = static_cast<int>(std::strlen(prefix()));
    std::string plain(bodySize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The text is written to the output before it is proven genuine; only the final call compares
    // the tag, which must therefore be set before it.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad, aadSize) == 1
        && EVP_DecryptUpdate(ctx.get(), out, &len, body, static_cast<int>(bodySize)) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1
        && EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        setError(error, "the protected word does not open with this user's key");
        return std::nullopt;
    }
    return plain;
}

} // namespace zh::platform
