#pragma once

#include "core/Placement.h"

#include <QRect>

class QWidget;

namespace yurane::platform {

// The primary screen in the toolkit's units: twips (1/1440 inch) at the screen's logical DPI.
class ScreenMetrics {
public:
    float Width() const;
    float Height() const;
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;

    ScreenTwips Size() const { return {Width(), Height()}; }
    TwipsPerPixel Factors() const { return {TwipsPerPixelX(), TwipsPerPixelY()}; }
    // The part not covered by panels of the screen the window is on, in pixels; nullopt when
    // unknown.
    std::optional<WorkArea> AvailableArea(const QWidget* window) const;

    int ToPixelsX(float twips) const;
    int ToPixelsY(float twips) const;
    float ToTwipsX(int pixels) const { return static_cast<float>(pixels) * TwipsPerPixelX(); }
    float ToTwipsY(int pixels) const { return static_cast<float>(pixels) * TwipsPerPixelY(); }
};

inline const ScreenMetrics Screen;

// Lays a control out from a layout table given in twips, relative to its parent.
void PlaceTwips(QWidget* control, float left, float top, float width, float height);

// Centres a window of this outer size on the primary screen (a dialog that opens there).
void CentreOnScreen(QWidget* window, QSize outerSize);

} // namespace yurane::platform
