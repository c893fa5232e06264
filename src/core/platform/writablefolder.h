#pragma once

#include "core/base/expected.h"

#include <filesystem>

// Makes `folder` ready for new files: creates it, with the folders missing above it, then checks
// that files can be made in it. Fails with an Error whose code says why, for the viewer to word:
// - NotFound: it is missing and cannot be created (the detail says why);
// - NotRegularFile: something that is not a folder is there, or in the way above it;
// - WriteFailed: it is there but cannot be written (no rights, or a read-only medium);
// - NoSpace: the medium it is on is full.
// Any thread.
Expected<void> PrepareWritableFolder(const std::filesystem::path& folder);
