#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

namespace yurane {

// Screen.Width and Screen.Height: the primary screen in twips.
struct ScreenTwips {
    float width;
    float height;
};

enum class SavedPlace { Restore, Centre, NotANumber };

struct Placement {
    SavedPlace outcome;
    float top;
    float left;
};

// Where a form of the given outer size (twips) opens: at its saved top-left corner when both texts
// read as numbers and the corner lies on the screen, centred otherwise. For NotANumber top/left
// hold the centred position; the replace dialog raises an error instead of using it. Only the
// corner is tested, so a left equal to the screen width (or a top equal to its height) is kept.
Placement placeFromSaved(const QString& topText, const QString& leftText, ScreenTwips screen,
                         float width, float height);

// Pixels; right and bottom are exclusive.
struct WorkArea {
    int32_t left, top, right, bottom;
};

struct TwipsPerPixel {
    float x;
    float y;
};

// The screen a window is on, of screens given by their geometry: the one that holds the largest
// part of the window, else the nearest, the first of equals; -1 when there is none. A window
// dropped on a second screen snaps into that screen's work area.
qsizetype screenOfWindow(const QRect& window, const QList<QRect>& screens);

// The whole screen as a work area, for when the system gives none.
WorkArea wholeScreenWorkArea(ScreenTwips screen, TwipsPerPixel tpp);

// Twips.
struct ClampedPosition {
    int32_t left;
    int32_t top;
};

// Where a dropped window snaps back inside the work area, each axis by itself. left/top are the
// drop position in twips, already rounded; width/height the window's outer size in twips. The
// tests against the work area's left and top are strict, those against its right and bottom are
// not, and the drop position is converted to pixels by truncating division, so a window up to one
// pixel beyond the left or top edge stays where it is. The grab margins are pixels.
ClampedPosition clampToWorkArea(int32_t left, int32_t top, float width, float height, WorkArea area,
                                TwipsPerPixel tpp, int32_t grabX = 0, int32_t grabY = 0);

} // namespace yurane
