/*
 * Checks the time zone table: the order and text of its names, how a name's "(GMT±hh:mm)" head
 * becomes offset text of the form "sign,hh,mm", and how offset text maps back to a row. The last
 * test takes every row's offset through CTarsenSetupData::SetGmtOffset and gmtOffset() and then
 * back to a row, so the table and the settings record must agree on that text.
 */
#include "core/settings/timezonetable.h"

#include "core/settings/tarsensetupdata.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeZoneTable, HasTheRowsInOrder) {
    const auto& names = TimeZoneTable::Names();
    EXPECT_EQ(names.front(), "(GMT-12:00) International Date Line West");
    EXPECT_EQ(names[60], "(GMT+09:00) Seoul");
    EXPECT_EQ(names[73], "(GMT+13:00) Nuku'alofa");
    EXPECT_EQ(names[74], names[85]);  // Buenos Aires twice
    // The trailing blank is part of the expected name, so a table that trimmed it would fail here.
    EXPECT_EQ(names[90], "(GMT-04:00) Asuncion ");
    EXPECT_EQ(names.back(), "(GMT+12:00) Petropavlovsk-Kamchatsky");
}

TEST(TimeZoneTable, NameToOffset) {
    EXPECT_EQ(TimeZoneTable::OffsetOfName("(GMT+05:45) Kathmandu"), "+,05,45");
    EXPECT_EQ(TimeZoneTable::OffsetOfName("(GMT-03:30) Newfoundland"), "-,03,30");
    // A bare "(GMT)" with no sign or digits reads as offset zero, "+,00,00".
    EXPECT_EQ(TimeZoneTable::OffsetOfName("(GMT) Monrovia, Reykjavik"), "+,00,00");
    // A name cut off before its closing parenthesis gives no offset.
    EXPECT_EQ(TimeZoneTable::OffsetOfName("(GMT"), std::nullopt);
    EXPECT_EQ(TimeZoneTable::OffsetOfName("(GMT+05:45"), std::nullopt);
}

TEST(TimeZoneTable, OffsetToFirstRowOfThatOffset) {
    EXPECT_EQ(TimeZoneTable::RowOfOffset("+,09,00"), 60u);
    EXPECT_EQ(TimeZoneTable::RowOfOffset("+,05,45"), 48u);
    EXPECT_EQ(TimeZoneTable::RowOfOffset("-,03,00"), 19u);
    EXPECT_EQ(TimeZoneTable::RowOfOffset("+,00,00"), 25u);
    // A zero offset finds the same row whichever sign it carries.
    EXPECT_EQ(TimeZoneTable::RowOfOffset("-,00,00"), 25u);
    EXPECT_EQ(TimeZoneTable::RowOfOffset("+,12,45"), std::nullopt);
    // Hours must have two digits; "+,9,00" is not taken as "+,09,00".
    EXPECT_EQ(TimeZoneTable::RowOfOffset("+,9,00"), std::nullopt);
}

// Every zone's offset is one the settings record stores as it is, and it maps back to the
// first row of that offset.
TEST(TimeZoneTable, EveryZoneRoundTripsThroughTheRecord) {
    const auto& names = TimeZoneTable::Names();
    for (std::size_t row = 0; row < names.size(); ++row) {
        SCOPED_TRACE(names[row]);
        const auto offset = TimeZoneTable::OffsetOfName(names[row]);
        ASSERT_TRUE(offset.has_value());
        CTarsenSetupData data;
        EXPECT_TRUE(data.SetGmtOffset(*offset));
        EXPECT_EQ(data.gmtOffset(), *offset);
        const auto back = TimeZoneTable::RowOfOffset(data.gmtOffset());
        ASSERT_TRUE(back.has_value());
        // The lookup may land on an earlier row with the same offset, never a later one.
        EXPECT_LE(*back, row);
        // The name up to and including its ')' is the "(GMT±hh:mm)" head, so rows that share an
        // offset but differ in place name still match.
        const std::string_view zone = names[row].substr(0, names[row].find(')') + 1);
        EXPECT_TRUE(names[*back].starts_with(zone)) << names[*back];
    }
}

}  // namespace
