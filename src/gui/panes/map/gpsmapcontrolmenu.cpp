// The map pane's right-click menu: "Recordings here".
#include "gui/base/uitext.h"
#include "gui/panes/map/gpsmapcontrol.h"
#include "gui/panes/map/mapbrowser.h"

#include <QContextMenuEvent>
#include <QMenu>

void GPSMapControl::contextMenuEvent(QContextMenuEvent* event) {
    // No browser point is given, so the place is the map's centre, or the car's last position.
    ShowPlaceMenu(event->globalPos(), std::nullopt);
}

void GPSMapControl::ShowPlaceMenu(QPoint global, std::optional<QPoint> inBrowser) {
    if (!active_) {
        return;  // the placeholder stands for the map; it has no place to tell
    }
    QMenu menu(this);
    QAction* here = menu.addAction(uitext::Text(TextId::MenuRecordingsHere));
    // Disabled unless a visible page has loaded or a car position is known, the same test AskPlace
    // uses to answer.
    here->setEnabled(ShowsPlace());
    if (menu.exec(global) == here) {
        // The pane is held by a QPointer, so an answer that arrives after the pane is gone emits
        // nothing.
        AskPlace(inBrowser, [pane = QPointer(this)](double latitude, double longitude) {
            if (pane) {
                emit pane->recordingsHereRequested(latitude, longitude);
            }
        });
    }
}

bool GPSMapControl::ShowsPlace() const {
    return (browser_ != nullptr && browser_->isVisible() && browser_->pageLoaded()) ||
           lastPosition_.has_value();
}

bool GPSMapControl::AskPlace(std::optional<QPoint> inBrowser,
                             std::function<void(double latitude, double longitude)> answer) {
    // The page is asked first. If it declines, or the browser is hidden or missing, the last car
    // position answers at once.
    if (browser_ != nullptr && browser_->isVisible() && browser_->PlaceAt(inBrowser, answer)) {
        return true;
    }
    if (lastPosition_) {
        answer(lastPosition_->first, lastPosition_->second);
        return true;
    }
    return false;
}
