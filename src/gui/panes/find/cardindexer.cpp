/*
 * Runs catalogue indexing and catalogue counts on a background job, one at a time, and queues the
 * requests that arrive meanwhile. Index and Survey both add an entry to waiting_ and call
 * StartNext; an empty path list in an entry marks a survey. StartNext starts the front entry only
 * when no job_ exists. The job indexes its paths, if any, and then counts the catalogue. Finish
 * reports the outcome through indexed and posts both the job's release and the next start.
 */
#include "gui/panes/find/cardindexer.h"

#include "gui/panes/find/findquery.h"

#include <system_error>
#include <utility>

CardIndexer::CardIndexer(std::filesystem::path database, QObject* parent)
    : QObject(parent), database_(std::move(database)) {}

CardIndexer::~CardIndexer() = default;

void CardIndexer::Index(const std::vector<std::string>& paths) {
    std::vector<std::string> absolute;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(path, error);
        // A path that cannot be made absolute is kept as given, so it is still indexed rather than
        // dropped.
        absolute.push_back(error ? path : full.lexically_normal().string());
    }
    // An empty card adds nothing, because an empty list in waiting_ would be taken for a survey.
    if (!absolute.empty()) {
        waiting_.push_back(std::move(absolute));
        StartNext();
    }
}

void CardIndexer::Survey() {
    waiting_.emplace_back();
    StartNext();
}

void CardIndexer::StartNext() {
    // Only one run at a time; the call that Finish posts comes back here once the current job is
    // released.
    if (job_ != nullptr || waiting_.empty()) {
        return;
    }
    std::vector<std::string> paths = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    // This is read before paths moves into the lambda.
    const bool survey = paths.empty();
    job_ = std::make_unique<BackgroundJob<Outcome>>(
        this,
        [database = database_, paths = std::move(paths)](JobControl& control) {
            // The folder is made here, off the GUI thread, as the index creates the file.
            if (!paths.empty()) {
                std::error_code error;
                std::filesystem::create_directories(database.parent_path(), error);
            }
            Outcome outcome{
                .report = paths.empty()
                              ? Expected<catalogue::IndexReport>(catalogue::IndexReport{})
                              : catalogue::IndexPaths(
                                    database, paths,
                                    {.cancelled = [&] { return control.Cancelled(); }}, {}),
                .size = findquery::CatalogueSize(database)};
            return outcome;
        },
        [this](Outcome outcome) { Finish(std::move(outcome)); });
    // A survey does not emit started, so the status line is not switched to the indexing text.
    if (!survey) {
        emit started();
    }
}

void CardIndexer::Finish(Outcome outcome) {
    // The job is done; it goes once this call has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            job_.reset();
            StartNext();
        },
        Qt::QueuedConnection);
    // A failed count reads as 0 recordings; only a failed index report sets ok to false.
    const qint64 size = outcome.size ? *outcome.size : 0;
    if (!outcome.report) {
        emit indexed(false, size, QString::fromStdString(outcome.report.error().detail));
    } else {
        emit indexed(true, size, {});
    }
}
