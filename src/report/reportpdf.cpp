/*
 * Draws every report page with a QPdfWriter into an in-memory buffer and only then hands the bytes
 * to ReplaceFileContents. Any failure while drawing therefore returns before the file at path is
 * touched.
 */
#include "report/reportpdf.h"

#include "core/base/usertexts.h"
#include "core/platform/replacefile.h"
#include "report/reportpages.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>

bool SaveReportAsPdf(const ReportData& report, const QString& path, QString& error,
                     int resolution) {
    // The writer draws into memory; the target takes the finished bytes.
    QBuffer draft;
    if (!draft.open(QIODevice::WriteOnly)) {
        error = QString::fromStdString(usertexts::Text(TextId::PdfNotMade));
        return false;
    }
    {
        // The enclosing block ends the writer's life before the buffer's bytes are read below.
        QPdfWriter writer(&draft);
        writer.setResolution(resolution);
        writer.setPageLayout(ReportPages::PageLayout());
        writer.setTitle("Car Korvane Report");
        writer.setCreator("Korvane Viewer");
        if (!ReportPages::Print(writer, report, error)) {
            return false;
        }
    }
    const QByteArray& bytes = draft.data();
    std::string failure;
    // An empty buffer counts as a save failure; failure is then still empty in the message.
    if (bytes.isEmpty() ||
        !ReplaceFileContents(QFile::encodeName(path).toStdString(),
                             std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             failure)) {
        error = QString::fromStdString(usertexts::Text(TextId::PdfNotSaved))
                    .arg(QString::fromStdString(failure));
        return false;
    }
    return true;
}
