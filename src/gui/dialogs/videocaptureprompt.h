#pragma once

#include <QString>

class QWidget;

// What the Video Capture command asks of the user and the desktop: the folder picker, the
// messages, and opening a folder. Tests put a scripted prompt in its place so that nothing
// waits for a click.
class IVideoCapturePrompt {
public:
    virtual ~IVideoCapturePrompt() = default;

    // A file-system folder chosen by the user, starting at `startFolder`; empty when cancelled.
    virtual QString PickFolder(QWidget* parent, const QString& title,
                               const QString& startFolder) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // A message with an OK button.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // Shows the folder in the desktop's file manager.
    virtual void OpenFolder(const QString& folder) = 0;
};

// The standard folder picker, message boxes and file manager.
class StandardVideoCapturePrompt : public IVideoCapturePrompt {
public:
    QString PickFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Inform(QWidget* parent, const QString& text) override;
    void OpenFolder(const QString& folder) override;
};
