// The command history and its recall positions.
#include <gtest/gtest.h>

#include <string>

#include "console/History.h"

namespace {

std::string Text(const std::string* entry) { return entry ? *entry : "<none>"; }

console::History Filled(std::initializer_list<const char*> lines) {
    console::History h;
    for (const char* line : lines) h.Add(line);
    return h;
}

TEST(History, UpGoesBackFromTheLineJustEnteredDownComesForwardAndClearsPastTheNewest) {
    console::History h = Filled({"a", "b", "c"});
    EXPECT_EQ(Text(h.Up()), "c");
    EXPECT_EQ(Text(h.Up()), "b");
    EXPECT_EQ(Text(h.Down()), "c");
    EXPECT_EQ(Text(h.Down()), "");  // past the newest: the line is cleared
    EXPECT_EQ(Text(h.Down()), "");
    EXPECT_EQ(Text(h.Up()), "c");   // and UP brings the newest back
    EXPECT_EQ(Text(h.Up()), "b");
    EXPECT_EQ(Text(h.Up()), "a");
    EXPECT_EQ(Text(h.Up()), "a");   // the oldest stays
}

TEST(History, FirstUpAfterTheVeryFirstLineShowsIt) {
    console::History h = Filled({"only"});
    EXPECT_EQ(Text(h.Up()), "only");
    EXPECT_EQ(Text(h.Up()), "only");
}

TEST(History, EmptyHistoryFindsNothing) {
    console::History h;
    for (auto recall : {&console::History::Up, &console::History::Oldest, &console::History::Newest, &console::History::Current, &console::History::LastAdded})
        EXPECT_EQ((h.*recall)(), nullptr);
    EXPECT_EQ(Text(h.Down()), "");
    EXPECT_EQ(h.Search(""), nullptr);
}

TEST(History, AddingResetsTheRecallPositions) {
    console::History h = Filled({"a", "b", "c"});
    h.Up();
    h.Up();
    h.Up();  // at a
    h.Add("d");
    EXPECT_EQ(h.current(), 3u);
    EXPECT_EQ(h.lastAdded(), 3u);
    EXPECT_EQ(h.lastShown(), 0u);
    EXPECT_EQ(Text(h.Up()), "d");
}

TEST(History, PageKeysCtrlRAndF3) {
    console::History h = Filled({"a", "b", "c"});
    EXPECT_EQ(Text(h.Oldest()), "a");
    EXPECT_EQ(Text(h.Current()), "a");
    EXPECT_EQ(Text(h.LastAdded()), "c");
    EXPECT_EQ(Text(h.Newest()), "c");
    EXPECT_EQ(Text(h.Current()), "c");
}

TEST(History, KeepsTheLast32AndIgnoresEmptyLines) {
    console::History h;
    h.Add("");
    EXPECT_EQ(h.Count(), 0u);
    for (int i = 0; i < 33; ++i) h.Add("line " + std::to_string(i));
    ASSERT_EQ(h.Count(), 32u);
    EXPECT_EQ(Text(h.Get(0)), "line 1");
    EXPECT_EQ(Text(h.Get(31)), "line 32");
    EXPECT_EQ(h.Get(32), nullptr);
    h.Add("line 32");  // repeated lines are added again
    EXPECT_EQ(Text(h.Get(30)), "line 32");
    EXPECT_EQ(Text(h.Get(31)), "line 32");
}

TEST(History, DownClearsPastTheNewestAlsoWhenFull) {
    console::History h;
    for (int i = 0; i < 32; ++i) h.Add(std::to_string(i));
    EXPECT_EQ(Text(h.Up()), "31");
    EXPECT_EQ(Text(h.Down()), "");
    EXPECT_EQ(Text(h.Up()), "31");
}

TEST(History, SearchMovesOnAndWrapsOnceWhenItStartedAboveZero) {
    console::History h = Filled({"d 0", "set hdp 1", "d 100", "set vdp 2", "db"});
    EXPECT_EQ(Text(h.Search("d ")), "d 0");
    EXPECT_EQ(Text(h.Search("d ")), "d 100");
    EXPECT_EQ(Text(h.Search("d ")), "d 0");  // past the end: wraps to the oldest
    EXPECT_EQ(Text(h.Search("set")), "set hdp 1");
    EXPECT_EQ(Text(h.Search("set")), "set vdp 2");
    EXPECT_EQ(Text(h.Search("set")), "set hdp 1");
    EXPECT_EQ(h.Search("xyz"), nullptr);
    EXPECT_EQ(Text(h.Search("")), "d 100");  // an empty text matches the next entry
    EXPECT_EQ(Text(h.Search("D")), "<none>");  // with case
}

TEST(History, ClearEmptiesIt) {
    console::History h = Filled({"a", "b"});
    h.Clear();
    EXPECT_EQ(h.Count(), 0u);
    EXPECT_EQ(h.Up(), nullptr);
    h.Add("c");
    EXPECT_EQ(Text(h.Up()), "c");
}

}  // namespace
