/*
 * Makes the map pane's browser able to draw for a report. PrepareMapPicture starts the browser if
 * it has none and, when the docked map is hidden, shows it stacked under the cover widget.
 * TakeMapPicture grabs the browser's own drawing and hides the map again if Prepare showed it.
 */
#include "gui/app/mappicture.h"

#include "gui/panes/map/gpsmapcontrol.h"
#include "gui/panes/map/mapbrowser.h"

#include <utility>

void MapPicture::PrepareMapPicture() {
    if (map_.browser() == nullptr) {
        map_.StartBrowser();  // a map that never showed has no browser yet
    }
    if (!map_.floating() && !map_.isVisible()) {
        map_.stackUnder(&cover_);
        map_.show();
        shownForPicture_ = true;
    }
}

QImage MapPicture::TakeMapPicture() {
    QImage picture;
    MapBrowser* browser = map_.browser();
    // The result is a null image while the browser is missing, hidden, or has not finished loading
    // its page.
    if (browser != nullptr && browser->isVisible() && browser->pageLoaded()) {
        picture = browser->grab().toImage();
    }
    // The flag is read and cleared in one step. The map is therefore hidden only once, and a later
    // Take without a Prepare leaves its visibility alone.
    if (std::exchange(shownForPicture_, false)) {
        map_.hide();
    }
    return picture;
}
