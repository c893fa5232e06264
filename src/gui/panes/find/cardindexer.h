#pragma once

#include "core/base/expected.h"
#include "core/catalogue/catalogueindex.h"
#include "gui/base/backgroundjob.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Keeps the viewer's catalogue up to date with the cards it opens: each card is indexed on a
// background job while the user goes on watching, one run at a time; cards opened meanwhile
// wait for the run before them. A run that fails changes nothing (the catalogue's own rule) and
// is told through `indexed`. GUI thread only; the index itself on the job's thread.
class CardIndexer : public QObject {
    Q_OBJECT

public:
    CardIndexer(std::filesystem::path database, QObject* parent = nullptr);
    // Stops the run under way, if any, which then leaves the catalogue as it was, and waits
    // for it.
    ~CardIndexer() override;

    // Indexes the folders and files of a card (made absolute, so that a recording is found by
    // the same path from any working folder).
    void Index(const std::vector<std::string>& paths);
    // Counts the catalogue's recordings on the job (told through `indexed`), as at start.
    void Survey();
    bool running() const { return job_ != nullptr; }
    const std::filesystem::path& database() const { return database_; }

signals:
    // A card's run starts (not a survey's).
    void started();
    // A run ended: `recordings` is how many the catalogue holds now; on failure, `problem`
    // says why (its detail).
    void indexed(bool ok, qint64 recordings, const QString& problem);

private:
    struct Outcome {
        Expected<catalogue::IndexReport> report;
        Expected<std::int64_t> size;
    };
    void StartNext();
    void Finish(Outcome outcome);

    const std::filesystem::path database_;
    std::vector<std::vector<std::string>> waiting_;
    std::unique_ptr<BackgroundJob<Outcome>> job_;
};
