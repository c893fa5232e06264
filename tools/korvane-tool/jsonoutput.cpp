/*
 * Both formatters dump with error_handler_t::replace, so invalid UTF-8 becomes U+FFFD instead of
 * throwing; they differ only in indentation.
 */
#include "jsonoutput.h"

std::string FormatJson(const JsonDocument& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string FormatJsonLine(const JsonDocument& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
