// The folders under src/ are the layers of the viewer. docs/architecture.md holds the table of
// which folder may include which; these tests hold every #include under src/ to that table, keep
// Qt out of src/core and keep the table itself free of cycles.
#include "testsupport/files.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder (relative to src/, "core/base") → the other folders it may include.
using IncludeTable = std::map<std::string, std::set<std::string>>;

// Reads the rows "| `src/core/mp4` | ... | `core/base`, `core/model` |" of the table whose header
// row names the columns "Folder" and "May include". "core/*" stands for every core folder;
// "nothing" for none.
IncludeTable ParseIncludeTable(const std::string& markdown) {
    IncludeTable table;
    std::istringstream lines(markdown);
    std::string line;
    bool inTable = false;
    const std::regex folderCell(R"(^\|\s*`src/([a-z0-9_/-]+)`\s*\|)");
    const std::regex name(R"(`([a-z0-9_/*-]+)`)");
    while (std::getline(lines, line)) {
        // Parsing starts after the header row that names both columns. The break below then stops
        // at the table's end, so any later table is never read.
        if (line.starts_with("| Folder") && line.find("May include") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) {
            continue;
        }
        // The first line that does not start with '|' ends the table.
        if (!line.starts_with("|")) {
            break;
        }
        std::smatch folder;
        // Rows whose first cell is not a backticked src/ path are skipped, such as the |---|
        // separator.
        if (!std::regex_search(line, folder, folderCell)) {
            continue;  // the separator row
        }
        // Only the last cell is searched for names. rfind starts before the final character, so a
        // trailing '|' is passed over and the cell's opening '|' is found.
        const std::string lastCell = line.substr(line.rfind('|', line.size() - 2));
        // operator[] creates the row even when the cell names nothing, so a "nothing" folder is
        // still known, with an empty set.
        std::set<std::string>& allowed = table[folder[1]];
        for (auto it = std::sregex_iterator(lastCell.begin(), lastCell.end(), name);
             it != std::sregex_iterator(); ++it) {
            allowed.insert((*it)[1]);
        }
    }
    // Expand "core/*" once every folder is known.
    for (auto& [folder, allowed] : table) {
        // Expanded only after parsing, so folders listed after the row are included too. The
        // folder itself is excluded, and only folders that have rows count; in the test, gui/app
        // gets core/base and core/model.
        if (allowed.erase("core/*") > 0) {
            for (const auto& [other, unused] : table) {
                if (other.starts_with("core/") && other != folder) {
                    allowed.insert(other);
                }
            }
        }
    }
    return table;
}

bool IsQtHeader(const std::string& header) {
    // A case-sensitive prefix test on the header name.
    return header.starts_with("Q") || header.starts_with("qt");
}

// One line per include that the table does not allow, "src/<file>:<line>: <why>".
std::vector<std::string> CheckIncludes(const fs::path& sourceRoot, const IncludeTable& table) {
    std::vector<std::string> violations;
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const std::string extension = entry.path().extension().string();
        // Only .h and .cpp files are checked.
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    // Sorting gives a stable order of violations, which the exact expected list in the test
    // depends on.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, sourceRoot).generic_string();
        // The folder is the file's directory under src/: core/base for core/base/log.h, and empty
        // for a file directly in src/.
        const std::string folder = fs::path(relative).parent_path().generic_string();
        const auto where = [&](int line) {
            return "src/" + relative + ":" + std::to_string(line) + ": ";
        };
        const auto row = table.find(folder);
        if (row == table.end()) {
            violations.push_back(where(1) + "folder src/" + folder +
                                 " is not in the include table of docs/architecture.md");
            continue;
        }
        std::istringstream lines(testsupport::ReadFile(file));
        std::string text;
        for (int number = 1; std::getline(lines, text); ++number) {
            std::smatch match;
            if (!std::regex_search(text, match, include)) {
                continue;
            }
            const std::string header = match[2];
            // Angle-bracket includes face only the Qt rule, and only in core folders.
            if (match[1] == "<") {
                if (folder.starts_with("core/") && IsQtHeader(header)) {
                    violations.push_back(where(number) + "Qt header <" + header +
                                         "> in the core, which builds without Qt");
                }
                continue;
            }
            const std::string target = fs::path(header).parent_path().generic_string();
            // A quoted include must be a path from src/ with a folder part that names an existing
            // file. "item.h" has no folder part, so it fails even though it sits beside its
            // includer.
            if (target.empty() || !fs::exists(sourceRoot / header)) {
                violations.push_back(where(number) + "\"" + header +
                                     "\" does not name a file under src/ by its path from src/");
            } else if (target != folder && !row->second.contains(target)) {
                violations.push_back(where(number) + "src/" + folder + " may not include " +
                                     target + " (\"" + header + "\")");
            }
        }
    }
    return violations;
}

// A cycle of folders, or empty when there is none.
std::vector<std::string> FindCycle(const IncludeTable& table) {
    // A folder absent from the map reads as 0, that is, not yet visited.
    std::map<std::string, int> state;  // 1 on the current path, 2 finished
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = 1;
        path.push_back(folder);
        const auto row = table.find(folder);
        if (row != table.end()) {
            for (const std::string& next : row->second) {
                // Reaching a folder on the current path closes a cycle. It is copied from that
                // folder's place on the path and closed by repeating it, as in core/base,
                // core/model, core/base.
                if (state[next] == 1) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                // state[next] inserts 0 for a folder that has no row; visit then finds no row and
                // marks it finished.
                if (state[next] == 0 && visit(next)) {
                    return true;
                }
            }
        }
        // Popped only on a return without a cycle; once a cycle is found the search stops, and
        // path is no longer used.
        path.pop_back();
        state[folder] = 2;
        return false;
    };
    // Roots are tried in map order, and the first cycle found ends the search.
    for (const auto& [folder, unused] : table) {
        if (state[folder] == 0 && visit(folder)) {
            break;
        }
    }
    return cycle;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

IncludeTable ProjectTable() {
    return ParseIncludeTable(
        testsupport::ReadFile(fs::path(KORVANE_SOURCE_DIR) / "docs" / "architecture.md"));
}

TEST(IncludeDirection, EveryIncludeUnderSrcIsAllowedByTheTable) {
    const IncludeTable table = ProjectTable();
    // An empty table means the header row was not found, and every folder would then be reported
    // as missing.
    ASSERT_FALSE(table.empty()) << "no include table found in docs/architecture.md";
    const std::vector<std::string> violations =
        CheckIncludes(fs::path(KORVANE_SOURCE_DIR) / "src", table);
    EXPECT_TRUE(violations.empty()) << Lines(violations);
}

TEST(IncludeDirection, TheTableNamesOnlyRealFoldersAndHasNoCycle) {
    const IncludeTable table = ProjectTable();
    for (const auto& [folder, allowed] : table) {
        EXPECT_TRUE(fs::is_directory(fs::path(KORVANE_SOURCE_DIR) / "src" / folder)) << folder;
        for (const std::string& other : allowed) {
            EXPECT_TRUE(table.contains(other)) << folder << " may include unknown " << other;
            // A core folder may not depend on a gui folder even where no cycle would form.
            EXPECT_FALSE(folder.starts_with("core/") && other.starts_with("gui/"))
                << folder << " is core and may not include " << other;
        }
    }
    EXPECT_EQ(FindCycle(table), std::vector<std::string>{});
}

// The check itself, on a small tree with one fault of each kind.
TEST(IncludeDirection, TheCheckNamesEachFaultWithItsFileAndLine) {
    TempDir dir;
    const fs::path src = dir.path() / "src";
    testsupport::WriteFile(src / "core/base/log.h", "#pragma once\n");
    testsupport::WriteFile(src / "core/model/item.h",
                           "#pragma once\n#include \"core/base/log.h\"\n#include <vector>\n");
    testsupport::WriteFile(src / "core/base/bad.cpp",
                           "#include \"core/model/item.h\"\n\n#include <QString>\n");
    testsupport::WriteFile(src / "core/model/loose.cpp", "#include \"item.h\"\n");
    testsupport::WriteFile(src / "gui/app/main.cpp",
                           "#include \"core/model/item.h\"\n#include <QWidget>\n");
    testsupport::WriteFile(src / "core/stray/x.h", "#pragma once\n");
    const IncludeTable table = ParseIncludeTable(
        "# Layers\n\n| Folder | Holds | May include |\n|---|---|---|\n"
        "| `src/core/base` | logs | nothing |\n"
        "| `src/core/model` | items | `core/base` |\n"
        "| `src/gui/app` | the window | `core/*` |\n\nAfter the table.\n");
    EXPECT_EQ(table.at("gui/app"), (std::set<std::string>{"core/base", "core/model"}));

    const std::vector<std::string> expected = {
        "src/core/base/bad.cpp:1: src/core/base may not include core/model "
        "(\"core/model/item.h\")",
        "src/core/base/bad.cpp:3: Qt header <QString> in the core, which builds without Qt",
        "src/core/model/loose.cpp:1: \"item.h\" does not name a file under src/ by its path "
        "from src/",
        "src/core/stray/x.h:1: folder src/core/stray is not in the include table of "
        "docs/architecture.md",
    };
    EXPECT_EQ(CheckIncludes(src, table), expected);

    // Adding core/base → core/model closes a two-folder cycle. The search starts at core/base, the
    // first folder in map order, which fixes the expected order.
    IncludeTable cyclic = table;
    cyclic["core/base"].insert("core/model");
    EXPECT_EQ(FindCycle(cyclic),
              (std::vector<std::string>{"core/base", "core/model", "core/base"}));
}

}  // namespace
