#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// What the side panes of the main window share: the dark background, the caption strip
// (bitmap 152) stretched over the top 33 pixels and the caption text at (10, 11) on it.
// GUI thread only.
class CaptionedPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCaptionStripBitmap = 152;
    static constexpr int kCaptionHeight = 33;

    QLabel* caption() const { return caption_; }

protected:
    CaptionedPane(const QString& caption, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    QImage strip_;  // null when the resource library lacks it: the background shows
    QLabel* caption_;
};
