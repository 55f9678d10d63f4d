// Passwords that the program only has to recognise (the supervisor level of
// the launcher) are kept as a salted, iterated hash, never as text:
//   "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>"
// PBKDF2 with HMAC-SHA-256, a salt of at least 8 bytes and a 32-byte hash.
// scripts/set-supervisor-password.py writes the same form.
#pragma once
#include <string>

namespace zh::platform {

// Iterations of a new hash, and the range a stored hash may name (a larger
// count would hold the caller for seconds; a smaller one is too cheap).
constexpr int kPasswordHashIterations = 600000;
constexpr int kPasswordHashMinIterations = 1000;
constexpr int kPasswordHashMaxIterations = 10000000;

// The stored form of a password with a fresh random salt; empty when no
// salt can be had or the count lies outside the range above.
std::string makePasswordHash(const std::string& password, int iterations = kPasswordHashIterations);

// Whether text is the password of the stored form. A form that cannot be
// read (wrong scheme, count out of range, bad hex, short salt or hash)
// matches no text, and neither does an empty text. Case-sensitive; the
// hashes are compared in constant time.
bool passwordMatchesHash(const std::string& text, const std::string& stored);

// Whether text is the supervisor password that the installation keeps in
// configDir (which ends in "/") as the first line of kSupervisorPasswordFile
// (InstallationSettings.h). A missing or unreadable file matches no text.
bool supervisorPasswordMatches(const std::string& configDir, const std::string& text);

} // namespace zh::platform
