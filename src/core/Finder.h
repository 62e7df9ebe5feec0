#pragma once

#include "core/SearchProbe.h"
#include YURANE_SEARCH_KERNELS

#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>

namespace yurane::detail {

// The bits of the positions from `first` on.
inline uint32_t bitsFrom(qsizetype first) {
    return first <= 0 ? ~0u : first >= blockUnits ? 0 : ~0u << first;
}

// Finds a string left to right without overlaps, a block of positions at a time, its occurrences
// as bits: dense texts then cost no branch per position or per occurrence.
class Finder {
public:
    Finder(const QString& needle, bool canOverlap)
        : units_(QStringView(needle).utf16()),
          size_(needle.size()), probe_{units_[0], units_[size_ >= 3 ? 1 : 0], units_[size_ - 1],
                                       size_ >= 3 ? 1 : 0, size_ - 1},
          canOverlap_(canOverlap) {}

    // Calls found(block, bits) for each block from `from` on that has occurrences, bit i for one at
    // block + i, as long as it returns true.
    template <typename Found> void scan(QStringView text, qsizetype from, Found found) const {
        const char16_t* units = text.utf16();
        const qsizetype end = text.size() - size_ + 1; // past the last possible start
        bool sparse = false;
        // The blocks follow each other whatever they hold, so that the next block's loads never
        // wait for this block's bits; a mask drops what begins inside the last occurrence, where
        // one can.
        for (qsizetype block = from; block < end; block += blockUnits) {
            if (sparse && end - block >= quietUnits && quietBlocks(units + block, probe_)) {
                block += quietUnits - blockUnits;
                continue;
            }
            uint32_t bits = end - block >= blockUnits
                                ? probeBits(units + block, probe_)
                                : probeBitsPlain(units + block, probe_, end - block);
            if (canOverlap_) {
                bits &= bitsFrom(from - block);
            }
            if (bits != 0 && size_ > 3) {
                bits = confirmed(units + block, bits);
            }
            sparse = bits == 0;
            if (sparse) {
                continue;
            }
            if (canOverlap_) {
                if (hasOverlaps(bits)) {
                    bits = withoutOverlaps(bits);
                }
                from = block + (31 - std::countl_zero(bits)) + size_;
            }
            if (!found(block, bits)) {
                return;
            }
        }
    }

    qsizetype size() const { return size_; }
    const Probe& probe() const { return probe_; }
    // Every position with the probe's units holds an occurrence, and no two of them overlap.
    bool hitsAreOccurrences() const { return size_ <= 3 && !canOverlap_; }
    bool isAt(const char16_t* at) const { return std::equal(units_, units_ + size_, at); }

private:
    // Candidates whose units between the probed ones match too.
    uint32_t confirmed(const char16_t* block, uint32_t bits) const {
        for (uint32_t left = bits; left != 0; left &= left - 1) {
            const int at = std::countr_zero(left);
            if (!std::equal(units_ + 2, units_ + size_ - 1, block + at + 2)) {
                bits &= ~(1u << at);
            }
        }
        return bits;
    }

    bool hasOverlaps(uint32_t bits) const {
        uint32_t near = 0;
        for (qsizetype distance = 1; distance < std::min(size_, blockUnits); ++distance) {
            near |= bits >> distance;
        }
        return (bits & near) != 0;
    }

    // Left to right, an occurrence that begins inside the one before is none.
    uint32_t withoutOverlaps(uint32_t bits) const {
        uint32_t kept = 0;
        qsizetype free = 0;
        for (; bits != 0; bits &= bits - 1) {
            if (const int at = std::countr_zero(bits); at >= free) {
                kept |= 1u << at;
                free = at + size_;
            }
        }
        return kept;
    }

    const char16_t* units_;
    qsizetype size_;
    Probe probe_;
    bool canOverlap_;
};

// Whether two occurrences of the string can overlap: only if it begins as it ends. Most strings
// cannot, and their search then needs no bookkeeping from block to block.
bool canOverlap(QStringView needle);

// Occurrences the run will reach, up to maxCount, so that the result can be allocated once.
int32_t countOccurrences(const Finder& finder, QStringView text, int32_t maxCount);

} // namespace yurane::detail
