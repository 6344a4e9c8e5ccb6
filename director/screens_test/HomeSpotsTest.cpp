/*
 * Tests where an idol may stand on a course at home and how those places are saved. The first half
 * covers pure functions that move a distance clear of ends and stations, and that read and write
 * the table as text. The second half goes through the director's book, which loads the table from
 * the preferences on demand. Those tests therefore reset its loaded flag whenever they change the
 * saved text or want it read again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/PlayerPrefs.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeSpots.h"
#include "director/screens_test/HomeDirector.h"

namespace vestrel {
namespace {

// The clearance is 3.2 m from both ends and on either side of a station, and a second station of 0
// counts as none. A station at 67 blocks 63.8 to 70.2, so 65 goes back to 63.8, while 67 itself is
// a tie and goes on to 70.2. An edge too near an end is not used: with a station at 4 the near
// edge would be 0.8, so 7.2 is taken.
TEST(HomeSpots, ClearingKeepsOffEndsAndStations) {
    struct Case {
        const char* what;
        float length, parkour, second, asked, want;
    } cases[] = {
        {"before a station", 174, 67, 0, 65, 63.8f},
        {"after a station", 174, 67, 0, 69, 70.2f},
        {"near the start", 174, 67, 0, 1, 3.2f},
        {"near the end", 174, 67, 0, 173, 170.8f},
        {"free ground", 174, 67, 120, 90, 90},
        {"on a station steps past it", 174, 67, 0, 67, 70.2f},
        {"station near the start", 174, 4, 0, 3.5f, 7.2f},
        {"station near the end", 174, 171, 0, 170, 167.8f},
        {"negative asks stand at the start", 174, 0, 0, -20, 3.2f},
        // Two stations 4 m apart: the gap between their zones is closed, so
        // the idol goes to the nearer outer edge, never between them.
        {"close stations, nearer before", 174, 60, 64, 61, 56.8f},
        {"close stations, nearer after", 174, 60, 64, 63.5f, 67.2f},
        {"a course too short to clear", 5, 0, 0, 4, 2.5f},
        {"no room beside the stations", 10, 4, 6, 5, 5},
        {"exactly the two clearances", 6.4f, 0, 0, 1, 3.2f},
    };
    // Where no clear place is left the middle of the course is used: a length of 5 gives 2.5, and
    // stations at 4 and 6 on a length of 10 give 5.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClearHomeSpotDistance(c.length, c.parkour, c.second, c.asked), c.want) << c.what;
}

TEST(HomeSpots, ClearingSurvivesNonNumbers) {
    // A value that is not a number compares false with everything and could slip through plain
    // range checks. It must end at the start clearance, and infinity at the far one, 174 - 3.2 =
    // 170.8.
    EXPECT_FLOAT_EQ(ClearHomeSpotDistance(174, 67, 0, std::numeric_limits<float>::quiet_NaN()), 3.2f);
    EXPECT_FLOAT_EQ(ClearHomeSpotDistance(174, 67, 0, std::numeric_limits<float>::infinity()), 170.8f);
}

TEST(HomeSpots, SavedTextReadsEntryByEntry) {
    struct Case {
        const char* saved;
        HomeSpotTable want;
    } cases[] = {
        {"", {}},
        {"mina=02-03@42.5;harin=01-02@0.1", {{"harin", {"01-02", 0.1f}}, {"mina", {"02-03", 42.5f}}}},
        {"mina=a@1;mina=b@2", {{"mina", {"b", 2}}}},                    // the later piece wins
        {"=a@1;mina@a=1;mina=@1;mina=a@;mina", {}},                       // empty or missing fields
        {"mina=a@ +7.5e1 ;j=b@-2", {{"j", {"b", -2}}, {"mina", {"a", 75}}}},  // blanks, sign, exponent
        {"mina=a@nan;j=b@inf;snow=c@-infinity;rose=d@1,5;velvet=e@0x10", {}},  // not finite or not plain
        // The first '=' and the last '@' split the fields, so course ids may hold both.
        {"a=c@x@3;j=x=y@4;k=@@5;m==@6", {{"a", {"c@x", 3}}, {"j", {"x=y", 4}}, {"k", {"@", 5}}, {"m", {"=", 6}}}},
        {"mina=a@b@", {}},  // the last '@' starts the distance, even when empty
        {"mina=a@2;;bad;j=b@3", {{"j", {"b", 3}}, {"mina", {"a", 2}}}},
    };
    // A bad piece is dropped by itself and its good neighbours are kept, so one damaged entry does
    // not cost the others their places.
    for (const Case& c : cases) EXPECT_EQ(ParseHomeSpots(c.saved), c.want) << '"' << c.saved << '"';
}

TEST(HomeSpots, DistancesRoundTripExactly) {
    HomeSpotTable table;
    // These values strain the text form: fractions without an exact binary value, a very small
    // number, a negative zero, and 16777217, which a float can't hold and rounds to 16777216.
    const float values[] = {0.1f, 42.5f, 1.0f / 3.0f, 170.8f, 63.8f, 1e-7f, 9999.999f, -0.0f, 16777217.0f};
    int n = 0;
    for (float v : values) table["r" + std::to_string(n++)] = {"02-03", v};
    std::string saved = FormatHomeSpots(table);
    EXPECT_NE(saved.find("r1=02-03@42.5"), std::string::npos) << saved;
    // The semicolon right after 0.1 proves that the short form is written, without the extra
    // digits of the float's exact value.
    EXPECT_NE(saved.find("r0=02-03@0.1;"), std::string::npos) << saved;
    HomeSpotTable back = ParseHomeSpots(saved);
    // The size is checked first because the index operator used below would add a missing runner
    // with a default spot.
    ASSERT_EQ(back.size(), table.size()) << saved;
    for (const auto& [runner, spot] : table) {
        // Negative zero equals zero in a comparison, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(back[runner].Distance), std::signbit(spot.Distance)) << runner;
        EXPECT_EQ(back[runner], spot) << runner << " in " << saved;
    }
}

TEST(HomeSpots, CourseIdsWithSeparatorsRoundTrip) {
    // The runner ends at the first '=' and the distance starts after the last '@'. So a course id
    // may hold both signs, and a runner id may hold '@'.
    HomeSpotTable table{{"a", {"c@x", 3}}, {"b", {"=", 1.5f}}, {"c", {"x=y@z@", 0.1f}}, {"d@e", {"02-03", 2}}};
    std::string saved = FormatHomeSpots(table);
    EXPECT_EQ(ParseHomeSpots(saved), table) << saved;
}

TEST(HomeSpots, EntriesThatCannotReadBackAreNotWritten) {
    // A semicolon in either id would split the entry, and a '=' in the runner id would end it too
    // early. An infinite distance is refused by the reader, so it is not written either.
    HomeSpotTable table{{"mina", {"02-03", 4}},
                        {"j;x", {"02-03", 5}},
                        {"j=x", {"02-03", 5}},
                        {"snow", {"a;b", 6}},
                        {"velvet", {"02-03", std::numeric_limits<float>::infinity()}}};
    EXPECT_EQ(FormatHomeSpots(table), "mina=02-03@4");
}

using HomeSpotsDirector = test::HomeDirector;

TEST_F(HomeSpotsDirector, PlacingSavesAndTheScenicStartRemovesTheEntry) {
    PlayerPrefs::DeleteKey(HomeSpotKey);
    // Both the table in memory and its loaded flag are reset, or the book would go on using what
    // it had read before.
    d->homeSpotBook.state.homeSpots.clear();
    d->homeSpotBook.state.homeSpotsLoaded = false;
    const GwangalliCourse& scenic = GwangalliCourse::Scenic();
    const std::string& id = RunnerCatalog::All()[1].Id();

    d->homeSpotBook.PlaceHomeSpot(1, scenic, 1);
    FixedCourseDemo::HomeSpot cleared{scenic.Id(), HomeSpotBook::ClearHomeSpot(scenic, 1)};
    EXPECT_GE(cleared.Distance, HomeSpotClearance);
    EXPECT_EQ(ParseHomeSpots(PlayerPrefs::GetString(HomeSpotKey)), (HomeSpotTable{{id, cleared}}));
    // Makes the next lookup read the preferences again, so the result shows what was saved and not
    // what was in memory.
    d->homeSpotBook.state.homeSpotsLoaded = false;
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(1), cleared);

    // Distance 0 on the scenic course is the default spot, which needs no entry. It was the last
    // one, so the whole key is removed.
    d->homeSpotBook.PlaceHomeSpot(1, scenic, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(HomeSpotKey));
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(1), HomeSpotBook::DefaultHomeSpot());
}

TEST_F(HomeSpotsDirector, LookupFallsBackWithoutForgetting) {
    const std::string& id = RunnerCatalog::All()[0].Id();
    PlayerPrefs::SetString(HomeSpotKey, id + "=no-such-course@20");
    d->homeSpotBook.state.homeSpots.clear();
    d->homeSpotBook.state.homeSpotsLoaded = false;
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(0), HomeSpotBook::DefaultHomeSpot());
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(-1), HomeSpotBook::DefaultHomeSpot());
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(RunnerCatalog::Count()), HomeSpotBook::DefaultHomeSpot());
    EXPECT_EQ(d->homeSpotBook.state.homeSpots.count(id), 1u) << "an unknown course stays saved";

    const GwangalliCourse* course = nullptr;
    float distance = -1;
    // For an unknown course the scenic one stands in, and the saved distance of 20 is kept but
    // cleared against that course's own stations.
    d->homeSpotBook.ResolveHomeSpot(d->homeSpotBook.state.homeSpots[id], course, distance);
    EXPECT_EQ(course, &GwangalliCourse::Scenic());
    EXPECT_FLOAT_EQ(distance, HomeSpotBook::ClearHomeSpot(GwangalliCourse::Scenic(), 20));
    d->homeSpotBook.ResolveHomeSpot(HomeSpotBook::DefaultHomeSpot(), course, distance);
    EXPECT_EQ(distance, 0) << "the default spot is the course start itself";
}

TEST_F(HomeSpotsDirector, PendingPicksCountOnlyWhileThePickerIsOpen) {
    ASSERT_FALSE(d->courses.empty());
    const GwangalliCourse& other = d->courses.back();
    EXPECT_EQ(d->homeSpotBook.FindCourse(other.Id()), &other);
    EXPECT_EQ(d->homeSpotBook.FindCourse("missing"), nullptr);
    d->spotPicker.state.spotPicks[2] = {other.Id(), 30};
    // The pick is already there, but with the picker closed the lookup ignores it. Opening the
    // picker makes the same pick count without saving anything.
    EXPECT_NE(d->homeSpotBook.HomeSpotOf(2), d->spotPicker.state.spotPicks[2]);
    d->overlays.spotPickerOpen = true;
    EXPECT_EQ(d->homeSpotBook.HomeSpotOf(2), d->spotPicker.state.spotPicks[2]);
    d->overlays.spotPickerOpen = false;
}

}  // namespace
}  // namespace vestrel
