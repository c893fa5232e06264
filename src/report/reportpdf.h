#pragma once

#include "gui/report/reportdata.h"

#include <QString>

// Writes the report's two pages as a PDF file at `path` through the printer's PDF output, on A4
// at `resolution` dots per inch (the page looks the same at any). The file appears complete or
// not at all: an existing file is replaced only by a complete one. False, with `error` saying
// what failed, otherwise. GUI thread.
bool SaveReportAsPdf(const ReportData& report, const QString& path, QString& error,
                     int resolution = 1200);
