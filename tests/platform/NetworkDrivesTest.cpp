// The drive letters of this computer and the stand-in of the network-use
// program: what reaches the mount program, what is refused before anything
// runs, and the output the settings window looks at.

#include "Environment.h"
#include "NetworkDrives.h"
#include "RecordingProcessRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zh::platform;

namespace {

using Recorder = zh::platform::test::RecordingProcessRunner;

// Sends one request through runNetProgram; the mount or umount it leads to goes to the installed
// runner, so a test creates its Recorder before calling this.
ProcessResult net(std::vector<std::string> arguments, int timeoutMs = 30000)
{
    return runNetProgram({kNetProgram, std::move(arguments), timeoutMs});
}

class NetworkDrives : public ::testing::Test {
protected:
    // Puts the data root under the working directory before a test starts, so the letter folders
    // made below stay out of the real data folder.
    void SetUp() override { setEnv("ZH_DATA_ROOT", std::filesystem::current_path().string() + "/root"); }
};

} // namespace

TEST_F(NetworkDrives, MappingMountsThePathAsTypedOnTheLettersFolder)
{
    Recorder rec;
    // The literal stands for \\server\share name\;$(touch x)' and its backslashes come out as
    // slashes. The blank, semicolon, dollar form and quote stay inside one argument, so nothing
    // splits or expands them.
    const ProcessResult r = net({"use", "E:", "\\\\server\\share name\\;$(touch x)'"}, 1234);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].program, "mount");
    EXPECT_EQ(rec.calls[0].arguments,
              (std::vector<std::string>{"//server/share name/;$(touch x)'", drivesRoot() + "E"}));
    EXPECT_EQ(rec.calls[0].timeoutMs, 1234);
    EXPECT_TRUE(std::filesystem::is_directory(drivesRoot() + "E"));
    EXPECT_NE(r.output.find("The command completed successfully."), std::string::npos);

    // A host:/path source is passed on unchanged: the backslash in a\b c is part of the name
    // there, not a separator.
    net({"use", "F:", "nas:/export/a\\b c"});
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].arguments, (std::vector<std::string>{"nas:/export/a\\b c", drivesRoot() + "F"}));
}

TEST_F(NetworkDrives, RemovalUnmountsTheLettersFolder)
{
    Recorder rec;
    const ProcessResult r = net({"use", "Z:", "/delete"});
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].program, "umount");
    EXPECT_EQ(rec.calls[0].arguments, std::vector<std::string>{drivesRoot() + "Z"});
    EXPECT_NE(r.output.find("successfully"), std::string::npos);
}

TEST_F(NetworkDrives, AFailureSaysWhyAndNeverSuccessfully)
{
    Recorder rec;
    // On a non-zero exit the program's error output becomes the message, with a prefix before it
    // and a line end after it.
    rec.answer.exitCode = 32;
    rec.answer.errorOutput = "mount: only root can do that";
    ProcessResult r = net({"use", "D:", "\\\\server\\share"});
    EXPECT_EQ(r.output, "System error: mount: only root can do that\n");

    // With errorOutput emptied, the words about the time limit can come only from the status.
    rec.answer.status = ProcessResult::Status::TimedOut;
    rec.answer.errorOutput.clear();
    r = net({"use", "D:", "\\\\server\\share"});
    EXPECT_EQ(r.output.find("successfully"), std::string::npos);
    EXPECT_NE(r.output.find("time limit"), std::string::npos);

    // A fresh result drops the status and exit code set above, so the message has to come from
    // error.
    rec.answer = ProcessResult{};
    rec.answer.error = "No such file or directory";
    r = net({"use", "D:", "\\\\server\\share"});
    EXPECT_EQ(r.output, "System error: No such file or directory\n");
}

TEST_F(NetworkDrives, ArgumentsOfAnyOtherFormRunNothing)
{
    Recorder rec;
    // Refused here are a wrong argument count or verb, the letter C, a lower-case letter, a
    // missing colon, and sources that are empty, a device path, an option or a path with forward
    // slashes. A double quote, line feed or carriage return inside a share path is refused too.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"use", "D:"},
        {"view", "D:", "\\\\server\\share"},
        {"use", "C:", "\\\\server\\share"},
        {"use", "d:", "\\\\server\\share"},
        {"use", "DD", "\\\\server\\share"},
        {"use", "D:", ""},
        {"use", "D:", "/dev/sda1"},
        {"use", "D:", "-oremount,rw"},
        {"use", "D:", "\\\\server\\sh\"are"},
        {"use", "D:", "\\\\server\\share\n"},
        {"use", "D:", "\\\\server\\share\rx"},
        {"use", "D:", "//server/share"},
        {"use", "D:", "\\\\server\\share", "extra"},
    };
    for (const auto& args : refused) {
        const ProcessResult r = net(args);
        EXPECT_EQ(r.output.find("successfully"), std::string::npos);
        EXPECT_EQ(r.status, ProcessResult::Status::NotStarted);
    }
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(NetworkDrives, AFolderWithNothingMountedOnItIsNoDrive)
{
    std::filesystem::create_directories(drivesRoot() + "D");
    // The empty folder for D must not show up, which leaves the root file system, listed as C:/.
    const std::vector<DriveVolume> volumes = mountedVolumesDirectly();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].rootPath, "C:/");
    EXPECT_EQ(volumes[0].folder, "/");
    EXPECT_TRUE(volumes[0].valid);
}

TEST_F(NetworkDrives, TheListerCanBeReplaced)
{
    setVolumeLister([] { return std::vector<DriveVolume>{{"Q:/", "/tmp", true, true, false}}; });
    ASSERT_EQ(mountedVolumes().size(), 1u);
    EXPECT_EQ(mountedVolumes()[0].rootPath, "Q:/");
    // An empty function brings the built-in lister back; without this, later tests in the same
    // process would still see Q:.
    setVolumeLister({});
    EXPECT_EQ(mountedVolumes()[0].rootPath, "C:/");
}
