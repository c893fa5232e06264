#pragma once

#include "report/reportdata.h"

#include <QString>

class QPrinter;

// Prints the report's pages on `printer` (the print dialog's, the preview's). False, with
// `error` set, when the printer cannot be drawn on or a page cannot be started; the job is then
// aborted. GUI thread.
bool PrintReportPages(QPrinter& printer, const ReportData& report, QString& error);
