/*
 * Describes the machine from kernel text files and uname. Each Get function reads its files whole
 * and hands the text to a matching From function, so the parsing works on any text given to it.
 * FieldValue and AssignedValue each pick the value from one line, and NumberField turns a field
 * into a number, with a fallback. ListFilesRecursive drives a Lister, whose set of entered folders
 * and whose entry cap make the walk end.
 */
#include "core/platform/systeminfo.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace systeminfo {
namespace {

// A file that cannot be opened yields an empty string, which the parsers treat as text without any
// fields.
std::string ReadTextFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of the first "key<blanks>:<blanks>value" line for `key`, empty when there is none.
std::string_view FieldValue(std::string_view text, std::string_view key) {
    // Lines are split on '\n' only, and the last line needs no newline. Only the blanks after the
    // name and before the value are removed. For example, "cpu MHz\t\t: 2400.000" matches the key
    // "cpu MHz" and gives "2400.000". Any trailing blanks or '\r' stay in the value.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // On the last line, end + 1 passes text.size(), and that ends the loop.
        start = end + 1;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
            name.remove_suffix(1);
        }
        if (name != key) {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        return value;
    }
    return {};
}

// The value of the first "KEY=value" line for `key` (os-release), empty when there is none.
std::string_view AssignedValue(std::string_view text, std::string_view key) {
    for (std::size_t start = 0; start < text.size();) {
        // find returns npos when there is no further newline, and min turns that into the end of
        // the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The size test only guards the index that follows. "KEY=" gives an empty value, and
        // "KEY_X=1" does not match "KEY". Quotes are left on the value.
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// The leading whole number of a field ("16318120 kB" gives 16318120), or `fallback`.
long long NumberField(std::string_view text, std::string_view key, long long fallback = 0) {
    const std::string_view value = FieldValue(text, key);
    long long number = 0;
    // Only a leading number is read, so "16318120 kB" stops at the space. An empty value, or one
    // that starts with a blank or '+', gives the fallback.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return error == std::errc() && end != value.data() ? number : fallback;
}

// A walk of one tree that enters every directory once.
class Lister {
public:
    // maxEntries counts real paths, and the stop notice is one line more, so a listing holds at
    // most maxEntries + 1 lines.
    explicit Lister(std::size_t maxEntries) : maxEntries_(maxEntries) {}

    // stat follows links, so a folder reached again by another path has the same device and inode
    // pair and is skipped. A folder that cannot be stat'ed is skipped without a trace. The
    // starting folder itself is never added, only what lies below it.
    void Visit(const std::filesystem::path& folder) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 ||
            !entered_.insert({info.st_dev, info.st_ino}).second) {
            return;
        }
        std::error_code error;
        // An error while iterating ends this folder's listing quietly; the entries already added
        // stay.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            // The check comes before each entry, so once the cap is hit, every level of the
            // recursion returns without listing more.
            if (stopped_) {
                return;
            }
            const std::filesystem::path path = it->path();
            const std::string name = path.filename().string();
            std::error_code ignored;
            // The recursion happens before Add, so "a/b/c" is listed before "a/b".
            if (!it->is_symlink(ignored) && it->is_directory(ignored) &&
                name.find('.') == std::string::npos) {
                Visit(path);
            }
            Add(path.string());
        }
    }

    // The paths are moved out, so this is called once, after Visit.
    std::vector<std::string> Take() { return std::move(paths_); }

private:
    void Add(std::string path) {
        if (stopped_) {
            return;
        }
        // With maxEntries 0, the first path becomes the stop notice alone.
        if (paths_.size() == maxEntries_) {
            paths_.push_back("(listing stopped after " + std::to_string(maxEntries_) + " entries)");
            stopped_ = true;
            return;
        }
        paths_.push_back(std::move(path));
    }

    const std::size_t maxEntries_;
    std::set<std::pair<dev_t, ino_t>> entered_;
    std::vector<std::string> paths_;
    bool stopped_ = false;
};

}  // namespace

std::vector<std::string> ListFilesRecursive(const std::filesystem::path& folder,
                                            std::size_t maxEntries) {
    Lister lister(maxEntries);
    lister.Visit(folder);
    return lister.Take();
}

std::string GetOsName() {
    struct utsname name {};
    if (::uname(&name) != 0) {
        return "fail~";
    }
    return OsNameFrom(name.sysname, name.release, ReadTextFile("/etc/os-release"));
}

std::string OsNameFrom(std::string_view system, std::string_view release,
                       std::string_view osRelease) {
    // An empty system name gives the same fixed text as a failed uname.
    if (system.empty()) {
        return "fail~";
    }
    std::string text = std::string(system) + " " + std::string(release);
    std::string_view pretty = AssignedValue(osRelease, "PRETTY_NAME");
    // Only double quotes around the whole value are removed. For example, system "Linux", release
    // "R" and PRETTY_NAME="Some OS" give "Linux R (Some OS)"; without a PRETTY_NAME the result is
    // "Linux R".
    if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"') {
        pretty = pretty.substr(1, pretty.size() - 2);
    }
    if (!pretty.empty()) {
        text += " (" + std::string(pretty) + ")";
    }
    return text;
}

std::string GetMemoryReport() {
    return MemoryReportFrom(ReadTextFile("/proc/meminfo"), ReadTextFile("/proc/self/status"));
}

std::string MemoryReportFrom(std::string_view meminfo, std::string_view processStatus) {
    // The original report's record is 32 bytes long and says so; the amounts are in kilobytes.
    constexpr long long kRecordSize = 32;
    // The address space a 64-bit Linux process may use: 128 TiB.
    constexpr long long kUserAddressSpaceKb = 1LL << 37;
    // A missing field reads as 0, so the report is still printed.
    const long long total = NumberField(meminfo, "MemTotal");
    // When MemAvailable is absent from the text, MemFree stands in for it.
    const long long available =
        NumberField(meminfo, "MemAvailable", NumberField(meminfo, "MemFree"));
    const long long commitLimit = NumberField(meminfo, "CommitLimit");
    const long long committed = NumberField(meminfo, "Committed_AS");
    const long long processSize = NumberField(processStatus, "VmSize");
    // Integer arithmetic truncates. For example, a total of 16000000 with 4000000 available gives
    // 12000000 * 100 / 16000000 = 75. A total of 0 gives 0 rather than a division by zero.
    const long long load = total > 0 ? (total - available) * 100 / total : 0;

    char buffer[1024];
    // The paging-file lines take CommitLimit and its uncommitted part, floored at 0. The
    // virtual-memory lines take 2^37 kB less this process's VmSize.
    std::snprintf(buffer, sizeof buffer,
                  "The MEMORYSTATUS structure is %lld bytes long.\n"
                  "                   \tIt should be %d.\n"
                  "                   \tThere is %lld percent of memory in use.\n"
                  "                   \tThere are %lld total Kbytes of physical memory.\n"
                  "                   \tThere are %lld free Kbytes of physical memory.\n"
                  "                   \tThere are %lld total Kbytes of paging file.\n"
                  "                   \tThere are %lld free Kbytes of paging file.\n"
                  "                   \tThere are %lld total Kbytes of virtual memory.\n"
                  "                   \tThere are %lld free Kbytes of virtual memory.",
                  kRecordSize, 32, load, total, available, commitLimit,
                  commitLimit > committed ? commitLimit - committed : 0, kUserAddressSpaceKb,
                  kUserAddressSpaceKb - processSize);
    return buffer;
}

std::string GetCpuSpeedText() {
    return CpuSpeedTextFrom(ReadTextFile("/proc/cpuinfo"));
}

std::string CpuSpeedTextFrom(std::string_view cpuinfo) {
    // Only the first "cpu MHz" line is read. For example, "2400.000" gives "2.40 GHz". A missing,
    // unparsable, zero or negative value gives an empty string.
    const std::string_view value = FieldValue(cpuinfo, "cpu MHz");
    double megahertz = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), megahertz);
    if (error != std::errc() || end == value.data() || megahertz <= 0.0) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GHz", megahertz / 1000.0);
    return text;
}

std::string GetCpuTypeText() {
    return CpuTypeTextFrom(ReadTextFile("/proc/cpuinfo"));
}

std::string CpuTypeTextFrom(std::string_view cpuinfo) {
    // The original report named the x86 processor type (386, 486, 586) and, for the 586 type,
    // level 6 apart; every x86 family from 5 on reports the 586 type.
    const long long family = NumberField(cpuinfo, "cpu family", -1);
    // A missing family reads as -1 and fails the test, as does text without a vendor_id line. The
    // vendor's value itself is never compared.
    if (FieldValue(cpuinfo, "vendor_id").empty() || family < 3) {
        return "알 수 없는 시스템";
    }
    if (family == 3) {
        return "Intel 386";
    }
    if (family == 4) {
        return "Intel 486";
    }
    // Family 5 and every family from 7 on give the plain Pentium text; only 6 gets the (II/Pro)
    // text.
    return family == 6 ? "Intel Pentium (II/Pro)" : "Intel Pentium";
}

}  // namespace systeminfo
