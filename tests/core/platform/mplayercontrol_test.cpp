#include "core/platform/mplayercontrol.h"

#include "testsupport/files.h"
#include "testsupport/tempdir.h"
#include "testsupport/waituntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WaitUntil;

void WriteProgram(const std::filesystem::path& path, const std::string& script) {
    testsupport::WriteFile(path, script);
    ::chmod(path.c_str(), 0755);
}

// Whether `pid` is in the process table at all (a zombie that nobody reaped counts).
bool InProcessTable(pid_t pid) {
    return std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Whether `pid` has ended and waits to be reaped.
bool HasEnded(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name, 3, ") Z") == 0;
}

// Sets PATH for one test.
class PathOverride {
public:
    explicit PathOverride(const std::string& path) : saved_(std::getenv("PATH")) {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(MplayerControl, FindsTheBundledPlayerFirstThenThePath) {
    TempDir viewer, system;
    const auto bundled = viewer.path() / "Resource" / "mplayer";
    const auto onPath = system.path() / "mplayer";
    WriteProgram(onPath, "#!/bin/sh\n");
    const PathOverride path("/nonexistent:" + system.path().string());
    EXPECT_EQ(MplayerControl::FindPlayer(viewer.path()), onPath);
    testsupport::WriteFile(bundled, "not a program");
    EXPECT_EQ(MplayerControl::FindPlayer(viewer.path()), onPath);
    ::chmod(bundled.c_str(), 0755);
    EXPECT_EQ(MplayerControl::FindPlayer(viewer.path()), bundled);
    std::filesystem::remove(bundled);
    std::filesystem::remove(onPath);
    EXPECT_EQ(MplayerControl::FindPlayer(viewer.path()), std::filesystem::path());
}

TEST(MplayerControl, NoPlayerProgramStartsNothing) {
    TempDir dir;
    for (const std::filesystem::path& program :
         {std::filesystem::path(), dir.path() / "missing", dir.path()}) {
        SCOPED_TRACE(program.string());
        MplayerControl player;
        player.SetPlayer(program);
        EXPECT_FALSE(player.Launch(dir.path() / "a.mp4", "00:00:00", 10));
        EXPECT_FALSE(player.Error().empty());
        EXPECT_EQ(player.ProcessId(), 0);
        EXPECT_FALSE(player.SendCommand("pause"));
        player.Stop();  // signals nobody: this test process would end with a kill of 0 or -1
    }
}

// A stand-in player that shows what the control does from the other side: it writes its
// arguments down, then says much more than a pipe holds before it reads a single command, and
// then keeps every command. MPlayer itself is run by the dialog's tests.
TEST(MplayerControl, TalkativePlayerTakesExactCommandLines) {
    TempDir dir;
    const auto program = dir.path() / "player";
    WriteProgram(program,
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n"
                 "head -c 4000000 /dev/zero\nhead -c 4000000 /dev/zero >&2\n"
                 "exec cat > \"$0.commands\"\n");
    MplayerControl player;
    player.SetPlayer(program);
    player.SetVideoWindow(4194311);
    ASSERT_TRUE(player.Launch(dir.path() / "REC_1.mp4", "00:01:15", 10)) << player.Error();
    EXPECT_TRUE(player.PausedSeek(75));
    EXPECT_TRUE(player.SendCommand(std::string(MplayerControl::kMaxCommandLength - 1, 'x')));
    EXPECT_FALSE(player.SendCommand(std::string(MplayerControl::kMaxCommandLength, 'y')));
    const std::string expected =
        "pausing seek 75.0 2\n" + std::string(MplayerControl::kMaxCommandLength - 1, 'x') + "\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(dir.path() / "player.commands") == expected; }))
        << ReadFile(dir.path() / "player.commands").size() << " bytes arrived";

    const std::string arguments = ReadFile(dir.path() / "player.arguments");
    for (const char* part : {"\n-slave\n", "\n-vid\n0\n", "\n-wid\n4194311\n", "\n-volume\n10\n",
                             "\n-ss\n00:01:15\n"}) {
        EXPECT_NE(arguments.find(part), std::string::npos) << part << " in\n" << arguments;
    }
    EXPECT_TRUE(arguments.ends_with("\n" + (dir.path() / "REC_1.mp4").string() + "\n"));

    const pid_t pid = player.ProcessId();
    player.Stop();
    EXPECT_EQ(player.ProcessId(), 0);
    EXPECT_FALSE(InProcessTable(pid));
}

TEST(MplayerControl, StopKillsAPlayerThatWillNotEnd) {
    TempDir dir;
    const auto program = dir.path() / "player";
    WriteProgram(program,
                 "#!/bin/sh\ntrap '' TERM\ntouch \"$0.deaf\"\nwhile :; do sleep 1; done\n");
    MplayerControl player;
    player.SetPlayer(program);
    ASSERT_TRUE(player.Launch(dir.path() / "a.mp4", "00:00:00", 10)) << player.Error();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir.path() / "player.deaf"); }));
    const pid_t pid = player.ProcessId();
    player.Stop(std::chrono::milliseconds(100));
    EXPECT_FALSE(InProcessTable(pid));
}

// MPlayer ends by itself when the recording is missing; commands to it then fail, and neither
// they nor its end signal this process (a SIGPIPE would end the test).
TEST(MplayerControl, CommandsToAnEndedPlayerFailQuietly) {
    const std::filesystem::path mplayer = MplayerControl::FindPlayer("/nonexistent");
    if (mplayer.empty()) {
        GTEST_SKIP() << "mplayer is not installed";
    }
    ASSERT_EQ(::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    TempDir dir;
    MplayerControl player;
    player.SetPlayer(mplayer);
    ASSERT_TRUE(player.Launch(dir.path() / "missing.mp4", "00:00:00", 10)) << player.Error();
    const pid_t pid = player.ProcessId();
    ASSERT_GT(pid, 0);
    // Ended, and not yet reaped: the control has not noticed.
    EXPECT_TRUE(WaitUntil([&] { return HasEnded(pid); }));
    EXPECT_FALSE(player.PausedSeek(1));
    EXPECT_FALSE(player.SendCommand("pause"));
    EXPECT_FALSE(player.Running());
    EXPECT_FALSE(InProcessTable(pid));
    player.Stop();
}

}  // namespace
