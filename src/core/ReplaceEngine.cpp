#include "core/ReplaceEngine.h"

#include "core/NumberText.h"
#include "core/PageAdvice.h"
#include "core/Threads.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yurane {
namespace {

constexpr int32_t noLimit = -1;

// Positions tested at once for an occurrence: one bit each.
constexpr qsizetype blockUnits = 16;
// Positions skipped at once where occurrences are sparse.
constexpr qsizetype quietUnits = 8 * blockUnits;

// Three units of a search string and their offsets in it: the first, the second (or the first
// again) and the last. For strings of up to three units, a position that has all three holds an
// occurrence.
struct Probe {
    char16_t first;
    char16_t second;
    char16_t last;
    qsizetype secondOffset;
    qsizetype lastOffset;
};

// Bit i set: the probe's units are at position i.
uint32_t probeBitsPlain(const char16_t* block, const Probe& probe,
                        qsizetype positions = blockUnits) {
    uint32_t bits = 0;
    for (qsizetype i = 0; i < positions; ++i)
        bits |= uint32_t(block[i] == probe.first && block[i + probe.secondOffset] == probe.second &&
                         block[i + probe.lastOffset] == probe.last)
                << i;
    return bits;
}

// The set bits of a block's 16, from a table of each byte's. (std::popcount is a library call on
// targets without the instruction, x86-64's baseline among them.)
constexpr std::array<uint8_t, 256> byteBitCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (unsigned byte = 0; byte < counts.size(); ++byte)
        counts[byte] = uint8_t((byte & 1) + (byte > 1 ? counts[byte >> 1] : 0));
    return counts;
}();

int32_t bitCount(uint32_t bits) {
    return byteBitCounts[bits & 0xFFu] + byteBitCounts[(bits >> 8) & 0xFFu];
}

// The compiler's vector extensions where it has them (the bit gathering needs bytes in
// little-endian order), the plain loop elsewhere.
#if YURANE_VECTOR_CODE && defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Half a block: 128 bits, which every target of these compilers has registers for.
using UnitLanes = uint16_t __attribute__((vector_size(16)));
constexpr qsizetype laneUnits = sizeof(UnitLanes) / sizeof(char16_t);
static_assert(2 * laneUnits == blockUnits);

// Always inlined: a call costs more than these few instructions, and the search is a loop of them.
#define YURANE_LANES_INLINE [[gnu::always_inline]] inline

// Each lane all ones where the half block at `at` holds `unit`. (Loaded by copying: the blocks are
// not aligned.)
YURANE_LANES_INLINE UnitLanes equalLanes(const char16_t* at, char16_t unit) {
    UnitLanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    // Widened before the splat: clang 14 crashes on a char16_t operand of vector arithmetic.
    return UnitLanes(lanes == UnitLanes{} + uint16_t(unit));
}

YURANE_LANES_INLINE UnitLanes probeLanes(const char16_t* at, const Probe& probe) {
    return equalLanes(at, probe.first) & equalLanes(at + probe.secondOffset, probe.second) &
           equalLanes(at + probe.lastOffset, probe.last);
}

#if defined(__SSE2__)
// Sixteen lanes' worth of all-ones or zero to bits: x86-64 has an instruction for it.
YURANE_LANES_INLINE uint32_t laneBits(UnitLanes low, UnitLanes high) {
    return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(__m128i(low), __m128i(high))));
}
#else
using ByteLanes = int8_t __attribute__((vector_size(16)));

// Eight bytes, each 0 or 0xFF, to eight bits: one multiplication moves every byte's top bit into
// the top byte, in order.
YURANE_LANES_INLINE uint32_t byteBits(uint64_t bytes) {
    return uint32_t(((bytes & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
}

YURANE_LANES_INLINE uint32_t laneBits(UnitLanes low, UnitLanes high) {
    // One byte per position, the low byte of each lane.
    const ByteLanes bytes = __builtin_shufflevector(ByteLanes(low), ByteLanes(high), 0, 2, 4, 6, 8,
                                                    10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    uint64_t halves[2];
    std::memcpy(halves, &bytes, sizeof halves);
    return byteBits(halves[0]) | byteBits(halves[1]) << 8;
}
#endif

YURANE_LANES_INLINE uint32_t probeBits(const char16_t* block, const Probe& probe) {
    return laneBits(probeLanes(block, probe), probeLanes(block + laneUnits, probe));
}

// Whether no position of the next blocks from `at` has the probe's first and last units: the
// common case of a sparse search, tested without gathering bits.
YURANE_LANES_INLINE bool quietBlocksIn128Bits(const char16_t* at, const Probe& probe) {
    UnitLanes any{};
    for (qsizetype half = 0; half < quietUnits; half += laneUnits)
        any |= equalLanes(at + half, probe.first) &
               equalLanes(at + half + probe.lastOffset, probe.last);
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

#if defined(__x86_64__)
// The same test a whole block at a time, on x86-64 processors that have 256-bit compares (most
// made since 2013): a sparse search is mostly this test.
[[gnu::target("avx2")]] bool quietBlocksIn256Bits(const char16_t* at, const Probe& probe) {
    using BlockLanes = uint16_t __attribute__((vector_size(32)));
    static_assert(sizeof(BlockLanes) == blockUnits * sizeof(char16_t));
    BlockLanes any{};
    for (qsizetype block = 0; block < quietUnits; block += blockUnits) {
        BlockLanes first;
        BlockLanes last;
        std::memcpy(&first, at + block, sizeof first);
        std::memcpy(&last, at + block + probe.lastOffset, sizeof last);
        any |= BlockLanes(first == BlockLanes{} + uint16_t(probe.first)) &
               BlockLanes(last == BlockLanes{} + uint16_t(probe.last));
    }
    uint64_t quarters[4];
    std::memcpy(quarters, &any, sizeof quarters);
    return (quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0;
}

const bool has256BitCompares = __builtin_cpu_supports("avx2");

bool quietBlocks(const char16_t* at, const Probe& probe) {
    return has256BitCompares ? quietBlocksIn256Bits(at, probe) : quietBlocksIn128Bits(at, probe);
}
#else
YURANE_LANES_INLINE bool quietBlocks(const char16_t* at, const Probe& probe) {
    return quietBlocksIn128Bits(at, probe);
}
#endif

// The positions before `end` that have the probe's units, counted in the lanes: each lane counts
// up to 65535 before it is added up.
qsizetype countProbeHits(const char16_t* units, qsizetype end, const Probe& probe) {
    qsizetype hits = 0;
    qsizetype pos = 0;
    while (end - pos >= laneUnits) {
        const qsizetype stop =
            pos + std::min<qsizetype>((end - pos) / laneUnits, 65535) * laneUnits;
        UnitLanes counts{};
        for (; pos < stop; pos += laneUnits)
            counts -= probeLanes(units + pos, probe); // all ones is minus one
        for (qsizetype lane = 0; lane < laneUnits; ++lane)
            hits += counts[lane];
    }
    return hits + bitCount(probeBitsPlain(units + pos, probe, end - pos));
}
#else
uint32_t probeBits(const char16_t* block, const Probe& probe) {
    return probeBitsPlain(block, probe);
}

qsizetype countProbeHits(const char16_t* units, qsizetype end, const Probe& probe) {
    qsizetype hits = 0;
    for (qsizetype pos = 0; pos < end; ++pos)
        hits += units[pos] == probe.first && units[pos + probe.secondOffset] == probe.second &&
                units[pos + probe.lastOffset] == probe.last;
    return hits;
}

bool quietBlocks(const char16_t* at, const Probe& probe) {
    for (qsizetype i = 0; i < quietUnits; ++i)
        if (at[i] == probe.first && at[i + probe.lastOffset] == probe.last)
            return false;
    return true;
}
#endif

// The bits of the positions from `first` on.
uint32_t bitsFrom(qsizetype first) {
    return first <= 0 ? ~0u : first >= blockUnits ? 0 : ~0u << first;
}

// The lowest `count` of the bits.
uint32_t lowestBits(uint32_t bits, int32_t count) {
    while (bitCount(bits) > count)
        bits &= ~(0x80000000u >> std::countl_zero(bits));
    return bits;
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
            if (canOverlap_)
                bits &= bitsFrom(from - block);
            if (bits != 0 && size_ > 3)
                bits = confirmed(units + block, bits);
            sparse = bits == 0;
            if (sparse)
                continue;
            if (canOverlap_) {
                if (hasOverlaps(bits))
                    bits = withoutOverlaps(bits);
                from = block + (31 - std::countl_zero(bits)) + size_;
            }
            if (!found(block, bits))
                return;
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
            if (!std::equal(units_ + 2, units_ + size_ - 1, block + at + 2))
                bits &= ~(1u << at);
        }
        return bits;
    }

    bool hasOverlaps(uint32_t bits) const {
        uint32_t near = 0;
        for (qsizetype distance = 1; distance < std::min(size_, blockUnits); ++distance)
            near |= bits >> distance;
        return (bits & near) != 0;
    }

    // Left to right, an occurrence that begins inside the one before is none.
    uint32_t withoutOverlaps(uint32_t bits) const {
        uint32_t kept = 0;
        qsizetype free = 0;
        for (; bits != 0; bits &= bits - 1)
            if (const int at = std::countr_zero(bits); at >= free) {
                kept |= 1u << at;
                free = at + size_;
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
bool canOverlap(QStringView needle) {
    for (qsizetype shift = 1; shift < needle.size(); ++shift)
        if (needle.sliced(shift) == needle.first(needle.size() - shift))
            return true;
    return false;
}

#if YURANE_VECTOR_CODE && defined(__GNUC__) && defined(__x86_64__)
// A pass built a second time for the processors that have 256-bit registers and the bit
// instructions that came with them, everything it calls inlined: loads fold into the compares.
template <typename Pass>
[[gnu::target("avx2,bmi,bmi2,lzcnt"), gnu::flatten]] void inRegistersOf256Bits(Pass& pass) {
    pass();
}

template <typename Pass> void inWidestRegisters(Pass&& pass) {
    if (has256BitCompares)
        inRegistersOf256Bits(pass);
    else
        pass();
}
#else
template <typename Pass> void inWidestRegisters(Pass&& pass) {
    pass();
}
#endif

// Occurrences the run will reach, up to maxCount, so that the result can be allocated once.
int32_t countOccurrences(const Finder& finder, QStringView text, int32_t maxCount) {
    qsizetype found = 0;
    if (maxCount > 0 && finder.hitsAreOccurrences())
        inWidestRegisters([&] {
            found = countProbeHits(text.utf16(), text.size() - finder.size() + 1, finder.probe());
        });
    else if (maxCount > 0)
        inWidestRegisters([&] {
            finder.scan(text, 0, [&](qsizetype, uint32_t bits) {
                found += bitCount(bits);
                return found < maxCount;
            });
        });
    return int32_t(std::min<qsizetype>(found, maxCount));
}

// A length beyond qsizetype could never be allocated: fail as running out of memory does.
qsizetype resultLength(qsizetype inputLength, int32_t found, qsizetype growthPerOccurrence) {
    if (growthPerOccurrence > (std::numeric_limits<qsizetype>::max() - inputLength) / found)
        throw std::bad_alloc();
    return inputLength + found * growthPerOccurrence;
}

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
        for (; bits != 0; bits &= bits - 1)
            write(block + std::countr_zero(bits));
    }

    QChar* out() const { return out_; }
    qsizetype from() const { return from_; }

private:
    static constexpr qsizetype step = detail::ReplaceRun::stepUnits;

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
        if (size <= step && partEnd - part >= step && outEnd_ - out_ >= step)
            std::memcpy(out_, part, step * sizeof(QChar));
        else
            std::copy(part, part + size, out_);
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

// Finds from `searchFrom` and writes as many occurrences as `left`, counting it down.
void findAndWrite(const Finder& finder, QStringView input, qsizetype searchFrom, int32_t& left,
                  PartWriter& writer) {
    // Not in the widest registers: their unaligned stores made this pass slower on the
    // processors measured.
    finder.scan(input, searchFrom, [&](qsizetype block, uint32_t bits) {
        const uint32_t kept = left < blockUnits ? lowestBits(bits, left) : bits;
        left -= bitCount(kept);
        writer.write(block, kept, kept == bits);
        return left > 0;
    });
}

// A part of a text shared among threads: the occurrences that begin in [begin, end) are its own.
// A search string that cannot overlap itself makes every match an occurrence, so each part is
// searched without knowing the others.
struct Part {
    qsizetype begin;
    qsizetype end;
    qsizetype count = 0;
    // Where the text after the part begins: its end, or past an occurrence that reaches beyond.
    qsizetype until = 0;
    // Where its text begins (after the part before), and where its result goes.
    qsizetype from = 0;
    QChar* out = nullptr;
    QChar* outEnd = nullptr;
};

// Parts of `partUnits` from `begin`, at most `most` of them, the last one ending at `end`.
std::vector<Part> partsOf(qsizetype begin, qsizetype end, qsizetype partUnits, int most) {
    std::vector<Part> parts;
    for (; begin < end && int(parts.size()) < most; begin += partUnits)
        parts.push_back({begin, std::min(begin + partUnits, end)});
    return parts;
}

void countPart(const Finder& finder, QStringView input, Part& part) {
    const qsizetype size = finder.size();
    part.count =
        countOccurrences(finder, input.sliced(part.begin, part.end - part.begin + size - 1),
                         std::numeric_limits<int32_t>::max());
    // Only an occurrence this close to the end reaches beyond it, and two this close would overlap.
    part.until = part.end;
    for (qsizetype at = std::max(part.begin, part.end - size + 1); at < part.end; ++at)
        if (finder.isAt(input.utf16() + at)) {
            part.until = at + size;
            break;
        }
}

// Counts the parts on the threads and returns their sum.
qsizetype countParts(const Finder& finder, QStringView input, std::vector<Part>& parts) {
    acrossThreads(int(parts.size()), [&](int i) { countPart(finder, input, parts[i]); });
    qsizetype found = 0;
    for (const Part& part : parts)
        found += part.count;
    return found;
}

// Writes a part's occurrences and the text after them up to the next part's. Its writer sees the
// input end there, so its steps never write into the next part's result.
void writePart(const Finder& finder, QStringView input, const Part& part, const QChar* insert,
               qsizetype insertSize) {
    const qsizetype size = finder.size();
    PartWriter writer(input.first(part.until), part.from, size, insert, insertSize, part.out,
                      part.outEnd);
    int32_t left = int32_t(part.count);
    if (left > 0)
        findAndWrite(finder, input.first(part.end + size - 1), std::max(part.begin, part.from),
                     left, writer);
    std::copy(input.begin() + writer.from(), input.begin() + part.until, writer.out());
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

WorkSharing defaultWorkSharing() {
    return {workThreads(), threadPartUnits};
}

namespace detail {

ReplaceRun::ReplaceRun(const QString& text, const QString& search, const QString& replacement,
                       int32_t limit, WorkSharing sharing)
    : input_(text), search_(search), replacement_(replacement) {
    if (search_.isEmpty())
        return;
    // The count is 32 bits wide, so a run without a limit still ends at its largest value.
    reachable_ = limit >= 0 ? limit : std::numeric_limits<int32_t>::max();
    searchCanOverlap_ = canOverlap(search_);
    if (sharing.workers > 1 && !searchCanOverlap_ && sharing.partUnits >= search_.size() &&
        input_.size() >= 2 * sharing.partUnits)
        sharing_ = sharing;
    if (replacement_.size() > search_.size()) {
        reachable_ = std::min<qsizetype>(countAll(), reachable_);
        if (reachable_ > 0)
            allocateOutput(
                resultLength(input_.size(), reachable_, replacement_.size() - search_.size()));
    }
    std::copy_n(replacement_.utf16(), std::min(replacement_.size(), stepUnits), paddedReplacement_);
}

void ReplaceRun::allocateOutput(qsizetype length) {
    // Built in one pass into one buffer: linear time, memory of input plus output.
    output_ = QString(length, Qt::Uninitialized);
    out_ = output_.data();
    AdviseLargeBuffer(out_, length * qsizetype(sizeof(QChar)));
}

qsizetype ReplaceRun::countAll() const {
    const Finder finder(search_, searchCanOverlap_);
    if (sharing_.workers == 1)
        return countOccurrences(finder, input_, reachable_);
    const qsizetype searchEnd = input_.size() - search_.size() + 1;
    std::vector<Part> parts = partsOf(
        0, searchEnd, (searchEnd + sharing_.workers - 1) / sharing_.workers, sharing_.workers);
    return countParts(finder, input_, parts);
}

int32_t ReplaceRun::nextBatch() {
    written_ += std::exchange(batchSize_, 0);
    if (sharing_.workers > 1) {
        batchSize_ = nextRound(reachable_ - written_);
        return batchSize_;
    }
    const int32_t wanted = std::min(reachable_ - written_, batchCapacity);
    if (wanted <= 0)
        return 0;
    batchSearchFrom_ = from_;
    if (output_.isNull()) {
        // Replacing cannot lengthen the text, so its size is room enough; a text without an
        // occurrence gets no buffer.
        batchSearchFrom_ = firstOccurrenceBlock();
        if (batchSearchFrom_ < 0)
            return 0;
        allocateOutput(input_.size());
    }
    batchFrom_ = from_;
    batchOut_ = out_;
    batchSize_ = writeOccurrences(batchSearchFrom_, wanted);
    return batchSize_;
}

int32_t ReplaceRun::nextRound(int32_t wanted) {
    const Finder finder(search_, searchCanOverlap_);
    const qsizetype searchEnd = input_.size() - search_.size() + 1;
    while (wanted > 0 && roundFrom_ < searchEnd) {
        std::vector<Part> parts =
            partsOf(roundFrom_, searchEnd, sharing_.partUnits, sharing_.workers);
        const qsizetype found = countParts(finder, input_, parts);
        if (found == 0) {
            roundFrom_ = parts.back().end;
            continue;
        }
        if (output_.isNull())
            allocateOutput(input_.size()); // replacing cannot lengthen the text
        batchFrom_ = from_;
        batchOut_ = out_;
        batchSearchFrom_ = roundFrom_;
        if (found > wanted) // the limit ends the run inside this round
            return writeOccurrences(roundFrom_, wanted);
        const qsizetype growth = replacement_.size() - search_.size();
        for (Part& part : parts) {
            // The text's last part may be shorter than the occurrence that reaches into it.
            part.until = std::max(part.until, from_);
            part.from = from_;
            part.out = out_;
            out_ += part.until - from_ + part.count * growth;
            part.outEnd = out_;
            from_ = part.until;
        }
        acrossThreads(int(parts.size()), [&](int i) {
            writePart(finder, input_, parts[i], insertUnits(), replacement_.size());
        });
        roundFrom_ = from_;
        return int32_t(found);
    }
    return 0;
}

qsizetype ReplaceRun::firstOccurrenceBlock() const {
    qsizetype first = -1;
    Finder(search_, searchCanOverlap_).scan(input_, 0, [&](qsizetype block, uint32_t) {
        first = block;
        return false;
    });
    return first;
}

const QChar* ReplaceRun::insertUnits() const {
    return replacement_.size() <= stepUnits ? reinterpret_cast<const QChar*>(paddedReplacement_)
                                            : replacement_.constData();
}

int32_t ReplaceRun::writeOccurrences(qsizetype searchFrom, int32_t count) {
    PartWriter writer(input_, from_, search_.size(), insertUnits(), replacement_.size(), out_,
                      output_.constData() + output_.size());
    int32_t left = count;
    if (count > 0)
        findAndWrite(Finder(search_, searchCanOverlap_), input_, searchFrom, left, writer);
    out_ = writer.out();
    from_ = writer.from();
    return count - left;
}

void ReplaceRun::writeRest(QString& text) {
    out_ = std::copy(input_.cbegin() + from_, input_.cend(), out_);
    // Smaller in place: realloc gives the unused end back without moving the text.
    output_.resize(out_ - output_.constData());
    output_.squeeze();
    text = output_;
}

int32_t ReplaceRun::stopAt(int32_t stopping, QString& text) {
    // Back to the batch's start, and the occurrences before the stopping one written again.
    from_ = batchFrom_;
    out_ = batchOut_;
    writeOccurrences(batchSearchFrom_, stopping);
    writeRest(text);
    return written_ + stopping + 1;
}

int32_t ReplaceRun::finish(QString& text) {
    written_ += std::exchange(batchSize_, 0);
    if (written_ == 0)
        return 0;
    writeRest(text);
    return written_;
}

} // namespace detail
} // namespace yurane
