#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

// Hand-over of widget work from the bus's dispatcher thread to the GUI thread. Widgets are only
// ever touched on the GUI thread, and nothing ever waits for it from another thread.
namespace guithread {

// Runs `work` on the GUI thread later. Dropped when `receiver` is destroyed first.
template <typename Work>
void Post(QObject* receiver, Work&& work) {
    QMetaObject::invokeMethod(receiver, std::forward<Work>(work), Qt::QueuedConnection);
}

}  // namespace guithread
