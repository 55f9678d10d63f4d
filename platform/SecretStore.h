// Keeps a secret (a stored password) in a protected form: encrypted with a
// key of the user's own and written as one word of printable text that
// begins with "zhsec1:". The key is 32 random bytes in a file that only the
// user can read, made the first time a secret is protected. The cipher is
// AES-256-GCM, so a word that was changed or made with another key is
// refused rather than decrypted into something else.
#pragma once
#include <optional>
#include <string>

namespace zh::platform {

class SecretStore {
public:
    // The key lives in keyFile; by default the user's own (see defaultKeyFile).
    explicit SecretStore(std::string keyFile = defaultKeyFile());

    // "$XDG_CONFIG_HOME/ZanderhookInspector/secret.key", or below
    // "$HOME/.config" when XDG_CONFIG_HOME is not set.
    static std::string defaultKeyFile();

    static const char* prefix() { return "zhsec1:"; }
    // Whether a word is in the protected form (begins with the prefix).
    static bool isProtected(const std::string& word);

    // The protected word of a secret; each call gives a different word.
    // Creates the key when there is none. nullopt (with the reason in
    // *error) when the key cannot be made or read.
    std::optional<std::string> protect(const std::string& secret, std::string* error = nullptr) const;

    // The secret of a protected word; a word without the prefix is taken as
    // the secret itself (a plain password of an older file). nullopt when a
    // protected word cannot be opened (no key, another key, a damaged word).
    std::optional<std::string> reveal(const std::string& word, std::string* error = nullptr) const;

    const std::string& keyFile() const { return keyFile_; }

private:
    std::string keyFile_;
};

} // namespace zh::platform
