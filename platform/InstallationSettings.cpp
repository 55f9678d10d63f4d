/*
 * Reads the local database password from its file at each call, dropping the carriage return that
 * binary mode keeps.
 */
#include "InstallationSettings.h"

#include <fstream>

namespace zh::platform {

std::string localDatabasePassword(const std::string& configDir)
{
    std::ifstream in(configDir + kLocalDatabasePasswordFile, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace zh::platform
