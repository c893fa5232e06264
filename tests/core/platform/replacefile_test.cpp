/*
 * Tests ReplaceFileContents, which writes new bytes over a named file, and ReadRegularFile, which
 * reads one under a size limit. One test runs a table of ReplaceCase setups in two fixture
 * folders, clearing both before each case. It then checks the bytes, the permission bits, the link
 * text, and that no extra names remain. The other tests feed in fifos, folders, links and missing
 * names, and expect a refusal with a matching error text.
 */
#include "core/platform/replacefile.h"

#include "core/platform/regularfile.h"
#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::FileNames;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file never matches an expected mode.
mode_t Mode(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What the name "option.ini" in `here` is before the replace, and where the new bytes must go:
// into that name itself, or into "real.ini" in `there`, where its links lead.
struct ReplaceCase {
    const char* name;
    std::function<void(const fs::path& here, const fs::path& there)> make;
    bool throughLink;
    mode_t mode;
};

class ReplaceFileTest : public ::testing::Test {
protected:
    TempDir here_;
    TempDir there_;
};

TEST_F(ReplaceFileTest, ReplacesTheFileALinkLeadsToAndKeepsItsMode) {
    const auto elsewhere = [](mode_t mode) {
        return [mode](const fs::path&, const fs::path& there) {
            WriteFile(there / "real.ini", "old");
            fs::permissions(there / "real.ini", fs::perms(mode));
        };
    };
    const auto inPlace = [](mode_t mode) {
        return [mode](const fs::path& here, const fs::path&) {
            WriteFile(here / "option.ini", "old");
            fs::permissions(here / "option.ini", fs::perms(mode));
        };
    };
    // The mode a newly created file is expected to get. The umask can only be read by setting it,
    // so it is set to 0 and at once restored. With a umask of 022 this gives 0644.
    const mode_t fresh = 0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    const ReplaceCase cases[] = {
        {"private file", inPlace(0600), false, 0600},
        {"group-readable file", inPlace(0640), false, 0640},
        {"new file", [](const fs::path&, const fs::path&) {}, false, fresh},
        {"absolute link",
         [&](const fs::path& here, const fs::path& there) {
             elsewhere(0600)(here, there);
             fs::create_symlink(there / "real.ini", here / "option.ini");
         },
         true, 0600},
        {"relative link through a second link",
         [&](const fs::path& here, const fs::path& there) {
             elsewhere(0604)(here, there);
             // hop.ini holds just "real.ini", while option.ini holds a path relative to `here`, so
             // the replace has to resolve two links, one of them relative to another folder.
             fs::create_symlink(fs::relative(there / "real.ini", there), there / "hop.ini");
             fs::create_symlink(fs::relative(there / "hop.ini", here), here / "option.ini");
         },
         true, 0604},
        {"dangling link",
         [](const fs::path& here, const fs::path& there) {
             // Nothing exists where the link leads, so the replace must create real.ini there with
             // the fresh mode.
             fs::create_symlink(there / "real.ini", here / "option.ini");
         },
         true, fresh},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares both folders, so they are emptied first; the cases make only files and
        // links, so a non-recursive remove is enough.
        for (const fs::path& folder : {here_.path(), there_.path()}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                fs::remove(entry.path());
            }
        }
        c.make(here_.path(), there_.path());
        const fs::path target = here_.path() / "option.ini";
        const fs::path linkText = c.throughLink ? fs::read_symlink(target) : fs::path();
        std::set<std::string> thereAfter = FileNames(there_.path());
        if (c.throughLink) {
            // The replace creates real.ini when a link dangles, so it is expected afterwards in
            // every link case.
            thereAfter.insert("real.ini");
        }

        std::string error;
        ASSERT_TRUE(ReplaceFileContents(target, "new contents", error)) << error;
        const fs::path file = c.throughLink ? there_.path() / "real.ini" : target;
        EXPECT_EQ(ReadFile(file), "new contents");
        EXPECT_EQ(Mode(file), c.mode);
        EXPECT_EQ(fs::is_symlink(target), c.throughLink);
        if (c.throughLink) {
            EXPECT_EQ(fs::read_symlink(target), linkText);
        }
        // No temporary file is left behind, on either side of a link.
        EXPECT_EQ(FileNames(here_.path()), std::set<std::string>{"option.ini"});
        EXPECT_EQ(FileNames(there_.path()), thereAfter);
    }
}

TEST_F(ReplaceFileTest, RefusesWhatIsNotARegularFile) {
    const fs::path fifo = here_.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = here_.path() / "folder.ini";
    fs::create_directory(folder);
    const fs::path linkToFifo = here_.path() / "link.ini";
    fs::create_symlink(fifo, linkToFifo);
    // The link to a fifo is refused just like the fifo itself, and all three must be left as they
    // were.
    for (const fs::path& target : {fifo, folder, linkToFifo}) {
        SCOPED_TRACE(target.filename().string());
        std::string error;
        EXPECT_FALSE(ReplaceFileContents(target, "bytes", error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(linkToFifo));
    EXPECT_EQ(FileNames(here_.path()),
              (std::set<std::string>{"fifo.ini", "folder.ini", "link.ini"}));
}

TEST_F(ReplaceFileTest, ReadsOnlyRegularFilesAndNeverWaits) {
    const fs::path fifo = here_.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(here_.path() / "small.ini", "twelve bytes");
    // A 12-byte file with a limit of 12 is read, so the limit is inclusive; with a limit of 11 it
    // is refused. A fifo opened for reading with no writer would block, so it has to be refused
    // without waiting. An empty reason always matches.
    const struct {
        const char* name;
        std::size_t maxBytes;
        bool read;
        const char* reason;
    } cases[] = {
        {"small.ini", 12, true, ""},
        {"small.ini", 11, false, "larger than 11 bytes"},
        {"fifo.ini", 100, false, "not a regular file"},
        {".", 100, false, "not a regular file"},
        {"missing.ini", 100, false, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " up to " + std::to_string(c.maxBytes));
        // Set beforehand so the check below shows that a refused read clears the output.
        std::string bytes = "stale";
        std::string error;
        EXPECT_EQ(ReadRegularFile(here_.path() / c.name, c.maxBytes, bytes, error), c.read);
        EXPECT_EQ(bytes, c.read ? "twelve bytes" : "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
