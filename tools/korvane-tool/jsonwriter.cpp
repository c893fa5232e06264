/*
 * Builds JSON text by appending to out_ as calls arrive. Begin and End pairs push and pop levels
 * on a stack. Key writes a member name and sets afterKey_, so the value that follows goes right
 * after it. Every value passes through BeforeValue, which adds the comma and, in non-compact
 * levels, the line break and indentation. Callers must balance each Begin with an End and follow
 * each Key with exactly one value; closing the outermost object or array adds a final line break.
 */
#include "jsonwriter.h"

#include "core/base/utf8text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::BeginObject(bool compact) {
    Open('{', compact);
}
void JsonWriter::EndObject() {
    Close('}');
}
void JsonWriter::BeginArray(bool compact) {
    Open('[', compact);
}
void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    out_ += Escape(key);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    out_ += Escape(value);
}

void JsonWriter::Number(double value) {
    BeforeValue();
    out_ += FormatNumber(value);
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}

// A value right after its key takes no separator, since Key already wrote ": "; a value at top
// level takes none either.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    // Example: a non-compact array holding 1 and 2 comes out as "[\n  1,\n  2\n]\n"; as a compact
    // array it is "[1, 2]".
    if (!level.empty) {
        out_ += level.compact ? ", " : ",";
    }
    level.empty = false;
    if (!level.compact) {
        NewLine();
    }
}

void JsonWriter::Open(char bracket, bool compact) {
    BeforeValue();
    out_ += bracket;
    // A level inside a compact level is compact too, so nested content stays on its parent's line.
    levels_.push_back({compact || (!levels_.empty() && levels_.back().compact)});
}

void JsonWriter::Close(char bracket) {
    // Copied before popping, so that NewLine indents the closing bracket to the parent's depth.
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.empty && !level.compact) {
        NewLine();
    }
    out_ += bracket;
    if (levels_.empty()) {
        out_ += '\n';
    }
}

void JsonWriter::NewLine() {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
}

std::string JsonWriter::FormatNumber(double value) {
    // NaN and the infinities have no JSON form and are written as null.
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[32];
    // to_chars without a format gives the shortest text that reads back to the same double; 32
    // bytes hold any such text.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string JsonWriter::Escape(std::string_view text) {
    std::string escaped = "\"";
    while (!text.empty()) {
        const char c = text.front();
        char32_t code = 0;
        // Decode gives the byte length of one UTF-8 sequence, or 0 for an invalid one. Such a byte
        // becomes an escaped U+FFFD, and skipping one byte lets decoding resume at the next.
        const std::size_t length = utf8text::Decode(text, code);
        if (length == 0) {
            escaped += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        // Only the first byte is tested; multi-byte sequences start at 0x80 or above, so they fall
        // to the default case and are copied whole.
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\f':
                escaped += "\\f";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    escaped += escape;
                } else {
                    escaped.append(text.substr(0, length));
                }
        }
        text.remove_prefix(length);
    }
    return escaped + "\"";
}
