#pragma once

#include <nlohmann/json.hpp>

#include <string>

// A JSON document of the tool: members in the order they were set.
using JsonDocument = nlohmann::ordered_json;

// The document as the tool prints it: two-space indentation, numbers in the shortest form that
// reads back to the same double, text kept as UTF-8 with U+FFFD for bytes that are not, and a
// line break at the end. Not-a-number and the infinities, which JSON cannot hold, become null.
std::string FormatJson(const JsonDocument& document);

// The document on one line with a line break at the end, as JSON Lines holds it; text and numbers
// as FormatJson writes them.
std::string FormatJsonLine(const JsonDocument& document);
