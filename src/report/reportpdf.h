#pragma once

#include "report/reportdata.h"

#include <QString>

// Writes the report's pages as a PDF file at `path` (QPdfWriter), on A4 at `resolution` dots per
// inch (the page looks the same at any). The file appears complete or not at all: an existing
// file is replaced only by a complete one, synced. False, with `error` saying what failed,
// otherwise. Needs a QGuiApplication; any one thread at a time.
bool SaveReportAsPdf(const ReportData& report, const QString& path, QString& error,
                     int resolution = 1200);
