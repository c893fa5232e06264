#pragma once

#include <QDialog>

#include <cstddef>

class QLabel;

// The notice shown while recordings are being opened: what is happening, a request to wait,
// that a large card takes longer, and how many recordings have been read so far. It has no
// buttons; its owner shows it before the first recording is read and closes it afterwards.
class CLoadingDlg : public QDialog {
    Q_OBJECT

public:
    explicit CLoadingDlg(QWidget* parent = nullptr);

    // Shows the notice centred over its owner and paints it at once.
    void ShowCentred();
    // GUI thread.
    void SetRecordingsRead(std::size_t count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* progress_ = nullptr;
};
