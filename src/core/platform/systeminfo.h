#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The description of the machine that the viewer writes into its log at start-up, for support
// staff: the files below the working directory, the operating system, the memory and the
// processor. Every query falls back to a fixed text when the system cannot answer; nothing here
// fails.
namespace systeminfo {

// A listing longer than this stops, with one last line saying so.
inline constexpr std::size_t kMaxListedEntries = 10000;

// Every path below `folder`, each directory's contents before the directory itself, in the order
// the file system lists them. Directories whose names contain a '.' are listed but not entered.
// A link to a directory is listed but never followed, and each directory is entered once, so the
// walk always ends; after `maxEntries` paths it stops with a line that says so.
std::vector<std::string> ListFilesRecursive(const std::filesystem::path& folder,
                                            std::size_t maxEntries = kMaxListedEntries);

// "Linux <release> (<distribution>)" from uname and /etc/os-release; "fail~" when uname fails.
std::string GetOsName();
std::string OsNameFrom(std::string_view system, std::string_view release,
                       std::string_view osRelease);

// The memory status in kilobytes, as lines of the original report, from /proc/meminfo and this
// process's /proc/self/status.
std::string GetMemoryReport();
std::string MemoryReportFrom(std::string_view meminfo, std::string_view processStatus);

// The processor's clock as "%.2f GHz" from /proc/cpuinfo; empty when it is not told.
std::string GetCpuSpeedText();
std::string CpuSpeedTextFrom(std::string_view cpuinfo);

// The processor's kind in the original report's words, from the x86 family in /proc/cpuinfo;
// "알 수 없는 시스템" (unknown system) for anything else.
std::string GetCpuTypeText();
std::string CpuTypeTextFrom(std::string_view cpuinfo);

}  // namespace systeminfo
