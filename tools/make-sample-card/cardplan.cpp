/*
 * Plans a synthetic SD card from the user's options without writing anything. Every random choice
 * comes from one Mersenne Twister seeded by the options, so the same options give the same plan.
 * PlanCard splits the count into continuous, event and parking recordings and lays the continuous
 * ones back to back over the drive. It then centres event recordings on planned shocks, scatters
 * potholes, and places parking recordings after the drive. The helpers name each recording in one
 * of the recorder's forms and folders, and a set of used paths keeps every name unique.
 */
#include "cardplan.h"

#include "civiltime.h"

#include <algorithm>
#include <random>
#include <set>

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;

// The recorder's name forms: the marker with date and time tokens and a channel suffix, the
// marker with seven time tokens, and the older form without a marker whose last token carries
// the kind's letter.
enum class NameForm { Marked, MarkedLong, Unmarked };

std::string Marker(RecordingKind kind, std::mt19937& random) {
    // One draw is taken for every kind, even kinds with a single marker, so the random sequence
    // does not depend on the kind; one roll in four picks the alternative.
    const bool alternative = random() % 4 == 0;
    switch (kind) {
        case RecordingKind::Always:
            return "REC";
        case RecordingKind::Event:
            return alternative ? "EVS" : "EVT";
        case RecordingKind::Parking:
            return alternative ? "PAK" : "PRK";
        case RecordingKind::ParkingMotion:
            return "MDI";
    }
    // Reached only for a value outside the enumeration.
    return "REC";
}

std::string RecordingName(RecordingKind kind, local_seconds start, bool twoChannel, NameForm form,
                          std::mt19937& random) {
    const DateTime time = ToDateTime(start);
    // ParkingMotion has no unmarked form, so it falls through to a marked name even when Unmarked
    // was picked.
    if (form == NameForm::Unmarked && kind != RecordingKind::ParkingMotion) {
        switch (kind) {
            case RecordingKind::Event:  // the short date form: two-digit year
                // substr(2) drops the century, so an event at 08:10:00 on the first of a month in
                // 2024 gets a name starting "2405" and ending "01_081000_E.mp4".
                return FormatDateTime("%04d%02d%02d_%02d%02d%02d_E.mp4", time).substr(2);
            case RecordingKind::Parking:
                return FormatDateTime("%04d%02d%02d_%02d%02d%02d_M.mp4", time);
            default:
                return FormatDateTime("%04d%02d%02d_%02d%02d%02d_I.mp4", time);
        }
    }
    const std::string marker = Marker(kind, random);
    if (form == NameForm::MarkedLong) {
        return marker + FormatDateTime("_%04d_%02d_%02d_%02d_%02d_%02d.mp4", time);
    }
    // A two-channel recording ends in "_FR.mp4" and a front-only one in "_F.mp4", e.g.
    // "REC_20240501_081000_FR.mp4".
    return marker + FormatDateTime("_%04d%02d%02d_%02d%02d%02d", time) +
           (twoChannel ? "_FR.mp4" : "_F.mp4");
}

NameForm PickForm(std::mt19937& random) {
    // Rolls 0 to 3 give Marked, 4 MarkedLong and 5 Unmarked, odds of 4:1:1.
    const auto roll = random() % 6;
    return roll == 4 ? NameForm::MarkedLong : roll == 5 ? NameForm::Unmarked : NameForm::Marked;
}

Acceleration EventShock(std::mt19937& random) {
    // The shock's main axis gets 0.55 to 0.9, and the other axes get small fixed values.
    std::uniform_real_distribution<double> strength(0.55, 0.9);
    switch (random() % 3) {
        case 0:
            return {0.0, -strength(random), 0.1};  // hard braking
        case 1:
            // The extra draw picks the side of the hit, either sign with even odds.
            return {random() % 2 ? strength(random) : -strength(random), 0.1, 0.0};  // side hit
        default:
            return {0.05, 0.1, strength(random)};  // deep pothole
    }
}

}  // namespace

const char* KindName(RecordingKind kind) {
    switch (kind) {
        case RecordingKind::Always:
            return "Always";
        case RecordingKind::Event:
            return "Event";
        case RecordingKind::Parking:
            return "Parking";
        case RecordingKind::ParkingMotion:
            return "ParkingMotion";
    }
    return "Unknown";
}

std::filesystem::path KindFolder(RecordingKind kind) {
    const std::filesystem::path root = "CL_KORVANE";
    switch (kind) {
        case RecordingKind::Always:
            return root / "MP4_INFINITE";
        case RecordingKind::Event:
            return root / "MP4_EVENT";
        // Parking and ParkingMotion share one folder.
        default:
            return root / "MP4_PARKING";
    }
}

CardPlan PlanCard(const CardOptions& options) {
    std::mt19937 random(options.seed);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // The rounding counts every recording exactly once. A count of 12 gives 3 events, 3 parking
    // and 6 continuous; a count of 2 gives 0, 1 and 1; a count of 1 gives only one continuous
    // recording.
    const int eventCount = (options.count + 1) / 4;
    const int parkingCount = (options.count + 2) / 4;
    const int alwaysCount = options.count - eventCount - parkingCount;

    CardPlan plan;
    // The seed shifts the fixed base time by seed % 28 days and (seed / 28) % 90 minutes. For
    // example, seed 1 adds one day, and seed 30 adds two days and one minute.
    plan.driveStart = FromDateTime({2024, 5, 1, 8, 10, 0}) + std::chrono::days(options.seed % 28) +
                      std::chrono::minutes(options.seed / 28 % 90);
    // The drive lasts exactly as long as all continuous recordings together, since each takes
    // maxSeconds.
    plan.drivingSeconds = static_cast<std::int64_t>(alwaysCount) * options.maxSeconds;

    std::set<std::filesystem::path> used;
    std::size_t index = 0;
    const auto add = [&](RecordingKind kind, std::int64_t driveSecond, int length) {
        // `index` counts recordings of every kind in the order they are added. Indexes 3, 8, 13
        // and so on are front-only, and Mixed alternates Tagged and Untagged by index.
        const bool twoChannel = index % 5 != 3;
        MetadataLayout layout = index % 2 == 0 ? MetadataLayout::Tagged : MetadataLayout::Untagged;
        if (options.layouts != CardOptions::Layouts::Mixed) {
            layout = options.layouts == CardOptions::Layouts::Tagged ? MetadataLayout::Tagged
                                                                     : MetadataLayout::Untagged;
        }
        // The form is drawn once per recording, before the name loop, so a retry keeps the form
        // and moves only the time.
        const NameForm form = PickForm(random);
        std::filesystem::path path;
        // Two recordings of one kind never start in the same second on the real card.
        while (true) {
            // A taken path bumps the start by one second until the name is new. The stored start
            // and driveSecond are the shifted ones, so they may differ from the planned second.
            path = KindFolder(kind) / RecordingName(kind, plan.driveStart + seconds(driveSecond),
                                                    twoChannel, form, random);
            if (used.insert(path).second) {
                break;
            }
            ++driveSecond;
        }
        plan.recordings.push_back({kind, path, plan.driveStart + seconds(driveSecond), driveSecond,
                                   length, twoChannel, layout});
        ++index;
    };

    // Continuous recording: one segment after the other for the whole drive.
    for (int i = 0; i < alwaysCount; ++i) {
        add(RecordingKind::Always, static_cast<std::int64_t>(i) * options.maxSeconds,
            options.maxSeconds);
    }
    // Event recordings: a shock in the middle of each, spread over the drive.
    for (int i = 0; i < eventCount; ++i) {
        // Triggers sit at the centres of eventCount equal slices of the drive, e.g. 3 events over
        // 360 s trigger at 60, 180 and 300 s; with no events the loop never divides.
        const std::int64_t trigger = (2 * i + 1) * plan.drivingSeconds / (2 * eventCount);
        const int length = between(options.minSeconds, options.maxSeconds);
        // The tick counts sensor readings: the trigger second times the rate, plus one reading.
        plan.shocks.push_back({trigger * Drive::kSensorRate + 1, EventShock(random)});
        // The recording starts half its length before the trigger, clamped at the drive start, so
        // an early shock may fall before the recording's middle.
        add(RecordingKind::Event, std::max<std::int64_t>(0, trigger - length / 2), length);
    }
    // Potholes now and then.
    for (std::int64_t second = between(30, 150); second < plan.drivingSeconds;
         second += between(60, 240)) {
        // Potholes start 30 to 150 s into the drive and recur every 60 to 240 s until it ends.
        // Their vertical peak of 0.25 to 0.45 stays below the 0.55 minimum of event shocks.
        plan.shocks.push_back({second * Drive::kSensorRate + 2,
                               {0.02, 0.05, std::uniform_real_distribution(0.25, 0.45)(random)}});
    }
    // Parked: recordings of knocks and of motion near the car, minutes apart.
    std::int64_t parked = plan.drivingSeconds + between(120, 300);
    // Parking starts 2 to 5 minutes after the drive, so these driveSecond values lie past
    // drivingSeconds. Recordings i = 1, 4, 7 and so on are motion recordings with the weaker
    // knock.
    for (int i = 0; i < parkingCount; ++i) {
        const bool motion = i % 3 == 1;
        const int length = between(options.minSeconds, options.maxSeconds);
        const double knock = motion ? 0.12 : 0.35;
        // The knock lands a third of the way into its recording.
        plan.shocks.push_back({(parked + length / 3) * Drive::kSensorRate, {knock, 0.0, knock}});
        add(motion ? RecordingKind::ParkingMotion : RecordingKind::Parking, parked, length);
        // The next parking recording starts 5 to 30 minutes after this one ends.
        parked += length + between(300, 1800);
    }
    return plan;
}
