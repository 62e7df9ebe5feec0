/*
 * Converts between twips and pixels and places widgets by the geometry Qt reports. Nothing is
 * cached: the conversions ask the primary screen at each call, so a change of its DPI counts from
 * the next one. A QGuiApplication with a screen must therefore exist first.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace yurane::platform {
namespace {

constexpr float kTwipsPerInch = 1440.0f;

QScreen* primary() {
    return QGuiApplication::primaryScreen();
}

QScreen* screenOf(const QWidget* window) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> geometries;
    geometries.reserve(screens.size());
    for (const QScreen* screen : screens) {
        geometries.append(screen->geometry());
    }
    // The index found in geometries is used on screens, so both lists must keep the same order.
    const qsizetype index = screenOfWindow(window->frameGeometry(), geometries);
    return index < 0 ? primary() : screens[index];
}

} // namespace

float ScreenMetrics::TwipsPerPixelX() const {
    return kTwipsPerInch / static_cast<float>(primary()->logicalDotsPerInchX());
}

float ScreenMetrics::TwipsPerPixelY() const {
    return kTwipsPerInch / static_cast<float>(primary()->logicalDotsPerInchY());
}

float ScreenMetrics::Width() const {
    return ToTwipsX(primary()->geometry().width());
}

float ScreenMetrics::Height() const {
    return ToTwipsY(primary()->geometry().height());
}

std::optional<WorkArea> ScreenMetrics::AvailableArea(const QWidget* window) const {
    const QRect area = screenOf(window)->availableGeometry();
    if (area.isEmpty()) {
        return std::nullopt;
    }
    // The far edges are exclusive, unlike QRect::right(): left 0 and width 1920 give 1920, not
    // 1919.
    return WorkArea{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
}

int ScreenMetrics::ToPixelsX(float twips) const {
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int ScreenMetrics::ToPixelsY(float twips) const {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

void PlaceTwips(QWidget* control, float left, float top, float width, float height) {
    // The four values are rounded separately. At 15 twips per pixel, left 22 and width 22 end at
    // pixel 2, though 44 twips alone round to 3.
    control->setGeometry(Screen.ToPixelsX(left), Screen.ToPixelsY(top), Screen.ToPixelsX(width),
                         Screen.ToPixelsY(height));
}

void CentreOnScreen(QWidget* window, QSize outerSize) {
    // The second centre is the offset from the window's corner to its middle: 400x300 on a
    // 1920x1080 screen at the origin goes to (959,539) - (199,149) = (760,390).
    window->move(primary()->geometry().center() - QRect(QPoint(), outerSize).center());
}

} // namespace yurane::platform
