/*
 * Mounts network paths on per-letter folders, unmounts them, and lists the letters in use by
 * matching those folders against the kernel's mount table. A mapping request passes its form,
 * letter and path checks before a program is started, and the outcome is then reworded into the
 * text that a caller of the network-use program looks for. The installed volume lister is the only
 * state shared between threads.
 */
#include "NetworkDrives.h"

#include "DataRoot.h"

#include <climits>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zh::platform {

namespace {

// Held just long enough to copy or swap g_lister, never while a lister runs, so a slow lister does
// not block setVolumeLister.
std::mutex g_listerMutex;
VolumeLister g_lister;

const char* const kSuccess = "The command completed successfully.\n";

// Mount points of /proc/self/mountinfo (field 5, with its octal escapes).
std::set<std::string> mountPoints()
{
    std::set<std::string> points;
    // If this file cannot be opened the set stays empty, and C: is then the only volume listed.
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            // "\040" and the like: a backslash and three octal digits.
            const bool escaped = point[i] == '\\' && i + 3 < point.size() &&
                                 point.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos;
            if (escaped) {
                // "\040" is octal for 32, a blank, so "/mnt/a\040b" becomes "/mnt/a b" and can
                // equal a resolved path. The digits are skipped here, the backslash by the loop's
                // own step.
                decoded.push_back(static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8)));
                i += 3;
            } else {
                decoded.push_back(point[i]);
            }
        }
        points.insert(decoded);
    }
    return points;
}

DriveVolume volumeOf(const std::string& rootPath, const std::string& folder)
{
    DriveVolume v;
    v.rootPath = rootPath;
    v.folder = folder;
    struct stat st {};
    v.valid = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    struct statvfs fs {};
    v.ready = v.valid && ::statvfs(folder.c_str(), &fs) == 0;
    // The order matters: f_flag is looked at only once statvfs has filled fs. A volume that is not
    // ready counts as read-only, and so does a writable mount whose folder this user may not write
    // to.
    v.readOnly = !v.ready || (fs.f_flag & ST_RDONLY) != 0 || ::access(folder.c_str(), W_OK) != 0;
    return v;
}

std::string letterFolder(const std::string& letter)
{
    return drivesRoot() + letter.substr(0, 1);
}

// A share in the network-use program's form, "\\server\share\folder",
// becomes the mount program's "//server/share/folder"; any other path
// ("server:/export") is handed on as it is.
std::string mountSource(std::string path)
{
    // Only a leading pair of backslashes marks a share; a backslash further on in "server:/a\b"
    // stays as it is.
    if (path.rfind("\\\\", 0) == 0)
        for (char& c : path)
            if (c == '\\')
                c = '/';
    return path;
}

ProcessResult refused(const std::string& why)
{
    ProcessResult r;
    r.error = why;
    r.output = "The syntax of this command is incorrect: " + why + "\n";
    return r;
}

// The outcome of mount or umount in the network-use program's words.
ProcessResult reported(ProcessResult r)
{
    if (r.succeeded()) {
        r.output = kSuccess + r.output;
        return r;
    }
    // The program's own error text is preferred to the runner's, a time-out replaces both, and the
    // exit status is the last resort: a silent failure with status 32 reads "System error: exit
    // status 32".
    std::string why = r.errorOutput.empty() ? r.error : r.errorOutput;
    if (r.status == ProcessResult::Status::TimedOut)
        why = "no answer within the time limit\n";
    if (why.empty())
        why = "exit status " + std::to_string(r.exitCode) + "\n";
    if (why.back() != '\n')
        why.push_back('\n');
    r.output = "System error: " + why;
    return r;
}

} // namespace

std::string drivesRoot()
{
    return dataRoot() + "drives/";
}

std::vector<DriveVolume> mountedVolumes()
{
    VolumeLister lister;
    {
        std::lock_guard<std::mutex> lock(g_listerMutex);
        lister = g_lister;
    }
    return lister ? lister() : mountedVolumesDirectly();
}

void setVolumeLister(VolumeLister lister)
{
    std::lock_guard<std::mutex> lock(g_listerMutex);
    g_lister = std::move(lister);
}

std::vector<DriveVolume> mountedVolumesDirectly()
{
    std::vector<DriveVolume> volumes{volumeOf("C:/", "/")};
    const std::set<std::string> points = mountPoints();
    for (char c = 'D'; c <= 'Z'; ++c) {
        const std::string folder = drivesRoot() + c;
        // The system names mount points by their absolute, resolved path.
        char resolved[PATH_MAX];
        // realpath fails for a folder that does not exist, which leaves its letter out. Without
        // resolving, a drives root reached through a symbolic link would never match, because the
        // table holds the link's target.
        if (::realpath(folder.c_str(), resolved) && points.count(resolved))
            volumes.push_back(volumeOf(std::string(1, c) + ":/", folder));
    }
    return volumes;
}

bool isMappableDriveLetter(const std::string& letter)
{
    return letter.size() == 2 && letter[0] >= 'D' && letter[0] <= 'Z' && letter[1] == ':';
}

bool isAcceptableNetworkPath(const std::string& path)
{
    // The path is tested before mountSource turns its backslashes, so "\\srv\pub" passes while
    // "//srv/pub" is refused for its leading slash.
    return !path.empty() && path[0] != '/' && path[0] != '-' && path.find_first_of("\"\r\n") == std::string::npos;
}

ProcessResult runNetProgram(const ProcessRequest& request)
{
    const std::vector<std::string>& a = request.arguments;
    if (a.size() != 3 || a[0] != "use")
        return refused("expected use, a drive letter and a network path or /delete");
    if (!isMappableDriveLetter(a[1]))
        return refused("not a drive letter from D: to Z:");
    const std::string folder = letterFolder(a[1]);
    // Must come before the path check, which would refuse "/delete" for its leading slash.
    if (a[2] == "/delete")
        return reported(runProcess({"umount", {folder}, request.timeoutMs}));
    if (!isAcceptableNetworkPath(a[2]))
        return refused("not a network path");
    std::error_code ignored;  // a folder that cannot be made fails the mount, which says why
    std::filesystem::create_directories(folder, ignored);
    return reported(runProcess({"mount", {mountSource(a[2]), folder}, request.timeoutMs}));
}

} // namespace zh::platform
