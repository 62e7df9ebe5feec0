/*
 * Splits a search over a long text into parts that threads count and write separately. partsOf
 * cuts the ranges and countParts fills in each part's count and until. writePart reads those plus
 * from, out and outEnd, which must be set between the two passes.
 */
#include "core/SharedParts.h"

#include "core/PartWriter.h"
#include "core/Threads.h"

#include <algorithm>
#include <limits>

namespace yurane::detail {
namespace {

void countPart(const Finder& finder, QStringView input, Part& part) {
    const qsizetype size = finder.size();
    // The extra size - 1 units show a match that begins on the part's last unit whole, so the
    // input must reach that far past end.
    part.count =
        countOccurrences(finder, input.sliced(part.begin, part.end - part.begin + size - 1),
                         std::numeric_limits<int32_t>::max());
    // Only an occurrence this close to the end reaches beyond it, and two this close would overlap.
    part.until = part.end;
    // With end 100 and size 5, starts 96 to 99 are tried; a match at 98 makes until 103.
    for (qsizetype at = std::max(part.begin, part.end - size + 1); at < part.end; ++at) {
        if (finder.isAt(input.utf16() + at)) {
            part.until = at + size;
            break;
        }
    }
}

} // namespace

std::vector<Part> partsOf(qsizetype begin, qsizetype end, qsizetype partUnits, int most) {
    std::vector<Part> parts;
    for (; begin < end && int(parts.size()) < most; begin += partUnits) {
        parts.push_back({begin, std::min(begin + partUnits, end)});
    }
    return parts;
}

qsizetype countParts(const Finder& finder, QStringView input, std::vector<Part>& parts) {
    acrossThreads(int(parts.size()), [&](int i) { countPart(finder, input, parts[i]); });
    qsizetype found = 0;
    for (const Part& part : parts) {
        found += part.count;
    }
    return found;
}

void writePart(const Finder& finder, QStringView input, const Part& part, const QChar* insert,
               qsizetype insertSize) {
    const qsizetype size = finder.size();
    PartWriter writer(input.first(part.until), part.from, size, insert, insertSize, part.out,
                      part.outEnd);
    int32_t left = int32_t(part.count);
    if (left > 0) {
        // The search starts at from when an occurrence of the part before reaches past begin.
        findAndWrite(finder, input.first(part.end + size - 1), std::max(part.begin, part.from),
                     left, writer);
    }
    std::copy(input.begin() + writer.from(), input.begin() + part.until, writer.out());
}

} // namespace yurane::detail
