#pragma once

#include "core/base/expected.h"

#include <filesystem>

// Writes the folder `folder` with everything in it as the zip archive `archive` (entries named
// from the folder's own name down, stored without compression: the recordings would not shrink).
// The archive is written under a hidden name beside `archive`, flushed, and named only when
// complete, never in place of an existing file (Exists).
Expected<void> ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
