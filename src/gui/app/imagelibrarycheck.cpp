/*
 * Checks that Qt's image plugins can read and write both PNG and JPEG. When they cannot, it shows
 * a notice and reports failure.
 */
#include "gui/app/imagelibrarycheck.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>

bool HasImageFormats(const QList<QByteArray>& readable, const QList<QByteArray>& writable) {
    // Each format must appear in both lists. contains compares the names byte for byte.
    for (const QByteArray& format : {QByteArray("png"), QByteArray("jpeg")}) {
        if (!readable.contains(format) || !writable.contains(format)) {
            return false;
        }
    }
    return true;
}

bool ConfirmImageLibrary(QWidget* parent) {
    if (HasImageFormats(QImageReader::supportedImageFormats(),
                        QImageWriter::supportedImageFormats())) {
        return true;
    }
    QMessageBox::information(parent, QString::fromUtf8("알림"),
                             QString::fromUtf8("GDI+ 라이브러리를 초기화할 수 없습니다."));
    return false;
}
