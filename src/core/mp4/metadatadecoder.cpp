/*
 * Turns the metadata track of a parsed recording into GPS and G-sensor samples.
 * DecodeMetadataTrack finds the track's sample table and reads its chunk offsets through
 * ReadChunkOffsets. It checks the first chunk for the tag, which picks one layout for every chunk.
 * Tagged chunks go through DecodeTaggedSample, which reads fixed offsets and decodes them with
 * DecodeCoordinate and DecodeAcceleration. Untagged chunks go through DecodeUntaggedSample, which
 * tells a G-sensor record from an RMC sentence by its first byte. The text helpers parse numbers
 * with LeadingNumber, whose result does not depend on the C locale.
 */
#include "core/mp4/metadatadecoder.h"

#include "core/model/localtime.h"
#include "core/mp4/boxes/bigendian.h"
#include "core/mp4/fileparser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace metadata {
namespace {

// Expected right after the record's leading byte, so it is compared from index 1 and the first
// byte itself is never checked.
constexpr std::string_view kRmcPrefix = "$GPRMC";
// One knot is 1.852 km/h, so a speed field of 22.4 becomes about 41.48 km/h.
constexpr double kKnotsToKmh = 1.852;

// The chunk offsets of an "stco" box: every whole 32-bit entry from byte 16 to the end of the
// box, as far as the file holds them and at most kMaxChunks. The entry count is not consulted.
std::vector<std::int64_t> ReadChunkOffsets(CFileParser& parser, const FileNode& stco) {
    // Skips the 8-byte header, 4 bytes of version and flags and the 4-byte entry count. A 32-byte
    // box at offset 1000 gives entries from 1016 to 1032, which is four offsets.
    const std::int64_t first = std::int64_t{stco.offset} + 16;
    // A box declaring more bytes than the file holds is cut at the file's end, so the table read
    // below stays inside the file.
    const std::int64_t end = std::min<std::int64_t>(stco.End(), parser.FileSize());
    std::vector<std::int64_t> offsets;
    // Fewer than 4 bytes means not even one whole entry, so there are no offsets.
    if (end - first < 4) {
        return offsets;
    }
    // Bounded by the bytes present in the file, not by any size field.
    const std::int64_t count = std::min<std::int64_t>((end - first) / 4, kMaxChunks);
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count * 4));
    // A failed read yields no offsets at all, not a partial list.
    if (!parser.ReadBytes(first, table)) {
        return offsets;
    }
    offsets.reserve(table.size() / 4);
    for (std::size_t i = 0; i < table.size(); i += 4) {
        // Entries are unsigned 32-bit and widened to 64 bits, so offsets above 2^31 stay positive.
        offsets.push_back(ReadBigEndian32(table.data() + i));
    }
    return offsets;
}

// True only when every tag byte can be read at kTagOffset from the first chunk and matches. A file
// too short to hold them counts as untagged.
bool IsTagged(CFileParser& parser, std::int64_t firstChunk) {
    std::array<std::uint8_t, kTag.size()> tag{};
    return parser.ReadBytes(firstChunk + kTagOffset, tag) &&
           std::equal(tag.begin(), tag.end(), kTag.begin(), kTag.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

void DecodeTaggedSample(CFileParser& parser, std::int64_t chunk, CRecordingInfo& recording) {
    // Bytes 101 to 119 of the sample: speed, latitude, longitude and the three accelerations.
    constexpr std::int64_t kFirst = 101;
    std::array<std::uint8_t, 19> bytes{};
    // When the 19 bytes are not all in the file, the chunk adds nothing to either list.
    if (!parser.ReadBytes(chunk + kFirst, bytes)) {
        return;
    }
    // Maps an offset within the sample to the buffer, so at(101) is bytes[0] and at(104) is
    // bytes[3].
    auto at = [&bytes](std::int64_t offset) { return bytes.data() + (offset - kFirst); };
    GpsSample gps;
    // One unsigned byte, taken unscaled, so the speed ranges from 0 to 255.
    gps.speedKmh = *at(101);
    gps.latitude = DecodeCoordinate(static_cast<std::int32_t>(ReadBigEndian32(at(104))));
    gps.longitude = DecodeCoordinate(static_cast<std::int32_t>(ReadBigEndian32(at(108))));
    GSensorSample gSensor;
    gSensor.x = DecodeAcceleration(at(114)[0], at(114)[1]);
    gSensor.y = DecodeAcceleration(at(116)[0], at(116)[1]);
    gSensor.z = DecodeAcceleration(at(118)[0], at(118)[1]);
    // Both lists grow by one per decoded tagged chunk. No GPS time is pushed on this path.
    recording.gpsSamples.push_back(gps);
    recording.gSensorSamples.push_back(gSensor);
}

// The byte is read as signed and divided by 32: 0x10 gives 0.5 and 0xF0 (-16) gives -0.5.
double SignedThirtySeconds(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte) / 32.0;
}

void DecodeUntaggedSample(CFileParser& parser, std::int64_t chunk, CRecordingInfo& recording) {
    // One read covers any record: a G-sensor record's 7 bytes or a GPS sentence up to its bound.
    std::array<std::uint8_t, kMaxSentenceBytes> bytes{};
    // Reads only as far as the file goes. A chunk 10 bytes before the end reads 10 bytes, and one
    // at or past the end reads none. The rest of the buffer stays zero.
    const auto length = static_cast<std::size_t>(
        std::clamp<std::int64_t>(parser.FileSize() - chunk, 0, kMaxSentenceBytes));
    const std::span record(bytes.data(), length);
    if (!parser.ReadBytes(chunk, record)) {
        return;
    }
    // An 'M' record needs the tag and six readings. A shorter one cut by the file's end is
    // dropped, since it also fails the 'G' test.
    if (record[0] == 'M' && record.size() >= 7) {
        GSensorSample sample;
        sample.x = SignedThirtySeconds(record[1]);
        sample.y = SignedThirtySeconds(record[2]);
        sample.z = SignedThirtySeconds(record[3]);
        sample.secondX = SignedThirtySeconds(record[4]);
        sample.secondY = SignedThirtySeconds(record[5]);
        sample.secondZ = SignedThirtySeconds(record[6]);
        recording.gSensorSamples.push_back(sample);
    } else if (record[0] == 'G') {
        const std::optional<GpsSample> sample =
            DecodeGpsRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
        // A time is pushed with every GPS sample, kNoGpsTime when the time or date is unusable.
        // Untagged decoding therefore grows the two lists together, index for index.
        if (sample) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), length);
            recording.gpsSamples.push_back(*sample);
            recording.gpsUtcSeconds.push_back(
                DecodeGpsRecordTime(text).value_or(CRecordingInfo::kNoGpsTime));
        }
    }
}

// Splits at ',' and drops empty fields, so that later fields move up when one is empty.
std::vector<std::string_view> NonEmptyFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        // For "a,,b" the fields are "a" and "b". A trailing comma adds nothing, and text without a
        // comma is one field.
        const std::size_t comma = text.find(',');
        const std::string_view field = text.substr(0, comma);
        if (!field.empty()) {
            fields.push_back(field);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return fields;
}

// ddmm.mmmm (latitude, 2 digits of degrees) or dddmm.mmmm (longitude, 3 digits).
double DegreesAndMinutes(std::string_view field, std::size_t degreeDigits) {
    // "4807.038" with 2 degree digits gives 48 + 7.038 / 60, about 48.1173. The min keeps substr
    // from throwing when the field is shorter than degreeDigits; such a field is all degrees.
    const std::string_view degrees = field.substr(0, degreeDigits);
    const std::string_view minutes = field.substr(std::min(degreeDigits, field.size()));
    return LeadingNumber(degrees) + LeadingNumber(minutes) / 60.0;
}

}  // namespace

void DecodeMetadataTrack(CFileParser& parser, CRecordingInfo& recording) {
    NodeList minfs;
    parser.FindNodes(minfs, "minf");
    // Only the first track with a direct nmhd child is decoded; later ones are ignored.
    const auto track = std::find_if(minfs.begin(), minfs.end(), [&parser](const FileNode* minf) {
        return parser.HasChildNode(*minf, "nmhd");
    });
    if (track == minfs.end()) {
        return;
    }
    const NodeList tables = parser.FindChildNodes(**track, "stbl");
    // Zero or several stbl children leave the recording untouched, because the samples are cleared
    // only after this check.
    if (tables.size() != 1) {
        return;
    }
    recording.ClearSamples();
    const NodeList stcos = parser.FindChildNodes(*tables.front(), "stco");
    const std::vector<std::int64_t> chunks =
        stcos.empty() ? std::vector<std::int64_t>{} : ReadChunkOffsets(parser, *stcos.front());
    if (chunks.empty()) {
        return;
    }
    // The layout is decided once, from the first chunk, and applied to every chunk.
    recording.tagged = IsTagged(parser, chunks.front());
    for (const std::int64_t chunk : chunks) {
        if (recording.tagged) {
            DecodeTaggedSample(parser, chunk, recording);
        } else {
            DecodeUntaggedSample(parser, chunk, recording);
        }
    }
    recording.BuildGSensorTimes();
}

double DecodeCoordinate(std::int32_t value) {
    // The digits of "%f", taken from a locale-independent conversion that rounds the same way.
    std::array<char, 32> text{};
    // 375000000 gives "37.500000", so degrees 37, minutes 50 and tenths 000, which is 37 + 50/60,
    // about 37.8333. The sign is dropped here and restored at the end, so -375000000 gives about
    // -37.8333.
    const double magnitude = std::fabs(value / 10000000.0);
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::fixed, 6)
                         .ptr;
    const std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
    // Fixed notation with six decimals always has a point followed by six digits, so the
    // substrings below are whole.
    const std::size_t point = digits.find('.');
    const double degrees = LeadingNumber(digits.substr(0, point));
    const double minutes = LeadingNumber(digits.substr(point + 1, 2));
    const double tenths = LeadingNumber(digits.substr(point + 3, 3));
    const double result = degrees + minutes / 60.0 + tenths / 10.0 / 3600.0;
    return value < 0 ? -result : result;
}

double DecodeAcceleration(std::uint8_t sign, std::uint8_t value) {
    // 0x40 gives 64/128 = 0.5, which sign 0xFF turns into -0.5. 0xC0 gives -0.5, which sign 0x00
    // turns into 0.5. Any other sign byte, or a zero value, keeps the value byte's own sign.
    const double g = static_cast<std::int8_t>(value) / 128.0;
    const bool flip = (g > 0.0 && sign == 0xFF) || (g < 0.0 && sign == 0x00);
    return flip ? -g : g;
}

std::optional<GpsSample> DecodeGpsRecord(std::string_view record) {
    if (record.size() < 1 + kRmcPrefix.size() ||
        record.substr(1, kRmcPrefix.size()) != kRmcPrefix) {
        return std::nullopt;
    }
    const std::size_t star = record.find('*');
    if (star == std::string_view::npos) {
        return std::nullopt;
    }
    // Fields end at the '*', so the checksum digits are excluded. In
    // "G$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,..." fields 3, 5 and 7 are 4807.038,
    // 01131.000 and 022.4. An empty field earlier in the sentence shifts these indexes.
    const std::vector<std::string_view> fields = NonEmptyFields(record.substr(0, star + 1));
    if (fields.size() < 8) {
        return std::nullopt;
    }
    GpsSample sample;
    sample.latitude = DegreesAndMinutes(fields[3], 2);
    sample.longitude = DegreesAndMinutes(fields[5], 3);
    sample.speedKmh = LeadingNumber(fields[7]) * kKnotsToKmh;
    return sample;
}

std::optional<std::int64_t> DecodeGpsRecordTime(std::string_view record) {
    if (record.size() < 1 + kRmcPrefix.size() ||
        record.substr(1, kRmcPrefix.size()) != kRmcPrefix) {
        return std::nullopt;
    }
    // Without a '*' the whole record is split.
    record = record.substr(0, record.find('*'));
    // Fields as the sentence numbers them: 1 the time, 9 the date.
    std::array<std::string_view, 10> fields{};
    // Empty fields keep their place here, unlike in NonEmptyFields, so index 1 is the time field
    // and index 9 the date. Fields past the end of the sentence stay empty and fail the digit
    // test.
    for (std::size_t index = 0; index < fields.size() && !record.empty(); ++index) {
        const std::size_t comma = record.find(',');
        fields[index] = record.substr(0, comma);
        record = comma == std::string_view::npos ? std::string_view() : record.substr(comma + 1);
    }
    // Two ASCII digits at `at`; a field that is too short or not numeric there gives nothing.
    const auto twoDigits = [](std::string_view text, std::size_t at) -> std::optional<int> {
        if (text.size() < at + 2 || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
            text[at + 1] > '9') {
            return std::nullopt;
        }
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    const auto hour = twoDigits(fields[1], 0);
    const auto minute = twoDigits(fields[1], 2);
    const auto second = twoDigits(fields[1], 4);
    const auto day = twoDigits(fields[9], 0);
    const auto month = twoDigits(fields[9], 2);
    const auto year = twoDigits(fields[9], 4);
    // A second of 60 is taken as it stands and counts the same as second 0 of the next minute.
    if (!hour || !minute || !second || !day || !month || !year || *hour > 23 || *minute > 59 ||
        *second > 60 || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    // UTC counts like the recorder's local clock: no zone, no leap seconds.
    const DateTime date{2000 + *year, *month, *day, 0, 0, 0};
    const std::int64_t midnight = ToLocalSeconds(date);
    if (FromLocalSeconds(midnight) != date) {
        return std::nullopt;  // 31 February and its kind
    }
    // For time 123519 this adds 12*3600 + 35*60 + 19 = 45319 seconds to the date's midnight.
    return midnight + *hour * 3600 + *minute * 60 + *second;
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    // The sign is handled here because std::from_chars accepts '-' but not '+'. Parsing only the
    // unsigned part treats both signs alike.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t begin = i;
    auto skipDigits = [&text, &i] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - from;
    };
    std::size_t digits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits();
    }
    // Input with no digit on either side of the point, such as "", "." or "-", gives 0.
    if (digits == 0) {
        return 0.0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mantissaEnd = i;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (skipDigits() == 0) {
            i = mantissaEnd;  // "1e" or "1e+" is the number 1 followed by text
        }
    }
    double value = 0.0;
    // The range ends where the scan stopped, so trailing text such as "*" or "N" is ignored.
    const auto result = std::from_chars(text.data() + begin, text.data() + i, value);
    // A value out of range, such as 1e999, gives 0 rather than infinity.
    if (result.ec != std::errc{} || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace metadata
