#include "ProcessList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zh::platform {

namespace {

bool allDigits(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// A process may end between listing /proc and reading its files; reading
// then fails (ESRCH) and the process counts as gone: empty text, no throw.
std::string readFile(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            text.clear();
        break;
    }
    ::close(fd);
    return text;
}

// The file name of the first argument (the path the program was started
// as); the kernel's short name for processes without arguments.
std::string programName(const std::string& pidDir)
{
    const std::string cmdline = readFile(pidDir + "/cmdline");
    std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (!first.empty()) {
        const auto slash = first.rfind('/');
        return slash == std::string::npos ? first : first.substr(slash + 1);
    }
    std::string comm = readFile(pidDir + "/comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r'))
        comm.pop_back();
    return comm;
}

} // namespace

std::vector<ProcessEntry> listProcesses(const std::string& procRoot)
{
    std::vector<ProcessEntry> entries;
    DIR* proc = opendir(procRoot.c_str());
    if (!proc)
        return entries;
    while (dirent* entry = readdir(proc)) {
        if (!allDigits(entry->d_name))
            continue;
        const std::string dir = procRoot + '/' + entry->d_name;
        std::string name = programName(dir);
        if (name.empty())
            continue; // ended meanwhile
        entries.push_back({std::atoi(entry->d_name), std::move(name)});
    }
    closedir(proc);
    return entries;
}

std::string processListText()
{
    std::string text;
    for (const ProcessEntry& e : listProcesses())
        text += e.name + ' ' + std::to_string(e.pid) + '\n';
    return text;
}

std::vector<int> findProcesses(const std::string& name)
{
    std::vector<int> pids;
    for (const ProcessEntry& e : listProcesses()) {
        if (e.name == name)
            pids.push_back(e.pid);
    }
    return pids;
}

} // namespace zh::platform
