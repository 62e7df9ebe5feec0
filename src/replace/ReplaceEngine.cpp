#include "replace/ReplaceEngine.h"

#include <QStringMatcher>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace yurane {
namespace {

constexpr int32_t noLimit = -1;

double roundHalfToEven(double value) {
    if (std::abs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

int32_t clampToInt32(double value) {
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, lowest, highest));
}

// Occurrences the run will reach, up to maxCount, so that the result can be allocated once.
int32_t countOccurrences(const QStringMatcher& matcher, QStringView text, qsizetype searchLength,
                         int32_t maxCount) {
    int32_t found = 0;
    for (qsizetype pos = matcher.indexIn(text); pos >= 0 && found < maxCount;
         pos = matcher.indexIn(text, pos + searchLength))
        ++found;
    return found;
}

// A length beyond qsizetype could never be allocated: fail as running out of memory does.
qsizetype resultLength(qsizetype inputLength, int32_t found, qsizetype growthPerOccurrence) {
    if (growthPerOccurrence > (std::numeric_limits<qsizetype>::max() - inputLength) / found)
        throw std::bad_alloc();
    return inputLength + found * growthPerOccurrence;
}

// A stopped run keeps what it has written, followed by the rest of the input as it was.
void appendUntouched(QString& output, qsizetype written, QStringView untouched) {
    output.resize(written);
    output.reserve(written + untouched.size()); // exact, without the growth margin of append
    output.append(untouched);
}

} // namespace

int32_t replaceLimitFromCount(const QVariant& count) {
    bool numeric = false;
    const double value = count.toDouble(&numeric);
    if (!numeric || std::isnan(value))
        return noLimit;
    const int32_t limit = clampToInt32(roundHalfToEven(value));
    return limit == 0 ? noLimit : limit;
}

int32_t replaceText(QString& text, const QString& search, const QString& replacement, int32_t limit,
                    const std::function<void()>& eventStep, const std::function<bool()>& goOn) {
    if (search.isEmpty())
        return 0;
    // Own (shared) copies: the event step may run code that reassigns the caller's strings.
    const QString input = text;
    const QString insert = replacement;
    const QStringMatcher matcher(search);
    const qsizetype searchLength = search.size();
    // The count is 32 bits wide, so a run without a limit still ends at its largest value.
    const int32_t maxCount = limit >= 0 ? limit : std::numeric_limits<int32_t>::max();
    const int32_t found = countOccurrences(matcher, input, searchLength, maxCount);
    if (found == 0)
        return 0;

    // Built in one pass into one exact buffer: linear time, memory of input plus output.
    QString output(resultLength(input.size(), found, insert.size() - searchLength),
                   Qt::Uninitialized);
    QChar* out = output.data();
    qsizetype from = 0;
    for (int32_t n = 1; n <= found; ++n) {
        const qsizetype pos = matcher.indexIn(input, from);
        eventStep();
        if (!goOn()) {
            appendUntouched(output, out - output.constData(), QStringView(input).sliced(from));
            text = output;
            return n;
        }
        out = std::copy(input.cbegin() + from, input.cbegin() + pos, out);
        out = std::copy(insert.cbegin(), insert.cend(), out);
        from = pos + searchLength;
    }
    std::copy(input.cbegin() + from, input.cend(), out);
    text = output;
    return found;
}

} // namespace yurane
