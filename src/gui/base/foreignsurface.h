#pragma once

#include <QPointer>
#include <QWindow>

class QWidget;

// A window that another program or library draws into (the video engine, an MPlayer process),
// embedded in a widget through a window container. Unlike a native child widget it keeps its
// place and picture when the top-level window composes its contents on the GPU, which the
// map's browser makes it do. Key events X delivers to it (those pressed while the pointer is
// over it) go to `keyTarget`, so that the window's keys work over the video too. GUI thread.
class ForeignSurface : public QWindow {
public:
    explicit ForeignSurface(QWidget* keyTarget);

    // The surface, in a container that is a child of `parent`; the container owns the surface.
    static QWidget* CreateInContainer(QWidget* parent, ForeignSurface*& surface);

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> keyTarget_;
};
