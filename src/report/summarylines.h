#pragma once

#include "core/evidence/incidentsummary.h"

#include <QString>

#include <vector>

// The lines of an incident summary as the report prints them, in the current language: the
// range on the recorder's clock and in UTC from GPS, the clock's offset from GPS time, the
// positions at the start and the end, the top speed, the peak G-sensor value, the recorder, and
// every original with its SHA-256 on the line below it. A value the recordings do not hold is
// "not recorded". Any thread.
struct SummaryLine {
    QString text;
    int indent = 0;  // levels of indentation under the line before
};

std::vector<SummaryLine> SummaryLines(const evidence::IncidentSummary& summary);

// A local second count as "2024-05-02 08:10:03"; also used for UTC counts.
QString SummaryTimeText(std::int64_t seconds);
// Seconds as a signed "+09:00:03" (hours, minutes, seconds).
QString SignedDurationText(std::int64_t seconds);
