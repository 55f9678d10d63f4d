// Reader of "zhConfigurationFile.ini", the optional settings file of the
// image, camera and focus libraries. Each library compiles its own copy.
// The file is looked up in the working directory, then in "libs/", and read
// anew at every construction.
#pragma once
#include <memory>
#include <string>

class INIReader;

class ZHConfiguration {
public:
    static constexpr const char* kFileName = "zhConfigurationFile.ini";

    ZHConfiguration();
    ~ZHConfiguration();
    ZHConfiguration(const ZHConfiguration&) = delete;
    ZHConfiguration& operator=(const ZHConfiguration&) = delete;

    // The value, or "" when the key is absent or empty. Section and key
    // names are compared without regard to case.
    std::string get(const std::string& section, const std::string& key) const;

    // Where the file was found ("" when it was not), and inih's parse result
    // (0 parsed, line number of the first bad line, -1 not opened).
    const std::string& path() const { return m_path; }
    int parseResult() const { return m_parseResult; }

private:
    std::unique_ptr<INIReader> m_reader;
    std::string m_path;
    int m_parseResult = -1;
};
