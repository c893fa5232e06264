#pragma once

#include <QGuiApplication>

#include <memory>

// The Qt Gui application that drawing with fonts needs (render's overlay, package's report), on
// the offscreen platform so that no display is used. Only the libraries' errors reach the user,
// as "korvane-tool COMMAND: ..."; their notes (x264's statistics, Qt's remarks on a missing
// runtime folder) would bury the command's own lines. One at a time, on the main thread.
class OffscreenApplication {
public:
    explicit OffscreenApplication(const char* command);
    ~OffscreenApplication();
    OffscreenApplication(const OffscreenApplication&) = delete;
    OffscreenApplication& operator=(const OffscreenApplication&) = delete;

private:
    int argc_ = 1;
    char name_[16] = "korvane-tool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};
