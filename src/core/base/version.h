#pragma once

// The version of this build. It is declared once, in the project's CMake declaration, and every
// program reports this text (--version) so that a build and its package name the same release.
const char* ProgramVersion();
