#include "gui/report/reportpdf.h"

#include "core/platform/replacefile.h"
#include "gui/base/uitext.h"
#include "gui/report/reportpages.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

using uitext::Text;

bool SaveReportAsPdf(const ReportData& report, const QString& path, QString& error,
                     int resolution) {
    // The printer writes into a folder of our own first; the target takes the finished bytes.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        error = Text(TextId::PdfNoTemporaryFolder);
        return false;
    }
    const QString draft = scratch.filePath("report.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(resolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(draft);
        printer.setPageLayout(ReportPages::PageLayout());
        printer.setDocName("Car Korvane Report");
        printer.setCreator("Korvane Viewer");
        if (!ReportPages::Print(printer, report, error)) {
            return false;
        }
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) {
        error = Text(TextId::PdfNotMade);
        return false;
    }
    const QByteArray bytes = written.readAll();
    std::string failure;
    if (!ReplaceFileContents(QFile::encodeName(path).toStdString(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             failure)) {
        error = Text(TextId::PdfNotSaved).arg(QString::fromStdString(failure));
        return false;
    }
    return true;
}
