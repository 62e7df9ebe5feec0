#include "core/ReplaceEngine.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace yurane {
namespace {

constexpr int32_t noLimit = -1;

// Finds a string by its first and last units. Blocks without both are skipped by a loop that
// compilers vectorise; the next few positions are tried one by one first, as dense texts have their
// next occurrence close by. (QStringMatcher is as fast only on long, rare strings: its cost per
// call dominates on dense texts.)
class Finder {
public:
    explicit Finder(const QString& needle)
        : needle_(needle), first_(needle.front().unicode()), last_(needle.back().unicode()) {}

    qsizetype size() const { return needle_.size(); }

    qsizetype indexIn(QStringView text, qsizetype from) const {
        const char16_t* units = text.utf16();
        const qsizetype end = text.size() - needle_.size() + 1; // past the last possible start
        qsizetype pos = from;
        for (const qsizetype near = std::min(end, from + nearUnits); pos < near; ++pos)
            if (matchesAt(units + pos))
                return pos;
        for (; pos + blockUnits <= end; pos += blockUnits)
            if (hasCandidate(units + pos))
                for (qsizetype at = pos; at < pos + blockUnits; ++at)
                    if (matchesAt(units + at))
                        return at;
        for (; pos < end; ++pos)
            if (matchesAt(units + pos))
                return pos;
        return -1;
    }

private:
    static constexpr qsizetype nearUnits = 16;
    static constexpr int blockUnits = 32;

    bool matchesAt(const char16_t* at) const {
        if (at[0] != first_ || at[needle_.size() - 1] != last_)
            return false;
        // A plain loop: for the few units between, a library call costs more than the compare.
        const char16_t* units = QStringView(needle_).utf16();
        for (qsizetype i = 1; i < needle_.size() - 1; ++i)
            if (at[i] != units[i])
                return false;
        return true;
    }

    bool hasCandidate(const char16_t* block) const {
        const char16_t* lasts = block + needle_.size() - 1;
        unsigned hits = 0; // bitwise, without branches, so that the loop vectorises
        for (int i = 0; i < blockUnits; ++i)
            hits |= unsigned(block[i] == first_) & unsigned(lasts[i] == last_);
        return hits != 0;
    }

    const QString needle_;
    const char16_t first_;
    const char16_t last_;
};

// Copies a part of the result. Dense texts have many short parts, for which a loop is cheaper than
// the library call.
QChar* copyPart(const QChar* begin, const QChar* end, QChar* out) {
    if (end - begin > 8)
        return std::copy(begin, end, out);
    while (begin != end)
        *out++ = *begin++;
    return out;
}

// Occurrences the run will reach, up to maxCount, so that the result can be allocated once.
int32_t countOccurrences(const Finder& finder, QStringView text, int32_t maxCount) {
    int32_t found = 0;
    for (qsizetype pos = finder.indexIn(text, 0); pos >= 0 && found < maxCount;
         pos = finder.indexIn(text, pos + finder.size()))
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
    const int32_t limit = roundHalfEven(value);
    return limit == 0 ? noLimit : limit;
}

int32_t replaceText(QString& text, const QString& search, const QString& replacement, int32_t limit,
                    const std::function<void()>& eventStep, const std::function<bool()>& goOn) {
    if (search.isEmpty())
        return 0;
    // Own (shared) copies: the event step may run code that reassigns the caller's strings.
    const QString input = text;
    const QString insert = replacement;
    const Finder finder(search);
    const qsizetype searchLength = search.size();
    // The count is 32 bits wide, so a run without a limit still ends at its largest value.
    const int32_t maxCount = limit >= 0 ? limit : std::numeric_limits<int32_t>::max();
    const int32_t found = countOccurrences(finder, input, maxCount);
    if (found == 0)
        return 0;

    // Built in one pass into one exact buffer: linear time, memory of input plus output.
    QString output(resultLength(input.size(), found, insert.size() - searchLength),
                   Qt::Uninitialized);
    QChar* out = output.data();
    qsizetype from = 0;
    for (int32_t n = 1; n <= found; ++n) {
        const qsizetype pos = finder.indexIn(input, from);
        eventStep();
        if (!goOn()) {
            appendUntouched(output, out - output.constData(), QStringView(input).sliced(from));
            text = output;
            return n;
        }
        out = copyPart(input.cbegin() + from, input.cbegin() + pos, out);
        out = copyPart(insert.cbegin(), insert.cend(), out);
        from = pos + searchLength;
    }
    std::copy(input.cbegin() + from, input.cend(), out);
    text = output;
    return found;
}

} // namespace yurane
