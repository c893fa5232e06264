/*
 * Loads one recording and prints its fields, GPS fixes and G-sensor samples as a single JSON
 * object on standard output. DefineInfoCommand collects the positional FILE values into a shared
 * vector. RunInfoCommand refuses any count other than one, then builds the document from the
 * loaded recording.
 */
#include "commands.h"
#include "jsonoutput.h"
#include "recordingfile.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool info FILE

Reads the recording FILE as the viewer does when it plays it and prints one JSON object:
fileName, type, createdTime ("YYYY-MM-DD HH:MM:SS", from the name, else the file's time),
durationSeconds, videoTrackCount, videoChunkCount, tagged (metadata layout), gps (array of
{latitude, longitude, speedKmh}) and gsensor (array of {time, x, y, z}, time in seconds of
playback, values in g). A file the reader refuses gives a message and exit status 1; for a
recording cut short by a power loss (no movie box) the message says "cut short, can be
repaired" (see "korvane-tool repair --help").
)";

int RunInfoCommand(const std::vector<std::string>& files) {
    // FILE takes any number of values, so zero files and two or more files are both refused here.
    if (files.size() != 1) {
        return ReportFailure("info", "give exactly one FILE", kUsage);
    }
    std::string error;
    const auto recording = LoadRecording(files.front(), error);
    // LoadRecording has put the reason into error, for example the note that a file was cut short.
    if (!recording) {
        return ReportFailure("info", error);
    }

    JsonDocument document;
    document["fileName"] = recording->fileName;
    document["type"] = recording->GetEnglishTypeText();
    document["createdTime"] = FormatDateTime(recording->createdTime);
    document["durationSeconds"] = recording->durationSeconds;
    document["videoTrackCount"] = recording->videoTrackCount;
    document["videoChunkCount"] = recording->videoChunkCount;
    document["tagged"] = recording->tagged;
    // The reference points into the document, so fixes are pushed straight into the "gps" array.
    JsonDocument& gps = document["gps"] = JsonDocument::array();
    for (const GpsSample& fix : recording->gpsSamples) {
        gps.push_back(
            {{"latitude", fix.latitude}, {"longitude", fix.longitude}, {"speedKmh", fix.speedKmh}});
    }
    JsonDocument& gsensor = document["gsensor"] = JsonDocument::array();
    for (std::size_t i = 0; i < recording->gSensorSamples.size(); ++i) {
        const GSensorSample& sample = recording->gSensorSamples[i];
        // gSensorTimes can be shorter than gSensorSamples, and samples without a time get 0.0. For
        // example, 3 samples with 2 times give the third sample time 0.
        const double time = i < recording->gSensorTimes.size() ? recording->gSensorTimes[i] : 0.0;
        gsensor.push_back({{"time", time}, {"x", sample.x}, {"y", sample.y}, {"z", sample.z}});
    }
    std::fputs(FormatJson(document).c_str(), stdout);
    return 0;
}

}  // namespace

CommandDefinition DefineInfoCommand(CLI::App& command) {
    auto files = std::make_shared<std::vector<std::string>>();
    command.add_option("FILE", *files);
    return {kUsage, [files] { return RunInfoCommand(*files); }};
}
