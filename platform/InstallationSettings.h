// Settings that the installation supplies in the program's configuration
// folder, never built into the program.
#pragma once
#include <string>

namespace zh::platform {

// File name of the local-database password in the configuration folder.
constexpr const char* kLocalDatabasePasswordFile = "localdb.txt";

// File name of the supervisor password of the launcher in the configuration
// folder: one line, the password's salted hash (PasswordHash.h).
constexpr const char* kSupervisorPasswordFile = "supervisor.txt";

// The password given to the local database: the first line of
// "localdb.txt" in configDir (which ends in "/"), without its line end;
// empty when the file is missing or cannot be read.
std::string localDatabasePassword(const std::string& configDir);

} // namespace zh::platform
