/*
 * Turns a Drive's GPS fixes and acceleration readings into the per-second samples of a recorder's
 * metadata track, in one of two layouts. BuildMetadata walks the requested seconds and passes each
 * second's fix and readings to a record builder. The tagged layout packs one fixed 140-byte binary
 * record per second. The untagged layout emits a checksummed $GPRMC sentence, then one short
 * G-sensor record per sensor tick. The result holds each sample's bytes, its duration in
 * milliseconds and whether all samples share one size.
 */
#include "metadatatrack.h"

#include "civiltime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Every tagged record is this long; the last field ends at offset 130 and the bytes after it stay
// zero.
constexpr int kTaggedRecordSize = 140;
constexpr char kTag[] = "MIRALVETON";
// Local time is nine hours ahead of UTC; SentenceRecord subtracts this, so a local 08:00 becomes
// 23:00 of the previous day in the sentence.
constexpr auto kUtcOffset = std::chrono::hours(9);

// Degrees as the tagged layout stores them: the decimal digits of v / 10^7 read as degrees,
// two digits of minutes and three of seconds in tenths.
std::int32_t TaggedCoordinate(double degrees) {
    // Rounding to whole tenths of an arc-second first lets minutes and seconds come from exact
    // integer division. Example: 37.50125 degrees gives 1350045 tenths, which is 37 degrees, 30
    // minutes and 45 tenths, so the result is 373004500.
    const auto tenths = static_cast<std::int64_t>(std::llround(degrees * 36000.0));
    const std::int64_t whole = tenths / 36000;
    const std::int64_t minutes = tenths % 36000 / 600;
    const std::int64_t secondTenths = tenths % 600;
    return static_cast<std::int32_t>(whole * 10000000 + minutes * 100000 + secondTenths * 100);
}

void PutU32(std::vector<std::uint8_t>& record, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // Big-endian: the most significant byte goes to the lowest offset.
        record[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// A sign byte and a signed byte of 1/128 g; the sign byte agrees with the value.
void PutTaggedAcceleration(std::vector<std::uint8_t>& record, std::size_t offset, double g) {
    // Scaled to 1/128 g and clamped to ±127, so 1.0 g becomes 127 and -0.5 g becomes -64, stored
    // as 0xFF 0xC0.
    const auto value =
        static_cast<std::int8_t>(std::clamp<long>(std::lround(g * 128.0), -127, 127));
    record[offset] = value < 0 ? 0xFF : 0x00;
    record[offset + 1] = static_cast<std::uint8_t>(value);
}

std::uint8_t UntaggedAcceleration(double g) {
    // Same clamp as the tagged form but at 1/32 g, so readings saturate near 3.97 g; the byte
    // holds the two's-complement value.
    return static_cast<std::uint8_t>(
        static_cast<std::int8_t>(std::clamp<long>(std::lround(g * 32.0), -127, 127)));
}

// The reading of the second with the largest shock, so that a one-per-second record keeps the
// impulses that a plain sample could miss.
Acceleration StrongestReading(const Drive& drive, std::int64_t second) {
    Acceleration strongest;
    // Starting below any possible size makes the first reading win even when every reading is
    // zero.
    double strongestSize = -1.0;
    for (int k = 0; k < Drive::kSensorRate; ++k) {
        const Acceleration a = drive.AccelerationAt(second * Drive::kSensorRate + k);
        // Readings are ranked by the sum of their absolute components, e.g. (0.3, -0.4, 1.0)
        // scores 1.7.
        const double size = std::abs(a.x) + std::abs(a.y) + std::abs(a.z);
        if (size > strongestSize) {
            strongest = a;
            strongestSize = size;
        }
    }
    return strongest;
}

std::vector<std::uint8_t> TaggedRecord(const GpsFix& fix, const Acceleration& a,
                                       std::chrono::local_seconds time) {
    std::vector<std::uint8_t> record(kTaggedRecordSize, 0);
    // The stamp fills the start of the record; every other field sits at a fixed offset behind it.
    const std::string stamp = FormatDateTime("KVR1%04d%02d%02d%02d%02d%02d", ToDateTime(time));
    std::copy(stamp.begin(), stamp.end(), record.begin());
    // Speed is rounded to whole km/h in one byte, so anything above 255 km/h reads 255 and
    // negative values read 0.
    record[101] = static_cast<std::uint8_t>(std::clamp(std::lround(fix.speedKmh), 0L, 255L));
    PutU32(record, 104, static_cast<std::uint32_t>(TaggedCoordinate(fix.latitude)));
    PutU32(record, 108, static_cast<std::uint32_t>(TaggedCoordinate(fix.longitude)));
    PutTaggedAcceleration(record, 114, a.x);
    PutTaggedAcceleration(record, 116, a.y);
    PutTaggedAcceleration(record, 118, a.z);
    // Ten bytes: the tag's characters without its terminating null.
    std::copy(kTag, kTag + 10, record.begin() + 121);
    return record;
}

// "G" followed by a complete $GPRMC sentence with its checksum and line end.
std::vector<std::uint8_t> SentenceRecord(const GpsFix& fix, std::chrono::local_seconds local) {
    // The sentence carries UTC, so the offset is removed before the time is split into fields; the
    // date can change with it.
    const DateTime utc = ToDateTime(local - kUtcOffset);
    // Fractional degrees become minutes: 37.5 gives 30.0, which the %02d%07.4f pair writes as
    // 3730.0000.
    const auto minutesOf = [](double degrees) { return (degrees - std::floor(degrees)) * 60.0; };
    char body[160];
    // Fields in order: UTC time, status A, latitude N, longitude E, speed in knots (100 km/h /
    // 1.852 prints 54.0), course, then day, month and two-digit year.
    std::snprintf(body, sizeof body,
                  "GPRMC,%02d%02d%02d.00,A,%02d%07.4f,N,%03d%07.4f,E,%.1f,%.1f,%02d%02d%02d,,,A",
                  utc.hour, utc.minute, utc.second, static_cast<int>(fix.latitude),
                  minutesOf(fix.latitude), static_cast<int>(fix.longitude),
                  minutesOf(fix.longitude), fix.speedKmh / 1.852, fix.courseDegrees, utc.day,
                  utc.month, utc.year % 100);
    // The NMEA checksum is the XOR of every character between '$' and '*', which is exactly the
    // body.
    std::uint8_t checksum = 0;
    for (const char* c = body; *c != '\0'; ++c) {
        checksum ^= static_cast<std::uint8_t>(*c);
    }
    char sentence[200];
    // The leading 'G' marks the record kind, and CR LF ends the sentence.
    std::snprintf(sentence, sizeof sentence, "G$%s*%02X\r\n", body, checksum);
    // The bytes stop before the terminating null.
    return {sentence, sentence + std::char_traits<char>::length(sentence)};
}

// 'M' and two readings, half a sensor period apart.
std::vector<std::uint8_t> SensorRecord(const Acceleration& a, const Acceleration& b) {
    // Seven bytes: the marker, then x, y, z of the first reading, then x, y, z of the second.
    return {'M',
            UntaggedAcceleration(a.x),
            UntaggedAcceleration(a.y),
            UntaggedAcceleration(a.z),
            UntaggedAcceleration(b.x),
            UntaggedAcceleration(b.y),
            UntaggedAcceleration(b.z)};
}

Acceleration Midpoint(const Acceleration& a, const Acceleration& b) {
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

}  // namespace

MetadataSamples BuildMetadata(const Drive& drive, std::int64_t startSecond, int seconds,
                              std::chrono::local_seconds localStart, MetadataLayout layout) {
    MetadataSamples result;
    // Only tagged records all share one size; sentences and sensor records differ in length.
    result.constantSize = layout == MetadataLayout::Tagged;
    for (int s = 0; s < seconds; ++s) {
        const std::int64_t second = startSecond + s;
        const GpsFix fix = drive.FixAt(second);
        // Record times count from the recording's start, whatever drive second it begins at.
        const auto local = localStart + std::chrono::seconds(s);
        if (layout == MetadataLayout::Tagged) {
            // One sample per second, lasting 1000 ms and carrying the strongest of that second's
            // readings.
            result.samples.push_back(TaggedRecord(fix, StrongestReading(drive, second), local));
            result.durations.push_back(1000);
            continue;
        }
        result.samples.push_back(SentenceRecord(fix, local));
        for (int k = 0; k < Drive::kSensorRate; ++k) {
            // Ticks are numbered across the whole drive, kSensorRate of them per second.
            const std::int64_t tick = second * Drive::kSensorRate + k;
            const Acceleration a = drive.AccelerationAt(tick);
            // At the last k, tick + 1 is the first tick of the next second.
            result.samples.push_back(SensorRecord(a, Midpoint(a, drive.AccelerationAt(tick + 1))));
        }
        // The sentence and the sensor records split the second by integer division. At a rate of
        // 9, each of the 10 samples lasts 100 ms. When 1000 does not divide evenly, the second's
        // durations sum to less than 1000.
        const auto share = static_cast<std::uint32_t>(1000 / (Drive::kSensorRate + 1));
        result.durations.insert(result.durations.end(), Drive::kSensorRate + 1, share);
    }
    return result;
}
