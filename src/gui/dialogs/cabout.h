#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

class SkinButton;

// The About box: a small frameless dialog with the product title, its version and OK. It has no
// caption bar; dragging its title strip moves it.
class CAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize kSize{291, 159};
    static constexpr int kStripHeight = 29;
    static constexpr const char* kVersionText = "Version 1.1 (Build 1366)";

    explicit CAbout(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage strip_;
    SkinButton* okButton_ = nullptr;
    // Where the pointer took hold of the strip, relative to the window, while dragging.
    QPoint dragOffset_;
    bool dragging_ = false;
};
