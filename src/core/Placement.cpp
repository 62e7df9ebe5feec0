#include "core/Placement.h"

#include "core/NumberText.h"

#include <algorithm>
#include <limits>

namespace yurane {

namespace {

Placement centred(SavedPlace outcome, ScreenTwips screen, float width, float height) {
    const double top = double{screen.height} / 2 - double{height} / 2;
    const double left = double{screen.width} / 2 - double{width} / 2;
    return {outcome, static_cast<float>(top), static_cast<float>(left)};
}

// Converting a double beyond the float range is undefined; such a value lies off any screen, and
// infinity keeps it there.
float toSingle(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (value > largest) {
        return infinity;
    }
    if (value < -largest) {
        return -infinity;
    }
    return static_cast<float>(value);
}

bool cornerOnScreen(float top, float left, ScreenTwips screen) {
    return left >= 0 && left <= screen.width && top >= 0 && top <= screen.height;
}

// One axis of the clamp: the drop position and the window's size in twips, the work area's edges
// in pixels.
int32_t clampAxis(int32_t position, float size, int32_t low, int32_t high, float twipsPerPixel,
                  int32_t grab) {
    // Wide arithmetic keeps extreme inputs from overflowing; a factor that would round to 0
    // counts as 1 so that the division stays defined.
    const int64_t step = std::max(1, roundHalfEven(twipsPerPixel));
    const int64_t pixel = position / step;
    if (pixel < int64_t{grab} + low) {
        return roundHalfEven(double{twipsPerPixel} * low);
    }
    if (pixel >= high - roundHalfEven(size) / step - grab) {
        return roundHalfEven(double{twipsPerPixel} * high - size);
    }
    return position;
}

} // namespace

Placement placeFromSaved(const QString& topText, const QString& leftText, ScreenTwips screen,
                         float width, float height) {
    if (topText.isEmpty() || leftText.isEmpty()) {
        return centred(SavedPlace::Centre, screen, width, height);
    }
    const auto top = textToNumber(topText);
    const auto left = textToNumber(leftText);
    if (!top || !left) {
        return centred(SavedPlace::NotANumber, screen, width, height);
    }
    const float savedTop = toSingle(*top);
    const float savedLeft = toSingle(*left);
    if (!cornerOnScreen(savedTop, savedLeft, screen)) {
        return centred(SavedPlace::Centre, screen, width, height);
    }
    return {SavedPlace::Restore, savedTop, savedLeft};
}

qsizetype screenOfWindow(const QRect& window, const QList<QRect>& screens) {
    // Overlap as a positive area; a screen apart from the window as minus its squared distance.
    const auto closeness = [&window](const QRect& screen) -> int64_t {
        const QRect common = screen.intersected(window);
        if (!common.isEmpty()) {
            return int64_t{common.width()} * common.height();
        }
        const auto gap = [](int64_t firstEnd, int64_t secondStart) {
            return std::max<int64_t>(0, secondStart - firstEnd);
        };
        const int64_t dx = std::max(gap(int64_t{window.x()} + window.width(), screen.x()),
                                    gap(int64_t{screen.x()} + screen.width(), window.x()));
        const int64_t dy = std::max(gap(int64_t{window.y()} + window.height(), screen.y()),
                                    gap(int64_t{screen.y()} + screen.height(), window.y()));
        return -(dx * dx + dy * dy) - 1;
    };
    qsizetype best = -1;
    int64_t bestCloseness = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const int64_t c = closeness(screens[i]);
        if (best < 0 || c > bestCloseness) {
            best = i;
            bestCloseness = c;
        }
    }
    return best;
}

WorkArea wholeScreenWorkArea(ScreenTwips screen, TwipsPerPixel tpp) {
    return {0, 0, roundHalfEven(double{screen.width} / tpp.x),
            roundHalfEven(double{screen.height} / tpp.y)};
}

ClampedPosition clampToWorkArea(int32_t left, int32_t top, float width, float height, WorkArea area,
                                TwipsPerPixel tpp, int32_t grabX, int32_t grabY) {
    return {clampAxis(left, width, area.left, area.right, tpp.x, grabX),
            clampAxis(top, height, area.top, area.bottom, tpp.y, grabY)};
}

} // namespace yurane
