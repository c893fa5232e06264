/*
 * Checks the user text table: lookups by id in English and Korean, a distinct number and a
 * non-empty text in both languages for every enumerator of textid.h, and how the language is
 * chosen from the environment.
 */
#include "core/base/usertexts.h"

#include "testsupport/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

using usertexts::Language;

TEST(UserTexts, LooksUpBothLanguages) {
    struct Case {
        TextId id;
        const char* english;
        const char* korean;
    } cases[] = {
        {TextId::IndexColumn, "Index", "번호"},
        {TextId::TypeColumn, "Type", "유형"},
        {TextId::ImageSavedOpenFolder,
         "Now, captured image is saved. Do you want to show the saved folder?",
         "캡쳐 화면이 저장 되었습니다.\n저장된 폴더를 여시겠습니까?"},
        {TextId::NotMp4File, "Not mp4 type file.", "mp4 형식의 데이터만 읽을 수 있습니다."},
        {TextId::ParkingMotion, "주차 모션", "주차 모션"},  // Korean only: English falls back to it
        {TextId::ParkingMode, "Parking Mode", "주차 모드"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usertexts::Text(c.id, Language::English), c.english) << c.english;
        EXPECT_EQ(usertexts::Text(c.id, Language::Korean), c.korean) << c.english;
    }
}

// Every name of textid.h has its row, with a text in both languages, and every row its name.
TEST(UserTexts, EveryNamedTextHasBothLanguages) {
    const std::string header = testsupport::ReadFile(std::filesystem::path(KORVANE_SOURCE_DIR) /
                                                     "src" / "core" / "base" / "textid.h");
    // Matches each enumerator written on its own line as name = number with a trailing comma. The
    // test then follows the header itself and needs no hand-kept list.
    const std::regex enumerator(R"(\n\s+(\w+) = (\d+),)");
    std::set<std::int32_t> numbers;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), enumerator);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const auto id = static_cast<TextId>(std::stoi((*it)[2]));
        // insert returns false for a number already seen, which catches two names sharing one id.
        EXPECT_TRUE(numbers.insert(static_cast<std::int32_t>(id)).second)
            << name << ": a number of another name";
        EXPECT_FALSE(usertexts::Text(id, Language::English).empty()) << name;
        EXPECT_FALSE(usertexts::Text(id, Language::Korean).empty()) << name;
    }
    // With every number distinct, a count equal to the table size means that no table row lacks a
    // name in the header.
    EXPECT_EQ(numbers.size(), usertexts::TextTable().size());
}

TEST(UserTexts, LanguageFollowsOverrideThenLocale) {
    struct Case {
        const char* override;
        const char* lang;
        Language expected;
    } cases[] = {
        {nullptr, "ko_KR.UTF-8", Language::Korean}, {nullptr, "en_US.UTF-8", Language::English},
        {nullptr, "C", Language::English},          {"ko", "en_US.UTF-8", Language::Korean},
        {"en", "ko_KR.UTF-8", Language::English},
    };
    for (const auto& c : cases) {
        // LC_ALL and LC_MESSAGES are cleared so that only the override variable and LANG decide. A
        // LANG of C falls back to English.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        c.override ? setenv("KORVANE_LANG", c.override, 1) : unsetenv("KORVANE_LANG");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(usertexts::LanguageFromEnvironment(), c.expected) << c.lang;
    }
    // The override is removed so that later tests see the environment without it.
    unsetenv("KORVANE_LANG");
}

}  // namespace
