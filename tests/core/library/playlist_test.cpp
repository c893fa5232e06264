/*
 * Checks how Playlist filters recordings by list type, moves its current index and swaps
 * recordings, using lists built by MakeRecordings. Neighbour lookups report through an
 * out-parameter and a bool and must leave the current index where it was. SetRecordings resets the
 * index to 0 but keeps the chosen list type. Replace must build a new shared list, so lists
 * already handed out by recordings() stay as they were.
 */
#include "core/library/playlist.h"

#include <gtest/gtest.h>

namespace {

// Builds one recording per entry in `types`, all with the same creation time, path and name, so
// only the type differs; the int cast lets the tables name types by number.
RecordingList MakeRecordings(const std::vector<int>& types, const std::string& path = "/none") {
    RecordingList list;
    for (int type : types) {
        list.push_back(std::make_unique<CRecordingInfo>(
            DateTime{2012, 1, 1, 0, 0, 0}, static_cast<RecordingType>(type), path, "x.mp4"));
    }
    return list;
}

}  // namespace

TEST(Playlist, PreviousAndNextFollowTheListFilter) {
    const struct {
        const char* what;
        std::int32_t listType;
        std::vector<int> types;  // 1 Event, 2 Always, 3 Parking, 4 ParkingMotion
        std::uint32_t current;
        bool hasNext;
        std::uint32_t next;
        bool hasPrevious;
        std::uint32_t previous;
    } cases[] = {
        {"all, middle", 0, {1, 2, 3}, 1, true, 2, true, 0},
        {"all, ends", 0, {1, 2, 3}, 2, false, 0, true, 1},
        {"all, start", 0, {1, 2, 3}, 0, true, 1, false, 0},
        {"wrap-around lands on 0: no next", 1, {1, 2, 1, 2}, 2, false, 0, true, 0},
        {"neighbours within the filter", 1, {1, 2, 1, 2}, 1, true, 2, true, 0},
        {"only match is current", 1, {2, 1, 2}, 1, false, 0, false, 1},
        {"parking admits motion", 3, {1, 4, 2}, 0, true, 1, true, 1},
        {"previous searches forward", 1, {2, 2, 1, 2}, 0, true, 2, true, 2},
        {"wrap-around to a later start", 2, {1, 2, 1, 2}, 3, true, 1, true, 1},
        {"no match at all", 1, {2, 2, 3}, 2, false, 0, true, 1},
        {"no match, at the start", 1, {2, 2, 3}, 0, false, 0, false, 0},
        {"empty list", 0, {}, 0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        Playlist playlist;
        playlist.SetRecordings(MakeRecordings(c.types));
        ASSERT_TRUE(playlist.SetListType(c.listType));
        // SetCurrentIndex refuses every index on an empty playlist (see the next test), so the
        // empty case skips it and relies on the index starting at 0.
        ASSERT_TRUE(c.types.empty() || playlist.SetCurrentIndex(c.current)) << c.what;
        // No case expects 99, so each lookup must overwrite the out-parameter even when it returns
        // false.
        std::uint32_t index = 99;
        EXPECT_EQ(playlist.GetNextIndex(index), c.hasNext) << c.what;
        EXPECT_EQ(index, c.next) << c.what;
        index = 99;
        EXPECT_EQ(playlist.GetPreviousIndex(index), c.hasPrevious) << c.what;
        EXPECT_EQ(index, c.previous) << c.what;
        EXPECT_EQ(playlist.currentIndex(), c.current) << "neighbours never move the index";
    }
}

TEST(Playlist, CurrentIndexAndReplacement) {
    Playlist playlist;
    EXPECT_EQ(playlist.Current(), nullptr);
    EXPECT_FALSE(playlist.SetCurrentIndex(0));

    playlist.SetRecordings(MakeRecordings({1, 1, 2, 2, 3}));
    EXPECT_TRUE(playlist.SetCurrentIndex(4));
    // Valid indices run from 0 to Count() - 1: with five recordings 4 is accepted and 5 refused,
    // and the refused call leaves the index at 4.
    EXPECT_FALSE(playlist.SetCurrentIndex(5));
    EXPECT_EQ(playlist.currentIndex(), 4u);
    EXPECT_EQ(playlist.Current()->type, RecordingType::Parking);
    // List types 0 to 3 are accepted; 4 and -1 are refused.
    EXPECT_FALSE(playlist.SetListType(4));
    EXPECT_FALSE(playlist.SetListType(-1));
    ASSERT_TRUE(playlist.SetListType(2));

    // A new load starts at the first recording and keeps the filter.
    playlist.SetRecordings(MakeRecordings({2, 1}));
    EXPECT_EQ(playlist.currentIndex(), 0u);
    EXPECT_EQ(playlist.listType(), 2);
    EXPECT_EQ(playlist.Count(), 2u);
}

TEST(Playlist, AReplacedRecordingLeavesTheListsHandedOutAsTheyWere) {
    Playlist playlist;
    playlist.SetRecordings(MakeRecordings({1, 2}));
    // Holding the shared list keeps the earlier vector alive across Replace so that its entries
    // can be compared afterwards.
    const std::shared_ptr<const Recordings> before = playlist.recordings();
    const RecordingPtr old = playlist.At(1);

    auto read = std::make_shared<CRecordingInfo>(*old);
    read->metadataLoaded = true;
    read->durationSeconds = 60;
    playlist.Replace(1, read);
    playlist.Replace(7, read);  // out of range: nothing

    EXPECT_EQ(playlist.At(1), read);
    EXPECT_EQ((*before)[1], old) << "a reader of the earlier list never sees it change";
    EXPECT_FALSE((*before)[1]->metadataLoaded);
    EXPECT_EQ(playlist.At(0), (*before)[0]);
    // At answers nullptr past the end instead of failing.
    EXPECT_EQ(playlist.At(2), nullptr);
}
