#pragma once

#include <QByteArray>
#include <QList>

class QWidget;

// The viewer writes its stills as PNG and reads the report's pictures as PNG and JPEG. Without
// those image formats it cannot work: ConfirmImageLibrary tells the user so and returns false,
// and the viewer ends before its window is made.
bool HasImageFormats(const QList<QByteArray>& readable, const QList<QByteArray>& writable);
bool ConfirmImageLibrary(QWidget* parent = nullptr);
