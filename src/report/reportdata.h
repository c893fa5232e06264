#pragma once

#include <QImage>
#include <QString>

// One printed report: the moment of a recording that the print command froze.
//
// Everything the pages show is copied in when the report is composed, so the pages never look
// at the playlist again: a report drawn later, or again, shows the recording it was made from.
struct ReportData {
    QImage channel1Image;  // null when the picture could not be taken
    QImage channel2Image;  // null for a one-channel recording, or when it could not be taken
    QImage mapImage;       // the map view's own picture; null while there is no map
    // The recording the report was made from has a second channel: page 1 then keeps a place
    // for its picture.
    bool twoChannels = false;
    QString gSensorLine;
    QString latitudeLine;
    QString longitudeLine;
    // The recording's file name and the local time of the moment, for the free line of page 1.
    QString fileName;
    QString momentText;
};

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
