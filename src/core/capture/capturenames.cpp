#include "core/capture/capturenames.h"

#include "core/engine/snapshotpath.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace capturenames {

std::string TimeStamp(const DateTime& time, int milliseconds) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "-%d-%d-%d-%.2dh%.2dm%.2ds%.d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, milliseconds);
    return buffer;
}

std::string TimeStampNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                              std::chrono::milliseconds(1000);
    const DateTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
    return TimeStamp(time, static_cast<int>(milliseconds.count()));
}

std::string CaptureImageName(std::string_view recordingFileName, std::string_view stamp) {
    std::string name = WithoutLastCharacters(recordingFileName, 4);
    name.append(stamp).append(".png");
    return name;
}

std::string ReportSnapshotName(std::string_view stamp) {
    std::string name = "tempVideoSnapshotFile";
    name.append(stamp).append(".png");
    return name;
}

}  // namespace capturenames
