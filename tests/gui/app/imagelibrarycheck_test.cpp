// The start-up check of the image formats the viewer writes and reads.
#include "gui/app/imagelibrarycheck.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ImageLibraryCheck, PngAndJpegBothWaysOrNothing) {
    const QList<QByteArray> both = {"bmp", "jpeg", "png"};
    const struct {
        QList<QByteArray> readable, writable;
        bool enough;
    } cases[] = {
        {both, both, true},
        {{"png"}, both, false},          // the report's JPEG pictures cannot be read
        {both, {"jpeg", "bmp"}, false},  // stills cannot be written as PNG
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasImageFormats(c.readable, c.writable), c.enough);
    }
}

TEST(ImageLibraryCheck, TheInstalledFormatsPassWithoutAWord) {
    // A box would wait for the user; one that comes is closed and counted.
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box != nullptr && box->isVisible()) {
                ++boxes;
                box->accept();
            }
        }
    });
    closer.start(20);
    EXPECT_TRUE(ConfirmImageLibrary());
    EXPECT_EQ(boxes, 0);
}

}  // namespace
