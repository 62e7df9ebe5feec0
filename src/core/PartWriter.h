#pragma once

#include "core/Finder.h"
#include "core/ReplaceEngine.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstring>

namespace yurane::detail {

// Writes the result a block of occurrences at a time: the text before each occurrence, then the
// replacement. Dense texts have many short parts: one fixed-size step copies each where both sides
// have room past it (what it writes beyond is overwritten later), instead of a library call for a
// few units.
class PartWriter {
public:
    PartWriter(QStringView input, qsizetype from, qsizetype searchSize, const QChar* insert,
               qsizetype insertSize, QChar* out, const QChar* outEnd)
        : in_(input.data()), inEnd_(in_ + input.size()), searchSize_(searchSize), insert_(insert),
          insertSize_(insertSize), out_(out), outEnd_(outEnd), from_(from),
          lastStepBlock_(insertSize <= step ? input.size() - 2 * step - searchSize : -1),
          stepRoom_((blockUnits + 1) * (step + insertSize)) {}

    // Writes a block's occurrences; `whole`: they are all the block holds, so the text after the
    // last one can be written up to the block's end.
    void write(qsizetype block, uint32_t bits, bool whole) {
        if (whole && block <= lastStepBlock_ && outEnd_ - out_ >= stepRoom_ &&
            block + std::countr_zero(bits) - from_ <= step) {
            stepThrough(block, bits);
            return;
        }
        for (; bits != 0; bits &= bits - 1) {
            write(block + std::countr_zero(bits));
        }
    }

    QChar* out() const { return out_; }
    qsizetype from() const { return from_; }

private:
    static constexpr qsizetype step = ReplaceRun::stepUnits;

    void write(qsizetype at) {
        copy(in_ + from_, at - from_, inEnd_);
        copy(insert_, insertSize_, insert_ + std::max(insertSize_, step));
        from_ = at + searchSize_;
    }

    struct Step {
        char16_t units[step];
    };

    // A block whose parts are all shorter than a step (in dense texts, most): each is a few
    // instructions without a branch, also for the steps past the block's last occurrence. Locals
    // throughout: the compiler cannot tell the members from the units written.
    void stepThrough(qsizetype block, uint32_t bits) {
        Step insert;
        std::memcpy(&insert, insert_, sizeof insert);
        const qsizetype insertSize = insertSize_;
        const qsizetype searchSize = searchSize_;
        const QChar* in = in_;
        QChar* out = out_;
        qsizetype from = from_;
        const auto stepOnce = [&] {
            const qsizetype all = -qsizetype(bits != 0);
            // Past the last occurrence, a step writes the text up to the block's end (the extra
            // bit) or, once there, nothing; the occurrence's length and its replacement's count
            // only where there is one.
            const qsizetype at = std::max(block + std::countr_zero(bits | 1u << blockUnits), from);
            std::memcpy(static_cast<void*>(out), in + from, step * sizeof(QChar));
            out += at - from;
            std::memcpy(static_cast<void*>(out), &insert, sizeof insert);
            out += insertSize & all;
            from = at + (searchSize & all);
            bits &= bits - 1;
        };
        do { // four steps at a time: most blocks of dense texts hold no more
            stepOnce();
            stepOnce();
            stepOnce();
            stepOnce();
        } while (bits != 0);
        out_ = out;
        from_ = from;
    }

    void copy(const QChar* part, qsizetype size, const QChar* partEnd) {
        if (size <= step && partEnd - part >= step && outEnd_ - out_ >= step) {
            std::memcpy(out_, part, step * sizeof(QChar));
        } else {
            std::copy(part, part + size, out_);
        }
        out_ += size;
    }

    const QChar* in_;
    const QChar* inEnd_;
    qsizetype searchSize_;
    const QChar* insert_;
    qsizetype insertSize_;
    QChar* out_;
    const QChar* outEnd_;
    qsizetype from_;
    // Blocks up to this one leave the input room for their steps (none if the replacement is
    // longer than a step)...
    const qsizetype lastStepBlock_;
    // ...and this much room in the output is enough for a block's, the last step's included.
    const qsizetype stepRoom_;
};

// The lowest `count` of the bits.
inline uint32_t lowestBits(uint32_t bits, int32_t count) {
    while (bitCount(bits) > count) {
        bits &= ~(0x80000000u >> std::countl_zero(bits));
    }
    return bits;
}

// Finds from `searchFrom` and writes as many occurrences as `left`, counting it down.
inline void findAndWrite(const Finder& finder, QStringView input, qsizetype searchFrom,
                         int32_t& left, PartWriter& writer) {
    // Not in the widest registers: their unaligned stores made this pass slower on the
    // processors measured.
    finder.scan(input, searchFrom, [&](qsizetype block, uint32_t bits) {
        const uint32_t kept = left < blockUnits ? lowestBits(bits, left) : bits;
        left -= bitCount(kept);
        writer.write(block, kept, kept == bits);
        return left > 0;
    });
}

} // namespace yurane::detail
