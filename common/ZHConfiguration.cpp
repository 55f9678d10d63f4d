/*
 * Probes two folders for the settings file and parses the first one that opens; without a file,
 * every get returns an empty string.
 */
#include "ZHConfiguration.h"

#include <INIReader.h>
#include <cstdio>

ZHConfiguration::ZHConfiguration()
{
    static const char* const folders[] = {"", "libs/"};
    for (const char* folder : folders) {
        std::string candidate = std::string(folder) + kFileName;
        std::FILE* probe = std::fopen(candidate.c_str(), "r");
        if (!probe)
            continue;
        std::fclose(probe);
        m_path = candidate;
        m_reader = std::make_unique<INIReader>(candidate);
        m_parseResult = m_reader->ParseError();
        // The first file found wins even when it has parse errors.
        break;
    }
}

// Defined here because deleting the reader needs the complete INIReader type.
ZHConfiguration::~ZHConfiguration() = default;

std::string ZHConfiguration::get(const std::string& section, const std::string& key) const
{
    if (!m_reader)
        return std::string();
    return m_reader->Get(section, key, "");
}
