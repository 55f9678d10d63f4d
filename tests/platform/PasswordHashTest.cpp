/*
 * Covers the stored form of the supervisor password from both sides: the C++ functions that make
 * and match it, and the Python script that writes it at installation. The form has four parts
 * parted by dollar signs: scheme, iteration count, salt and hash. The tests first match forms in
 * memory, then through the file in the configuration folder, and last let the script write that
 * file and the C++ code read it.
 */
#include "InstallationSettings.h"
#include "PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace zh::platform;
namespace fs = std::filesystem;

namespace {
// Few iterations keep the tests quick; the count is part of the stored form.
constexpr int kTestIterations = kPasswordHashMinIterations;

// Creates the parent folder first, since ofstream makes none. The stream is a temporary, so the
// file is closed and complete when the function returns.
void writeFile(const std::string& path, const std::string& text)
{
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent);
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the installation's script with the given arguments and standard input
// (each test runs in its own temporary working directory); returns its exit
// status and what it printed on standard output.
int runScript(const std::string& args, const std::string& input, std::string* output)
{
    writeFile("script-input.txt", input);
    // The arguments go through a shell unquoted, so args may hold several words. The password
    // travels by standard input rather than on the command line, and error output is discarded.
    const std::string command = std::string("/usr/bin/python3 ") + ZH_SCRIPTS_DIR
        + "/set-supervisor-password.py " + args + " < script-input.txt > script-output.txt 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in("script-output.txt");
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The raw status from system() must be decoded; an end by a signal gives -1, which differs
    // from any exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(PasswordHash, StoredFormMatchesOnlyItsOwnPasswordCaseSensitively)
{
    const std::string stored = makePasswordHash("Sup3r Visor!", kTestIterations);
    ASSERT_FALSE(stored.empty());
    // The count is written in decimal, so this also fixes the minimum at 1000; changing that
    // constant breaks the literals in these tests.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("Sup3r"), std::string::npos);
    EXPECT_TRUE(passwordMatchesHash("Sup3r Visor!", stored));
    for (const char* other : {"sup3r visor!", "SUP3R VISOR!", "Sup3r Visor", "Sup3r Visor! ", ""})
        EXPECT_FALSE(passwordMatchesHash(other, stored)) << other;
    // A fresh salt each time: two forms of one password differ and both match.
    const std::string again = makePasswordHash("Sup3r Visor!", kTestIterations);
    EXPECT_NE(again, stored);
    EXPECT_TRUE(passwordMatchesHash("Sup3r Visor!", again));
}

TEST(PasswordHash, FormsThatCannotBeReadMatchNothing)
{
    const std::string good = makePasswordHash("pw", kTestIterations);
    // The scheme name is 13 characters, so its dollar sign is at index 13. The search from 14
    // finds the one after 1000, at 18, and the salt starts at 19: 32 hex digits for 16 bytes.
    const std::string salt = good.substr(good.find('$', 14) + 1, 32);
    const std::string hash = good.substr(good.rfind('$') + 1);
    // Putting the pieces back together must match first; otherwise the refusals below could come
    // from a wrong split.
    ASSERT_TRUE(passwordMatchesHash("pw", "pbkdf2-sha256$1000$" + salt + "$" + hash));
    // Each entry spoils one thing: the scheme, a count that is too low, too high, negative,
    // missing or too long for 64 bits, a salt or hash of the wrong length, or a trailing
    // separator.
    for (const std::string& bad : {
             std::string(), std::string("pw"), "pbkdf2-sha1$1000$" + salt + "$" + hash,
             "pbkdf2-sha256$999$" + salt + "$" + hash, "pbkdf2-sha256$10000001$" + salt + "$" + hash,
             "pbkdf2-sha256$-1000$" + salt + "$" + hash, "pbkdf2-sha256$$" + salt + "$" + hash,
             "pbkdf2-sha256$99999999999999999999$" + salt + "$" + hash,
             "pbkdf2-sha256$1000$" + salt.substr(0, 14) + "$" + hash,  // 7-byte salt
             "pbkdf2-sha256$1000$" + salt + "x$" + hash, "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(2),
             "pbkdf2-sha256$1000$" + salt + "$" + hash + "00", "pbkdf2-sha256$1000$" + salt + "$" + hash + "$"})
        EXPECT_FALSE(passwordMatchesHash("pw", bad)) << bad;
    // A count outside the limits gives an empty string instead of a hash, so callers have to check
    // for it.
    EXPECT_TRUE(makePasswordHash("pw", kPasswordHashMinIterations - 1).empty());
    EXPECT_TRUE(makePasswordHash("pw", kPasswordHashMaxIterations + 1).empty());
}

TEST(PasswordHash, SupervisorPasswordComesFromTheConfigurationFolder)
{
    const std::string configDir = (fs::current_path() / "config").string() + "/";
    EXPECT_FALSE(supervisorPasswordMatches(configDir, "anything"));  // no file
    EXPECT_FALSE(supervisorPasswordMatches(configDir, ""));

    // The line end, here a carriage return and line feed, must not count as part of the hash.
    writeFile(configDir + kSupervisorPasswordFile, makePasswordHash("Station-7", kTestIterations) + "\r\n");
    EXPECT_TRUE(supervisorPasswordMatches(configDir, "Station-7"));
    EXPECT_FALSE(supervisorPasswordMatches(configDir, "station-7"));

    // A plain-text password in the file is not taken as one.
    writeFile(configDir + kSupervisorPasswordFile, "Station-7\n");
    EXPECT_FALSE(supervisorPasswordMatches(configDir, "Station-7"));
}

TEST(PasswordHash, InstallationScriptWritesAFormTheProgramReads)
{
    const std::string configDir = (fs::current_path() / "config").string() + "/";
    std::string output;
    // The script inherits the working directory, and its file is expected in the config folder
    // there, the one configDir names.
    ASSERT_EQ(runScript("--iterations 1000", "Gl1ntr@x Sup\n", &output), 0);
    EXPECT_TRUE(supervisorPasswordMatches(configDir, "Gl1ntr@x Sup"));
    EXPECT_FALSE(supervisorPasswordMatches(configDir, "gl1ntr@x sup"));
    EXPECT_EQ(output.find("Gl1ntr@x"), std::string::npos);  // never printed
    std::ifstream in(configDir + kSupervisorPasswordFile);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.find("Gl1ntr@x"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((configDir + kSupervisorPasswordFile).c_str(), &st), 0);
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Refused input leaves the stored password as it was.
    EXPECT_NE(runScript("--iterations 1000", "\n", &output), 0);
    EXPECT_NE(runScript("--iterations 999", "other\n", &output), 0);
    EXPECT_TRUE(supervisorPasswordMatches(configDir, "Gl1ntr@x Sup"));

    // A demo station gets a random one, printed once.
    ASSERT_EQ(runScript("--iterations 1000 --generate", "", &output), 0);
    const std::string prefix = "Supervisor password: ";
    ASSERT_EQ(output.rfind(prefix, 0), 0u) << output;
    // The prefix is 21 characters, so with a 12-character password the line end is at 33 and 33 -
    // 21 gives the length to take.
    const std::string generated = output.substr(prefix.size(), output.find('\n') - prefix.size());
    EXPECT_EQ(generated.size(), 12u);
    EXPECT_TRUE(supervisorPasswordMatches(configDir, generated));
    EXPECT_FALSE(supervisorPasswordMatches(configDir, "Gl1ntr@x Sup"));
}
