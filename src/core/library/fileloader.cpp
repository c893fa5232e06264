/*
 * Collects recordings from the given files and from folders walked recursively, then keeps only
 * those the subclass's IsReadableRecording accepts. The kept ones are sorted, numbered and handed
 * to the caller. Problems are reported once, after the walk. The progress handler can stop the
 * walk early, and the result is still sorted and returned.
 */
#include "core/library/fileloader.h"

#include "core/library/recordingscan.h"

#include <iterator>
#include <utility>

RecordingList CFileLoader::LoadFiles(const std::vector<std::string>& folders,
                                     const std::vector<std::string>& files) {
    // The member is reused as the working list, so whatever an earlier call left in it is dropped
    // first.
    recordings.clear();
    // Explicit files come first and scanned folder contents are appended after them; SortAndNumber
    // later decides the final order.
    std::vector<std::string> work = files;
    for (const std::string& folder : folders) {
        std::vector<std::string> found = recordingscan::ScanFolder(folder);
        work.insert(work.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
    }

    bool unsupportedSeen = false;
    for (const std::string& path : work) {
        if (!recordingscan::HasRecordingExtension(path)) {
            unsupportedSeen = true;
            continue;
        }
        if (!IsReadableRecording(path)) {
            continue;  // not a recording the reader accepts: skipped without a message
        }
        recordingscan::AddRecording(recordings, path);
        // The handler gets the running count after each kept recording. Returning false stops the
        // walk, but the reports and sorting below still run on what was kept.
        if (progressHandler_ && !progressHandler_(recordings.size())) {
            break;
        }
    }
    if (unsupportedSeen) {
        Report({ErrorCode::Unsupported, "names that are not MP4 recordings were left out"});
    }
    if (recordings.empty()) {
        Report({ErrorCode::NotFound, "no recording was found"});
    }
    recordingscan::SortAndNumber(recordings);
    // The descriptors now belong to the caller.
    return std::exchange(recordings, {});
}

TextId LoadProblemText(const Error& problem) {
    return problem.code == ErrorCode::Unsupported ? TextId::NotMp4File : TextId::VideoFileNotFound;
}
