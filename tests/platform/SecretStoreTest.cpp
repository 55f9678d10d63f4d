/*
 * Checks that SecretStore turns a password into a printable word and back, using a key kept in a
 * file. The key file is made by the first protect, not by the constructor or by reveal, and later
 * stores on the same path share it. A word without the prefix passes through reveal as it stands,
 * while a changed word, a different key or a missing or damaged key file gives no value and an
 * error text.
 */
#include "SecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace zh::platform;
namespace fs = std::filesystem;

namespace {
// Each test runs in its own temporary working directory.
std::string keyPath(const std::string& name = "keys/user/secret.key")
{
    return (fs::current_path() / name).string();
}

// Gives the permission bits alone, without the file type that st_mode also carries.
unsigned modeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}
} // namespace

TEST(SecretStore, ProtectedWordIsOnePrintableWordThatRevealsTheSecret)
{
    SecretStore store(keyPath());
    // The length 3 is passed because a string built from the literal alone would end at the zero
    // byte.
    for (const std::string& secret : std::vector<std::string>{"s3cret!", "", "pässwörd with blanks", std::string(300, 'x'), std::string("a\0b", 3)}) {
        std::string error;
        auto word = store.protect(secret, &error);
        ASSERT_TRUE(word) << error;
        EXPECT_TRUE(SecretStore::isProtected(*word));
        EXPECT_EQ(word->rfind("zhsec1:", 0), 0u);
        for (char c : *word) {
            // Allows codes 33 to 126, so no blank, control character or non-ASCII byte.
            EXPECT_TRUE(c > ' ' && c < 127) << "character " << int(c) << " in " << *word;
        }
        // A secret of up to three characters is left out: it could turn up in the word by chance,
        // and the empty one is found in any text.
        if (secret.size() > 3) {
            EXPECT_EQ(word->find(secret), std::string::npos);
        }
        auto back = store.reveal(*word, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, secret);
    }
}

TEST(SecretStore, KeyIsMadeOnFirstUseForTheOwnerOnlyAndKept)
{
    const std::string key = keyPath();
    SecretStore store(key);
    EXPECT_FALSE(fs::exists(key));
    auto first = store.protect("one");
    ASSERT_TRUE(first);
    ASSERT_TRUE(fs::exists(key));
    // The file holds the bare 32-byte key, with no header or line end.
    EXPECT_EQ(fs::file_size(key), 32u);
    EXPECT_EQ(modeOf(key), 0600u);
    EXPECT_EQ(modeOf(fs::path(key).parent_path().string()), 0700u);

    // A second store (the next run) uses the same key; each word is new.
    auto second = SecretStore(key).protect("one");
    ASSERT_TRUE(second);
    // Equal secrets give different words, so two words cannot be compared to find out whether the
    // passwords are the same.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(SecretStore(key).reveal(*first).value_or("?"), "one");
    EXPECT_EQ(fs::file_size(key), 32u);
}

TEST(SecretStore, AWordWithoutThePrefixIsTakenAsThePasswordItself)
{
    SecretStore store(keyPath());
    // The last two come close to the prefix but lack the colon or the digit, so they count as
    // plain text.
    for (const std::string& plain : std::vector<std::string>{"plainpass", "", "zhsec1", "zhsec:abc"})
        EXPECT_EQ(store.reveal(plain).value_or("<refused>"), plain);
    EXPECT_FALSE(fs::exists(keyPath())) << "reading makes no key";
}

TEST(SecretStore, ChangedWordsAndOtherKeysAreRefused)
{
    SecretStore store(keyPath());
    auto word = store.protect("s3cret!");
    ASSERT_TRUE(word);

    std::string flipped = *word;
    // Changes a character near the end but not the last one, where base64 may have padding or
    // unused bits. The swap below gives a different letter whatever was there.
    char& c = flipped[flipped.size() - 3];
    c = (c == 'A') ? 'B' : 'A';
    std::string error;
    EXPECT_FALSE(store.reveal(flipped, &error));
    EXPECT_FALSE(error.empty());
    // Four characters are one base64 group, so the shortened word can still decode and has to be
    // refused for its content.
    EXPECT_FALSE(store.reveal(word->substr(0, word->size() - 4)));
    EXPECT_FALSE(store.reveal("zhsec1:"));
    EXPECT_FALSE(store.reveal("zhsec1:not base64!"));

    SecretStore other(keyPath("keys/other/secret.key"));
    // This makes the other store's key, so that the refusal below comes from a wrong key and not
    // from a missing one.
    ASSERT_TRUE(other.protect("x"));
    EXPECT_FALSE(other.reveal(*word));

    SecretStore noKey(keyPath("keys/none/secret.key"));
    EXPECT_FALSE(noKey.reveal(*word, &error));
    EXPECT_NE(error.find("key"), std::string::npos);
}

TEST(SecretStore, DamagedKeyFileIsAnErrorNotANewKey)
{
    const std::string key = keyPath();
    fs::create_directories(fs::path(key).parent_path());
    std::ofstream(key) << "short";
    SecretStore store(key);
    std::string error;
    EXPECT_FALSE(store.protect("x", &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // Still the 5 bytes of "short": writing a new key here would make the words protected with the
    // old one unreadable for good.
    EXPECT_EQ(fs::file_size(key), 5u);
}

TEST(SecretStore, DefaultKeyIsTheUsersOwn)
{
    ::setenv("XDG_CONFIG_HOME", "/cfg/home", 1);
    EXPECT_EQ(SecretStore::defaultKeyFile(), "/cfg/home/ZanderhookInspector/secret.key");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/op", 1);
    // With XDG_CONFIG_HOME unset, the path falls back to .config under HOME.
    EXPECT_EQ(SecretStore::defaultKeyFile(), "/home/op/.config/ZanderhookInspector/secret.key");
}
