#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One MPlayer process in slave mode that shows the first video track of a recording inside a
// window of the viewer (given by its X window id), started paused at a time and then moved by
// absolute seeks. A still preview: the player's sound and output are of no use and its output
// is discarded, so a talkative player never blocks.
//
// The object owns the process: Stop() ends it, and so does the destructor, so the player never
// outlives its owner; it also ends if the thread that launched it ends (the viewer's GUI
// thread, so when the viewer dies). Commands to a player that has exited fail without a signal
// to the viewer. All calls come from one thread.
class MplayerControl {
public:
    // How long Stop() waits for the player to end on its own before it kills it.
    static constexpr std::chrono::milliseconds kStopGrace{5000};
    // A slave command of this many characters or more is refused.
    static constexpr std::size_t kMaxCommandLength = 256;

    MplayerControl();
    ~MplayerControl();
    MplayerControl(const MplayerControl&) = delete;
    MplayerControl& operator=(const MplayerControl&) = delete;

    // The player program: Resource/mplayer in `viewerFolder` if that is an executable file,
    // else mplayer found on PATH; empty when there is neither.
    static std::filesystem::path FindPlayer(const std::filesystem::path& viewerFolder);
    // The folder of the running executable.
    static std::filesystem::path ViewerFolder();

    // The program to start; FindPlayer(ViewerFolder()) unless set.
    void SetPlayer(std::filesystem::path player) { player_ = std::move(player); }
    const std::filesystem::path& Player() const { return player_; }
    // The window to draw into.
    void SetVideoWindow(std::uint64_t windowId) { windowId_ = windowId; }

    // The player's arguments (without the program) for `recording` from `startText` (HH:MM:SS).
    std::vector<std::string> Arguments(const std::filesystem::path& recording,
                                       std::string_view startText, int volume) const;
    // Starts the player; an earlier one is stopped first. False with Error() set when no
    // process could be started (no player program, or it cannot be run).
    bool Launch(const std::filesystem::path& recording, std::string_view startText, int volume);
    // Writes one slave command line without waiting. False when the text is too long, no
    // player runs, or it does not take the command now.
    bool SendCommand(std::string_view text);
    // "pausing seek S 2": shows the frame at `seconds` and stays paused.
    bool PausedSeek(double seconds);
    // Ends the player: asks it to end, kills it after `grace`, and reaps it. Nothing when no
    // player was started.
    void Stop(std::chrono::milliseconds grace = kStopGrace);

    // The running player's process id; 0 before Launch and after Stop.
    pid_t ProcessId() const { return pid_; }
    // Whether the player is still running (a player that has exited is reaped here).
    bool Running();
    const std::string& Error() const { return error_; }

private:
    void CloseCommandChannel();

    std::filesystem::path player_;
    std::uint64_t windowId_ = 0;
    pid_t pid_ = 0;
    int commandChannel_ = -1;  // the viewer's end of the player's standard input
    std::string error_;
};
