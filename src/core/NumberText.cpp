#include "core/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace yurane {

namespace {

QString shortestFixedText(float value) {
    // Qt offers the shortest round-trip form for doubles only; a float widened to double would
    // print as 0.100000001490116 instead of 0.1. The longest fixed text of a float has 48 chars.
    char text[64];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed).ptr;
    return QString::fromLatin1(text, end - text);
}

bool readsBackAs(const QString& text, float value) {
    const auto number = textToNumber(text);
    return number && static_cast<float>(*number) == value;
}

} // namespace

QString singleToText(float value) {
    // Minus zero is not negative.
    if (value == 0.0f) {
        value = 0.0f;
    }
    const QString shortest = shortestFixedText(value);
    if (readsBackAs(shortest, value)) {
        return shortest;
    }
    // Read through a double, the shortest text of a few floats (7.038531e-26) falls on the tie
    // between two floats and rounds to the other one; the widened value's own text cannot.
    return QString::number(double{value}, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> textToNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int32_t roundHalfEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // The default floating-point environment rounds to nearest, halves to even.
    return static_cast<int32_t>(std::clamp(std::nearbyint(value), lowest, highest));
}

} // namespace yurane
