#pragma once

#include "gui/report/mappicturesource.h"

class GPSMapControl;
class QWidget;

// The report's map picture from the map pane's browser: the view's own drawing, docked or
// floating, never what the screen shows at its place. The view draws only while it is shown:
// hidden by the video-only layout, the docked pane is shown beneath `cover` (the player pane,
// which then fills the window) from the start of a composition until its picture is taken.
// GUI thread; the pane must outlive this object's use.
class MapPicture : public MapPictureSource {
public:
    MapPicture(GPSMapControl& map, QWidget& cover) : map_(map), cover_(cover) {}

    void PrepareMapPicture() override;
    QImage TakeMapPicture() override;

private:
    GPSMapControl& map_;
    QWidget& cover_;
    bool shownForPicture_ = false;
};
