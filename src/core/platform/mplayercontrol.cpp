/*
 * Runs MPlayer as a forked child that takes slave commands on its standard input. That input is
 * one end of a Unix socket, and its output goes to /dev/null. Launch stops any earlier player and
 * builds argv from Arguments. A close-on-exec pipe then tells it whether exec failed. pid_ and
 * commandChannel_ hold the running player between calls: SendCommand writes to the channel,
 * Running reaps a player that has ended and closes the channel, and Stop sends SIGTERM, then
 * SIGKILL after the grace time, and reaps.
 */
#include "core/platform/mplayercontrol.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// A descriptor that is closed when it goes away unless released.
struct Descriptor {
    // -1 means no descriptor is held.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Hands the descriptor out, so the destructor no longer closes it.
    int Release() { return std::exchange(fd, -1); }
};

bool IsProgram(const std::filesystem::path& path) {
    std::error_code ignored;
    // The error_code overload makes a missing or unreadable path count as no program rather than
    // throw.
    return std::filesystem::is_regular_file(path, ignored) && ::access(path.c_str(), X_OK) == 0;
}

// The child between fork and exec: only async-signal-safe calls, as the viewer has other
// threads. Writes errno to `report` when the player cannot be run.
[[noreturn]] void RunPlayer(char* const* argv, int command, int discard, int report, pid_t viewer) {
    // The player ends with the viewer's thread that started it.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != viewer) {
        ::_exit(127);
    }
    // An ignored disposition and the signal mask both survive exec, so every signal is set back to
    // its default. Calls for SIGKILL and SIGSTOP, which cannot be changed, fail and are not
    // checked.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &defaults, nullptr);
    }
    // A blocked SIGTERM would make Stop wait out its whole grace time and then kill.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The channel becomes standard input, and /dev/null becomes standard output and error. dup2
    // clears close-on-exec on descriptors 0 to 2, so they survive exec while the originals do not.
    if (::dup2(command, 0) >= 0 && ::dup2(discard, 1) >= 0 && ::dup2(discard, 2) >= 0) {
        // No other descriptor of the viewer reaches the player.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(argv[0], argv);
    }
    // Reached only when a dup2 or execv failed. errno is saved first, and the parent reads these
    // bytes from the report pipe.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Waits up to `grace` for the child `pid` to end; true once it has (not yet reaped).
bool AwaitExit(pid_t pid, std::chrono::milliseconds grace) {
    // A pidfd becomes readable when the process ends. Without one, the result is false and Stop
    // goes straight to SIGKILL.
    Descriptor process{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
    if (process.fd < 0) {
        return false;
    }
    pollfd ready{process.fd, POLLIN, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, static_cast<int>(grace.count()));
    } while (result < 0 && errno == EINTR);
    // Zero means the time ran out and below zero means poll failed; both count as not ended.
    return result > 0;
}

void Reap(pid_t pid) {
    // Retries only on EINTR. Any other error, such as a child already reaped, ends the loop.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// The player is looked up once, at construction; SetPlayer replaces it.
MplayerControl::MplayerControl() : player_(FindPlayer(ViewerFolder())) {}

MplayerControl::~MplayerControl() {
    Stop();
}

std::filesystem::path MplayerControl::FindPlayer(const std::filesystem::path& viewerFolder) {
    // A copy beside the viewer is preferred over any mplayer on the PATH.
    if (const auto bundled = viewerFolder / "Resource" / "mplayer"; IsProgram(bundled)) {
        return bundled;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    // With PATH "/usr/bin::/bin", /usr/bin/mplayer is tried, the empty entry is skipped, then
    // /bin/mplayer is tried.
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // A last entry without a colon empties `folders`, which ends the loop.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (!folder.empty() && IsProgram(std::filesystem::path(folder) / "mplayer")) {
            return std::filesystem::path(folder) / "mplayer";
        }
    }
    return {};
}

std::filesystem::path MplayerControl::ViewerFolder() {
    std::error_code error;
    // /proc/self/exe links to the running executable. If it cannot be read, the working directory
    // is used, or an empty path when that fails too.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : executable.parent_path();
}

std::vector<std::string> MplayerControl::Arguments(const std::filesystem::path& recording,
                                                   std::string_view startText, int volume) const {
    // The designed command line with the X11 equivalents of its outputs, drawing into the
    // given window and scaled to fill it, the first video track only; and nothing of a user's
    // own MPlayer configuration or remote control, which must not change the preview.
    std::vector<std::string> arguments = {"-noconfig",
                                          "all",
                                          "-nolirc",
                                          "-nofs",
                                          "-noquiet",
                                          "-osdlevel",
                                          "0",
                                          "-slave",
                                          "-nomouseinput",
                                          "-sub-fuzziness",
                                          "1",
                                          "-vo",
                                          "x11",
                                          "-vid",
                                          "0",
                                          "-vf",
                                          "eq=0:0",
                                          "-ao",
                                          "pulse,alsa,null",
                                          "-wid",
                                          std::to_string(windowId_),
                                          "-fs",
                                          "-zoom",
                                          "-softvol-max",
                                          "300",
                                          "-volume",
                                          std::to_string(volume),
                                          "-ss",
                                          std::string(startText)};
    std::error_code ignored;  // the path as given then
    const std::filesystem::path absolute = std::filesystem::absolute(recording, ignored);
    arguments.push_back((absolute.empty() ? recording : absolute).string());
    return arguments;
}

bool MplayerControl::Launch(const std::filesystem::path& recording, std::string_view startText,
                            int volume) {
    // Only one player per object runs at a time, and an earlier error does not outlive a new
    // launch.
    Stop();
    error_.clear();
    if (player_.empty()) {
        error_ =
            "No MPlayer program: neither Resource/mplayer beside the viewer nor mplayer on "
            "the PATH";
        return false;
    }
    std::vector<std::string> arguments = Arguments(recording, startText, volume);
    // execv takes its program path from argv[0] as well.
    arguments.insert(arguments.begin(), player_.string());
    // argv points into `arguments`, which must stay unchanged until the fork.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int channel[2];
    int report[2];
    // Both ends are close-on-exec; the child's end reaches the player only through its dup2 onto
    // descriptor 0.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        error_ = std::string("Cannot start the player: ") + std::strerror(errno);
        return false;
    }
    // The Descriptor wrappers close every descriptor on each early return.
    Descriptor ours{channel[0]}, theirs{channel[1]};
    Descriptor discard{::open("/dev/null", O_WRONLY | O_CLOEXEC)};
    if (discard.fd < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        error_ = std::string("Cannot start the player: ") + std::strerror(errno);
        return false;
    }
    Descriptor reportRead{report[0]}, reportWrite{report[1]};
    // Taken before the fork, so the child can tell whether the viewer ended before its death
    // signal was set.
    const pid_t viewer = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // RunPlayer never returns; the child ends either in exec or in _exit.
        RunPlayer(argv.data(), theirs.fd, discard.fd, reportWrite.fd, viewer);
    }
    if (pid < 0) {
        error_ = std::string("Cannot start the player: ") + std::strerror(errno);
        return false;
    }
    ::close(reportWrite.Release());
    // With the parent's write end closed, the read blocks until the child's copy goes. A
    // successful exec closes it and the read returns 0; a failure writes the errno and the read
    // gets all its bytes.
    int childError = 0;
    ssize_t got = 0;
    do {
        got = ::read(reportRead.fd, &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof childError) {  // exec failed; the child has ended
        // The child has exited, so reaping it here keeps it from staying a zombie.
        Reap(pid);
        error_ = "Cannot run " + player_.string() + ": " + std::strerror(childError);
        return false;
    }
    // Only the viewer's end of the channel is kept. The child's end, /dev/null and the read end of
    // the pipe close when Launch returns.
    pid_ = pid;
    commandChannel_ = ours.Release();
    return true;
}

bool MplayerControl::SendCommand(std::string_view text) {
    // The limit counts the text without its newline, so 255 characters are the most that are sent.
    if (text.size() >= kMaxCommandLength) {
        error_ = "The player command is too long";
        return false;
    }
    if (commandChannel_ < 0) {
        error_ = "No player runs";
        return false;
    }
    // The newline ends the slave command.
    std::string line(text);
    line += '\n';
    ssize_t sent = 0;
    do {
        // A socket, not a pipe: a player that has exited gives an error, never SIGPIPE.
        sent = ::send(commandChannel_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    // Anything short of the whole line is a failure.
    if (sent == static_cast<ssize_t>(line.size())) {
        return true;
    }
    error_ = sent < 0 ? std::string("The player takes no command: ") + std::strerror(errno)
                      : "The player took part of a command";
    // EAGAIN with nothing sent leaves the line stream whole, so the channel is kept. A partial
    // send or any other error closes it.
    if (sent >= 0 || errno != EAGAIN) {
        CloseCommandChannel();  // never let a later command continue a broken line
    }
    return false;
}

bool MplayerControl::PausedSeek(double seconds) {
    // Written without the locale, which may use a decimal comma.
    char number[32];
    // Fixed format with one decimal: 12.34 becomes "12.3", and the command is "pausing seek 12.3
    // 2". It fails only when the number needs more than 32 characters.
    const auto [end, failed] =
        std::to_chars(number, number + sizeof number, seconds, std::chars_format::fixed, 1);
    if (failed != std::errc()) {
        error_ = "No such time";
        return false;
    }
    return SendCommand("pausing seek " + std::string(number, end) + " 2");
}

bool MplayerControl::Running() {
    if (pid_ <= 0) {
        return false;
    }
    // With WNOHANG, 0 means the child still runs. Its pid (now reaped) or -1 are both treated as
    // ended.
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        return true;
    }
    // Keeps pid_ from naming a reaped process whose id may be reused.
    pid_ = 0;  // ended and reaped
    CloseCommandChannel();
    return false;
}

void MplayerControl::Stop(std::chrono::milliseconds grace) {
    // No command can reach the player once the channel is closed.
    CloseCommandChannel();
    // Running reaps a player that already ended, so kill is never sent to a reaped pid.
    if (!Running()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // A player that ignores SIGTERM for the whole grace time is killed.
    if (!AwaitExit(pid_, grace)) {
        ::kill(pid_, SIGKILL);
    }
    // Blocks until the player has ended, which after SIGKILL is soon.
    Reap(pid_);
    pid_ = 0;
}

void MplayerControl::CloseCommandChannel() {
    // Sets the descriptor to -1, so a second call does not close a reused descriptor number.
    if (commandChannel_ >= 0) {
        ::close(commandChannel_);
        commandChannel_ = -1;
    }
}
