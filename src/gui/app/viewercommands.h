#pragma once

#include <QKeySequence>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The commands of the main window: the toolbar, the keys and the right-click "&File" menu all
// name these.
enum class ViewerCommand {
    Open,
    ImageCapture,
    VideoCapture,
    Print,
    PrintPreview,  // File Print: the report in the preview window
    ExportIncidentPackage,
    ExportVideo,  // the current recording as a shareable video
    Settings,
    VideoMaximize,
    ToggleVideoMaximize,
    About,
    Help,
    Close,
    PlayPause,
    Previous,
    Next,
    FastForward,
    Rewind,
    VolumeUp,
    VolumeDown,
    Mute,
    Darker,
    Brighter,
    DefaultBrightness,
    Faster,
    Slower,
    DefaultSpeed,
    MapPopup,
};

// The command a key press stands for in the main window, if any. Enter and Escape stand for
// none: the caller swallows them so that they never close the window.
std::optional<ViewerCommand> CommandForKey(int key, Qt::KeyboardModifiers modifiers);

// Builds the "&File" menu; each entry runs `run` with its command and is enabled while
// `available` says so when the menu opens.
QMenu* BuildFileMenu(QWidget* parent, std::function<void(ViewerCommand)> run,
                     std::function<bool(ViewerCommand)> available);
