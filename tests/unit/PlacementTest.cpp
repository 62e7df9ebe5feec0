/*
 * Checks the arithmetic that places a small window: restoring a saved position or centring,
 * choosing the screen it lies on, and pushing it back inside a work area. Saved positions and
 * window sizes are in twips, while work areas and screen rectangles are in whole pixels, so
 * expected values depend on where the conversion happens and how it rounds. Tables of rows go
 * through free functions that share constants but no mutable state here, so rows can be added or
 * moved independently.
 */
#include "core/Placement.h"

#include <gtest/gtest.h>

namespace yurane {
namespace {

// 1024 x 768 pixels at 15 twips per pixel.
constexpr ScreenTwips screen{15360, 11520};
constexpr float formWidth = 570;
constexpr float formHeight = 495;
// Screen.Height / 2 - Height / 2 and Screen.Width / 2 - Width / 2.
constexpr float centredTop = 5512.5;
// Worked out: 11520 / 2 - 495 / 2 = 5760 - 247.5 = 5512.5, and 15360 / 2 - 570 / 2 = 7680 - 285 =
// 7395. The top keeps its half twip, so centring must not go through integers.
constexpr float centredLeft = 7395;

// An empty text centres even when the other one is a number. Otherwise both must convert, and the
// position is restored only if 0 <= left <= 15360 and 0 <= top <= 11520, edges included: a left of
// 15360 is restored, while 15375, one pixel further, centres. Surrounding blanks and an exponent
// are accepted, a thousands comma is not.
TEST(PlaceFromSaved, RestoresOnScreenAndCentresOtherwise) {
    const struct {
        const char* what;
        const char* top;
        const char* left;
        SavedPlace outcome;
        float expectedTop;
        float expectedLeft;
    } cases[] = {
        {"no texts", "", "", SavedPlace::Centre, centredTop, centredLeft},
        {"left missing", "3000", "", SavedPlace::Centre, centredTop, centredLeft},
        {"top missing", "", "3000", SavedPlace::Centre, centredTop, centredLeft},
        {"on the screen", "10485", "14790", SavedPlace::Restore, 10485, 14790},
        {"top-left corner", "0", "0", SavedPlace::Restore, 0, 0},
        {"fractional, as centring leaves it", "5512.5", "7395", SavedPlace::Restore, 5512.5, 7395},
        {"blanks, sign and exponent", " 3000 ", "+1E+03", SavedPlace::Restore, 3000, 1000},
        {"left on the right edge", "3000", "15360", SavedPlace::Restore, 3000, 15360},
        {"top on the bottom edge", "11520", "3000", SavedPlace::Restore, 11520, 3000},
        // The bounds are tested on the single-precision value.
        {"left rounding to the right edge", "3000", "15360.0001", SavedPlace::Restore, 3000, 15360},
        {"negative left", "3000", "-600", SavedPlace::Centre, centredTop, centredLeft},
        {"negative top", "-15", "3000", SavedPlace::Centre, centredTop, centredLeft},
        {"left on a second monitor", "3000", "15375", SavedPlace::Centre, centredTop, centredLeft},
        {"top below the screen", "11535", "3000", SavedPlace::Centre, centredTop, centredLeft},
        {"beyond the float range", "1e300", "-1e300", SavedPlace::Centre, centredTop, centredLeft},
        {"top not a number", "abc", "3000", SavedPlace::NotANumber, centredTop, centredLeft},
        {"left not a number", "3000", "1,000", SavedPlace::NotANumber, centredTop, centredLeft},
        // Both texts are converted before the bounds are tested.
        {"not a number beside a negative", "-600", "abc", SavedPlace::NotANumber, centredTop,
         centredLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Placement placed = placeFromSaved(
            QString::fromLatin1(c.top), QString::fromLatin1(c.left), screen, formWidth, formHeight);
        EXPECT_EQ(placed.outcome, c.outcome);
        // Exact comparison of floats works because the expected values, halves included, have
        // exact binary forms. Floats near 15360 are about 0.001 apart, so the text 15360.0001
        // becomes exactly 15360.
        EXPECT_EQ(placed.top, c.expectedTop);
        EXPECT_EQ(placed.left, c.expectedLeft);
    }
}

// Each axis has its own factor: 19200 / 10 = 1920 across, but 10800 / 12 = 900 down. Of the two
// ties, 127.5 goes up to 128 and 130.5 down to 130; rounding halves up would give 131.
TEST(WholeScreenWorkArea, DividesTheScreenByTheFactorsRoundingHalvesToEven) {
    const struct {
        ScreenTwips screen;
        TwipsPerPixel tpp;
        int32_t right;
        int32_t bottom;
    } cases[] = {
        {{15360, 11520}, {15, 15}, 1024, 768},
        {{19200, 10800}, {10, 12}, 1920, 900},
        {{1020, 1044}, {8, 8}, 128, 130}, // 127.5 and 130.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        const WorkArea area = wholeScreenWorkArea(c.screen, c.tpp);
        EXPECT_EQ(area.left, 0);
        EXPECT_EQ(area.top, 0);
        EXPECT_EQ(area.right, c.right);
        EXPECT_EQ(area.bottom, c.bottom);
    }
}

// A 1024 x 768 primary screen with a 1280 x 1024 one to its right and a 800 x 600 one to its left,
// both higher up; the window is 38 x 39.
TEST(ScreenOfWindow, TheScreenHoldingMostOfTheWindowElseTheNearest) {
    // The expected numbers are indexes into this list, so its order matters: 0 is the primary, 1
    // the right one, 2 the left one. It also settles ties.
    const QList<QRect> screens = {
        {0, 0, 1024, 768}, {1024, -256, 1280, 1024}, {-800, -600, 800, 600}};
    const struct {
        const char* what;
        // The window's top-left corner in pixels. At x = 1010 its 38 columns split into 14 on the
        // primary and 24 on the right screen; at 1005 they split into 19 and 19. Without overlap
        // distance decides: from (1100, 800) both screens end about 33 pixels above, but the
        // primary is also some 77 to the left.
        QPoint at;
        qsizetype screen;
    } cases[] = {
        {"inside the primary", {300, 200}, 0},
        {"inside the right one", {1500, -100}, 1},
        {"more on the right one", {1010, 300}, 1},
        {"more on the primary", {1000, 300}, 0},
        {"halves alike: the first", {1005, 300}, 0},
        {"beyond the right one's right edge", {2400, 0}, 1},
        {"below the primary", {300, 900}, 0},
        {"below the right one, nearer to it", {1100, 800}, 1},
        {"in the gap above the primary, nearer the left one", {20, -300}, 2},
        {"in the gap above the primary, nearer the right one", {990, -300}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screenOfWindow(QRect(c.at, QSize(38, 39)), screens), c.screen);
    }
    // Without screens there is no index to give, so a caller has to check for -1 before indexing.
    EXPECT_EQ(screenOfWindow({0, 0, 38, 39}, {}), -1);
}
// The icon window at 15 twips per pixel on a 1024 x 768 screen with the task bar below.
constexpr TwipsPerPixel tpp15{15, 15};
// In pixels. The furthest place inside it for the icon window is 1024 * 15 - 570 = 14790 twips
// across and 738 * 15 - 585 = 10485 down.
constexpr WorkArea taskBarBelow{0, 0, 1024, 738};
constexpr WorkArea panelsLeftAndTop{40, 30, 1024, 768};
constexpr float iconWidth = 570;
constexpr float iconHeight = 585;

// Each axis is tested in whole pixels but snapped in twips, so a position that needs no move keeps
// its odd twips. A left of 14789 is pixel 985, and 985 + 38 = 1023 stays short of 1024. A left of
// 14799 is pixel 986, reaches 1024 and snaps to 14790.
TEST(ClampToWorkArea, SnapsEachAxisBackInside) {
    const struct {
        const char* what;
        int32_t left;
        int32_t top;
        float width;
        float height;
        WorkArea area;
        TwipsPerPixel tpp;
        // Pixels by which the edges attract early. With 2, a left of 15 twips (pixel 1) snaps to
        // 0, and a top of 10455 (pixel 697) snaps because 697 + 39 = 736 meets 738 - 2.
        int32_t grab;
        ClampedPosition expected;
    } cases[] = {
        {"bottom-right corner",
         15000,
         11000,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {14790, 10485}},
        {"click without moving",
         3000,
         3000,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {3000, 3000}},
        {"above and left of the screen",
         -600,
         -300,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {0, 0}},
        {"over the task bar",
         3000,
         10500,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {3000, 10485}},
        {"on the panels' edges",
         600,
         450,
         iconWidth,
         iconHeight,
         panelsLeftAndTop,
         tpp15,
         0,
         {600, 450}},
        {"a pixel over the panels",
         585,
         435,
         iconWidth,
         iconHeight,
         panelsLeftAndTop,
         tpp15,
         0,
         {600, 450}},
        {"at the screen's origin with panels",
         0,
         0,
         iconWidth,
         iconHeight,
         panelsLeftAndTop,
         tpp15,
         0,
         {600, 450}},
        // The right and bottom tests are not strict: reaching the edge's pixel snaps.
        {"into the last pixel",
         14799,
         10490,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {14790, 10485}},
        {"a pixel short of the edges",
         14789,
         10484,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {14789, 10484}},
        // Twips become pixels by truncation toward zero.
        {"less than a pixel beyond the origin",
         -14,
         -14,
         iconWidth,
         iconHeight,
         taskBarBelow,
         tpp15,
         0,
         {-14, -14}},
        {"grab margins", 15, 10455, iconWidth, iconHeight, taskBarBelow, tpp15, 2, {0, 10485}},
        {"beyond 16-bit twips",
         60000,
         45000,
         iconWidth,
         iconHeight,
         {0, 0, 5120, 2880},
         tpp15,
         0,
         {60000, 42615}},
        {"120 dpi", 19000, 10300, 456, 468, {0, 0, 1600, 860}, {12, 12}, 0, {18744, 9852}},
        {"144 dpi", 19500, -100, 380, 390, {0, 0, 1920, 1040}, {10, 10}, 0, {18820, 0}},
        // The division uses the rounded factor (9), the snapped edge the exact one.
        {"168 dpi",
         9000,
         50,
         300,
         300,
         {0, 0, 1000, 700},
         {1440.0f / 168, 1440.0f / 168},
         0,
         {8271, 50}},
        // A factor of 12.5 divides by 12, and 12.5 twips round to 12.
        {"factor with a half", 36, 0, 300, 300, {3, 1, 1000, 1000}, {12.5, 12.5}, 0, {36, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClampedPosition moved =
            clampToWorkArea(c.left, c.top, c.width, c.height, c.area, c.tpp, c.grab, c.grab);
        EXPECT_EQ(moved.left, c.expected.left);
        EXPECT_EQ(moved.top, c.expected.top);
    }
}

TEST(ClampToWorkArea, SurvivesFactorsThatRoundToZero) {
    // 0.25 rounds to 0, which cannot serve as a divisor the way the rounded factors above do. The
    // position has to come back unchanged.
    const ClampedPosition moved =
        clampToWorkArea(100, 100, 10, 10, {0, 0, 1000, 1000}, {0.25f, 0.25f});
    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(moved.top, 100);
}

} // namespace
} // namespace yurane
