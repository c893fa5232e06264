/*
 * Passes the printer to ReportPages with a callback that aborts this printer's job.
 */
#include "gui/report/reportprint.h"

#include "report/reportpages.h"

#include <QPrinter>

bool PrintReportPages(QPrinter& printer, const ReportData& report, QString& error) {
    return ReportPages::Print(printer, report, error, [&printer] { printer.abort(); });
}
