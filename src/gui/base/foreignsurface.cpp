/*
 * Wraps a raster QWindow in a widget container and forwards its key presses and releases to the
 * key target; every other event takes QWindow's own path.
 */
#include "gui/base/foreignsurface.h"

#include <QCoreApplication>
#include <QWidget>

ForeignSurface::ForeignSurface(QWidget* keyTarget) : keyTarget_(keyTarget) {
    setSurfaceType(QSurface::RasterSurface);
}

QWidget* ForeignSurface::CreateInContainer(QWidget* parent, ForeignSurface*& surface) {
    surface = new ForeignSurface(parent);
    QWidget* container = QWidget::createWindowContainer(surface, parent);
    // NoFocus keeps the container from taking keyboard focus away from the window's widgets.
    container->setFocusPolicy(Qt::NoFocus);
    return container;
}

bool ForeignSurface::event(QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && keyTarget_ != nullptr) {
        return QCoreApplication::sendEvent(keyTarget_, event);
    }
    return QWindow::event(event);
}
