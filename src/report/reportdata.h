#pragma once

#include "core/evidence/incidentsummary.h"

#include <QImage>
#include <QString>

#include <memory>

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
    // The incident package's summary of its range: the pages after the first two state it.
    // Null for a report of a moment alone.
    std::shared_ptr<const evidence::IncidentSummary> summary;
};
