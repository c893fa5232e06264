#pragma once

#include <QImage>

// Where the report takes the map picture from: the map view draws it (never a copy of the
// screen, which shows whatever covers the map, or nothing while it floats or is hidden). A null
// picture leaves the map area of the report empty. GUI thread.
class MapPictureSource {
public:
    virtual ~MapPictureSource() = default;
    // A composition starts: a view that draws only while it is shown may get ready, in the
    // time the channels' pictures take.
    virtual void PrepareMapPicture() {}
    // The composition completes: the picture, or null for none. Follows every preparation.
    virtual QImage TakeMapPicture() = 0;
};
