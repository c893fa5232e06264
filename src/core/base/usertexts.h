#pragma once

#include "core/base/textid.h"

#include <span>
#include <string>

// The viewer's user texts: the string table in English and Korean, every text under its TextId
// (textid.h). Nothing else holds a text for the user in both languages.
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

}  // namespace usertexts
