// The computer's drive letters and the network-use program that gives a
// network path a letter ("net use X: path", "net use X: /delete").
//
// Linux has no drive letters: each letter is a folder of its own under the
// drives root (drivesRoot() + "D" ... "Z"), a letter is in use while a file
// system is mounted on its folder, and mapping a path mounts it there with
// the system's mount program, run directly (never through a command
// interpreter) with the network path and the folder as its two arguments.
// "C:" stands for the system's own root folder.
#pragma once
#include "ProcessRunner.h"

#include <functional>
#include <string>
#include <vector>

namespace zh::platform {

struct DriveVolume {
    std::string rootPath;  // the letter, a colon and "/" ("D:/")
    std::string folder;    // where its files are on this computer
    bool valid = false;
    bool ready = false;
    bool readOnly = false;
};

// $ZH_DATA_ROOT's (or the default data root's) "drives/", ending in "/".
std::string drivesRoot();

// The mounted volumes, in letter order: through the installed lister (the
// real one unless a test has replaced it).
std::vector<DriveVolume> mountedVolumes();
std::vector<DriveVolume> mountedVolumesDirectly();
using VolumeLister = std::function<std::vector<DriveVolume>()>;
// Replaces the lister (an empty function restores the real one).
void setVolumeLister(VolumeLister lister);

// A letter from "D:" to "Z:" (upper case, with its colon).
bool isMappableDriveLetter(const std::string& letter);
// A network path that may be handed to the mount program: not empty, not
// beginning with "/" (an option of the network-use program, a local device
// here) or "-" (an option of mount), and without double quote, carriage
// return or line feed.
bool isAcceptableNetworkPath(const std::string& path);

// The name under which the window runs the network-use program.
inline constexpr const char* kNetProgram = "net";
// Stands in for it: arguments "use", letter, path (mount) or "use", letter,
// "/delete" (unmount), run through runProcess with the request's time limit.
// A share written as the network-use program takes it, "\\server\share",
// is mounted as "//server/share"; other paths ("server:/export") go to
// mount as they are.
// Its output, like the real program's, holds "The command completed
// successfully." only when the mapping was made or removed; otherwise it
// says why. Arguments of any other form run nothing.
ProcessResult runNetProgram(const ProcessRequest& request);

} // namespace zh::platform
