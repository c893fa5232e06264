#pragma once

#include "core/base/textid.h"

#include <span>
#include <string>
#include <string_view>

// The viewer's user texts: the string table by TextId, in English and Korean.
namespace usertexts {

enum class Language { English, Korean };

// The language of the user texts. Defaults to LanguageFromEnvironment().
Language CurrentLanguage();
void SetLanguage(Language language);

// KORVANE_LANG ("ko" or "en") when set, else the system locale (LC_ALL, LC_MESSAGES, LANG):
// Korean for a locale starting with "ko", English otherwise.
Language LanguageFromEnvironment();

// The text of `id` in the current language (UTF-8). A text without an English entry falls back
// to its Korean text.
std::string Text(TextId id);
std::string Text(TextId id, Language language);

// One row of the string table.
struct TextEntry {
    TextId id;
    const char* english;  // empty: the text exists only in Korean
    const char* korean;
};

// Every row of the string table, by number.
std::span<const TextEntry> TextTable();

// A fixed pair of texts that is not in the string table (dialog control texts).
inline std::string Pick(std::string_view english, std::string_view korean) {
    return std::string(CurrentLanguage() == Language::Korean ? korean : english);
}

}  // namespace usertexts
