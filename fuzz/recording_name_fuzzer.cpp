// Fuzzes the recorder's naming rules: the start time and the kind read from a recording's name.
// Besides crashes and sanitizer reports, it traps when a rule breaks its promises: a time read
// from a name is a real date and time of day, the extension changes neither the time nor the
// kind, and the time written back in each of the recorder's name forms reads as the same time.

#include "core/library/recordingscan.h"
#include "fuzzsupport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::Check;

void CheckRealTime(const DateTime& time) {
    using namespace std::chrono;
    Check(time.year >= 100 && time.year <= 9999);
    Check(year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                         day{static_cast<unsigned>(time.day)}}
              .ok());
    Check(time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
          time.second >= 0 && time.second <= 59);
}

// The time in the recorder's name forms that can hold it.
void CheckNameForms(const DateTime& time) {
    char name[96];
    std::snprintf(name, sizeof name, "REC_%d_%02d_%02d_%02d_%02d_%02d.mp4", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    Check(recordingscan::ParseNameTime(name) == time);
    if (time.year >= 1000) {
        std::snprintf(name, sizeof name, "EVT_%04d%02d%02d_%02d%02d%02d_F.mp4", time.year,
                      time.month, time.day, time.hour, time.minute, time.second);
        Check(recordingscan::ParseNameTime(name) == time);
        std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d_1.mp4", time.year, time.month,
                      time.day, time.hour, time.minute, time.second);
        Check(recordingscan::ParseNameTime(name) == time);
    }
    if (time.year >= 2000 && time.year <= 2099) {
        std::snprintf(name, sizeof name, "%02d%02d%02d_%02d%02d%02d_1.mp4", time.year % 100,
                      time.month, time.day, time.hour, time.minute, time.second);
        Check(recordingscan::ParseNameTime(name) == time);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto time = recordingscan::ParseNameTime(name);
    const RecordingType kind = recordingscan::ClassifyRecording(name);
    Check(kind >= RecordingType::Event && kind <= RecordingType::Unknown);
    recordingscan::HasRecordingExtension(name);

    // An extension is no token of its own: it changes neither the time nor the kind.
    Check(recordingscan::ParseNameTime(name + ".mp4") ==
          recordingscan::ParseNameTime(name + ".avi"));
    Check(recordingscan::ClassifyRecording(name + ".mp4") ==
          recordingscan::ClassifyRecording(name + ".avi"));
    if (time) {
        CheckRealTime(*time);
        CheckNameForms(*time);
    }
    return 0;
}
