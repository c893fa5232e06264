/*
 * Tests the systeminfo helpers that turn the file tree and system texts into report lines: a
 * recursive listing with a limit, an operating-system name, a memory report and processor texts.
 * The text helpers take their inputs as strings, so each case feeds fixed contents and compares
 * the exact output.
 */
#include "core/platform/systeminfo.h"

#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace {

// Position of `path` in the listing, or -1 when it is absent, used to check order.
std::ptrdiff_t IndexOf(const std::vector<std::string>& list, const fs::path& path) {
    const auto found = std::find(list.begin(), list.end(), path.string());
    return found == list.end() ? -1 : found - list.begin();
}

TEST(SystemInfo, ListingEntersPlainFoldersOnceAndFollowsNoLink) {
    TempDir dir;
    const fs::path root = dir.path();
    testsupport::WriteFile(root / "LOG" / "day.log", "x");
    testsupport::WriteFile(root / "LOG" / "deeper" / "inner.txt", "x");
    testsupport::WriteFile(root / "v1.2" / "hidden.txt", "x");
    testsupport::WriteFile(root / "option.ini", "x");
    // Two folder links, one of them leading back to the root; if either were entered, files would
    // appear twice or the walk would never end.
    fs::create_directory_symlink(root / "LOG", root / "shortcut");
    fs::create_directory_symlink(root, root / "LOG" / "deeper" / "loop");

    const std::vector<std::string> listed = systeminfo::ListFilesRecursive(root);
    // Links are listed as entries of their own. v1.2/hidden.txt is absent, so a folder with a dot
    // in its name is listed but not entered.
    const std::set<std::string> expected = {
        (root / "LOG" / "day.log").string(),
        (root / "LOG" / "deeper" / "inner.txt").string(),
        (root / "LOG" / "deeper" / "loop").string(),
        (root / "LOG" / "deeper").string(),
        (root / "LOG").string(),
        (root / "v1.2").string(),
        (root / "option.ini").string(),
        (root / "shortcut").string(),
    };
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    // Comparing the sizes as well catches duplicates that the set would hide.
    EXPECT_EQ(listed.size(), expected.size());
    // A folder's contents come before the folder.
    EXPECT_LT(IndexOf(listed, root / "LOG" / "deeper" / "inner.txt"),
              IndexOf(listed, root / "LOG" / "deeper"));
    EXPECT_LT(IndexOf(listed, root / "LOG" / "deeper"), IndexOf(listed, root / "LOG"));
}

TEST(SystemInfo, ListingStopsAfterItsLimitWithOneLine) {
    TempDir dir;
    for (int i = 0; i < 5; ++i) {
        testsupport::WriteFile(dir.path() / ("f" + std::to_string(i)), "x");
    }
    const std::vector<std::string> listed = systeminfo::ListFilesRecursive(dir.path(), 3);
    // Three entries plus the line saying the listing stopped; a missing folder gives an empty list
    // rather than that line.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.back(), "(listing stopped after 3 entries)");
    EXPECT_TRUE(systeminfo::ListFilesRecursive(dir.path() / "missing").empty());
}

TEST(SystemInfo, OperatingSystemName) {
    const struct {
        const char* system;
        const char* release;
        const char* osRelease;
        const char* expected;
    } cases[] = {
        {"Linux", "6.1.0-18-amd64",
         "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"},
        {"Linux", "6.1.0", "PRETTY_NAME=Plain\n", "Linux 6.1.0 (Plain)"},
        {"Linux", "6.1.0", "", "Linux 6.1.0"},
        {"", "", "", "fail~"},
    };
    // PRETTY_NAME is used whether quoted or bare and is added in parentheses; without it only the
    // system name and release are given.
    for (const auto& c : cases) {
        EXPECT_EQ(systeminfo::OsNameFrom(c.system, c.release, c.osRelease), c.expected);
    }
}

TEST(SystemInfo, MemoryReportKeepsTheOriginalLines) {
    const std::string report = systeminfo::MemoryReportFrom(
        "MemTotal:       16000000 kB\nMemFree:          1000000 kB\n"
        "MemAvailable:    4000000 kB\nCommitLimit:    20000000 kB\n"
        "Committed_AS:   12000000 kB\n",
        "Name:\tKorvaneViewer\nVmSize:\t  2000000 kB\n");
    // Worked numbers: memory in use is (16000000 − 4000000) / 16000000 = 75 percent, with
    // MemAvailable as the free amount. Free paging is CommitLimit minus Committed_AS, 20000000 −
    // 12000000. Free virtual memory is the total minus VmSize, 137438953472 − 2000000.
    const std::string indent = "                   \t";
    EXPECT_EQ(report, "The MEMORYSTATUS structure is 32 bytes long.\n" + indent +
                          "It should be 32.\n" + indent +
                          "There is 75 percent of memory in use.\n" + indent +
                          "There are 16000000 total Kbytes of physical memory.\n" + indent +
                          "There are 4000000 free Kbytes of physical memory.\n" + indent +
                          "There are 20000000 total Kbytes of paging file.\n" + indent +
                          "There are 8000000 free Kbytes of paging file.\n" + indent +
                          "There are 137438953472 total Kbytes of virtual memory.\n" + indent +
                          "There are 137436953472 free Kbytes of virtual memory.");
    // Nothing to read gives zeros, never a division by zero.
    EXPECT_NE(systeminfo::MemoryReportFrom("", "").find("There is 0 percent"), std::string::npos);
}

TEST(SystemInfo, ProcessorTexts) {
    const struct {
        const char* cpuinfo;
        const char* speed;
        const char* type;
    } cases[] = {
        {"vendor_id\t: GenuineIntel\ncpu family\t: 6\ncpu MHz\t\t: 2294.608\n", "2.29 GHz",
         "Intel Pentium (II/Pro)"},
        {"vendor_id\t: AuthenticAMD\ncpu family\t: 25\ncpu MHz\t\t: 3500.000\n", "3.50 GHz",
         "Intel Pentium"},
        {"vendor_id\t: GenuineIntel\ncpu family\t: 4\n", "", "Intel 486"},
        {"vendor_id\t: GenuineIntel\ncpu family\t: 3\n", "", "Intel 386"},
        {"processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n", "", "알 수 없는 시스템"},
        {"", "", "알 수 없는 시스템"},
    };
    // Speed is cpu MHz divided by 1000 with two decimals, so 2294.608 gives 2.29 GHz, and it is
    // empty without that line. The type follows cpu family, and input with no cpu family line
    // gives the same fallback text.
    for (const auto& c : cases) {
        EXPECT_EQ(systeminfo::CpuSpeedTextFrom(c.cpuinfo), c.speed) << c.cpuinfo;
        EXPECT_EQ(systeminfo::CpuTypeTextFrom(c.cpuinfo), c.type) << c.cpuinfo;
    }
}

}  // namespace
