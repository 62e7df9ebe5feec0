/*
 * Replaces a search string batch by batch, each batch written before the caller agrees to it. The
 * constructor settles the limit, whether threads share the work and, for a lengthening
 * replacement, the output's size. nextBatch then moves from_ through the input and out_ through
 * the output together, alone or through nextRound; calling it again confirms the batch before.
 * stopAt rewinds to the batch's start, finish confirms what is left, and both end the run.
 */
#include "core/ReplaceEngine.h"

#include "core/Finder.h"
#include "core/NumberText.h"
#include "core/PageAdvice.h"
#include "core/PartWriter.h"
#include "core/SharedParts.h"
#include "core/Threads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace yurane {
namespace {

constexpr int32_t noLimit = -1;

// A length beyond qsizetype could never be allocated: fail as running out of memory does.
qsizetype resultLength(qsizetype inputLength, int32_t found, qsizetype growthPerOccurrence) {
    // Dividing keeps the test itself from overflowing; `found` must be above 0, which the
    // constructor checks first. 10 units with 3 occurrences growing by 3 give 19.
    if (growthPerOccurrence > (std::numeric_limits<qsizetype>::max() - inputLength) / found) {
        throw std::bad_alloc();
    }
    return inputLength + found * growthPerOccurrence;
}

} // namespace

int32_t replaceLimitFromCount(const QVariant& count) {
    bool numeric = false;
    const double value = count.toDouble(&numeric);
    if (!numeric || std::isnan(value)) {
        return noLimit;
    }
    // 0.5 rounds to 0 and so means no limit, while 1.5 and 2.5 both give 2.
    const int32_t limit = roundHalfEven(value);
    return limit == 0 ? noLimit : limit;
}

WorkSharing defaultWorkSharing() {
    constexpr int partsPerWorker = 4;
    return {workThreads(), threadPartUnits / partsPerWorker, partsPerWorker};
}

namespace detail {

ReplaceRun::ReplaceRun(const QString& text, const QString& search, const QString& replacement,
                       int32_t limit, WorkSharing sharing)
    : input_(text), search_(search), replacement_(replacement) {
    // reachable_ stays 0 and sharing_ at one worker, so nextBatch returns 0 and finish leaves the
    // text alone.
    if (search_.isEmpty()) {
        return;
    }
    // The count is 32 bits wide, so a run without a limit still ends at its largest value.
    reachable_ = limit >= 0 ? limit : std::numeric_limits<int32_t>::max();
    searchCanOverlap_ = canOverlap(search_);
    // With parts no shorter than the search string, an occurrence reaches at most into the next
    // part. With 1000 units a part and 4 parts a worker, sharing begins at 8000 units.
    if (sharing.workers > 1 && !searchCanOverlap_ && sharing.partUnits >= search_.size() &&
        input_.size() >= 2 * sharing.partUnits * sharing.partsPerWorker) {
        sharing_ = sharing;
    }
    if (replacement_.size() > search_.size()) {
        // The shared count ignores the limit, so the smaller number is taken.
        reachable_ = std::min<qsizetype>(countAll(), reachable_);
        if (reachable_ > 0) {
            allocateOutput(
                resultLength(input_.size(), reachable_, replacement_.size() - search_.size()));
        }
    }
    std::copy_n(replacement_.utf16(), std::min(replacement_.size(), stepUnits), paddedReplacement_);
}

void ReplaceRun::allocateOutput(qsizetype length) {
    // Built in one pass into one buffer: linear time, memory of input plus output.
    output_ = QString(length, Qt::Uninitialized);
    out_ = output_.data();
    adviseLargeBuffer(out_, length * qsizetype(sizeof(QChar)));
}

qsizetype ReplaceRun::countAll() const {
    const Finder finder(search_, searchCanOverlap_);
    if (sharing_.workers == 1) {
        return countOccurrences(finder, input_, reachable_);
    }
    // Counts start positions, not units: a search of 3 in 10 units can start at 0 to 7, so this is
    // 8.
    const qsizetype searchEnd = input_.size() - search_.size() + 1;
    const int count = partsPerRound();
    std::vector<Part> parts = partsOf(0, searchEnd, (searchEnd + count - 1) / count, count);
    return countParts(finder, input_, parts);
}

int32_t ReplaceRun::nextBatch() {
    written_ += std::exchange(batchSize_, 0);
    if (sharing_.workers > 1) {
        batchSize_ = nextRound(reachable_ - written_);
        return batchSize_;
    }
    const int32_t wanted = std::min(reachable_ - written_, batchCapacity);
    if (wanted <= 0) {
        return 0;
    }
    batchSearchFrom_ = from_;
    if (output_.isNull()) {
        // Replacing cannot lengthen the text, so its size is room enough; a text without an
        // occurrence gets no buffer.
        batchSearchFrom_ = firstOccurrenceBlock();
        if (batchSearchFrom_ < 0) {
            return 0;
        }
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
            partsOf(roundFrom_, searchEnd, sharing_.partUnits, partsPerRound());
        const qsizetype found = countParts(finder, input_, parts);
        if (found == 0) {
            // Only the search moves on: from_ stays behind, and the first part of the next round
            // with an occurrence copies the skipped stretch too.
            roundFrom_ = parts.back().end;
            continue;
        }
        if (output_.isNull()) {
            allocateOutput(input_.size()); // replacing cannot lengthen the text
        }
        batchFrom_ = from_;
        batchOut_ = out_;
        batchSearchFrom_ = roundFrom_;
        if (found > wanted) { // the limit ends the run inside this round
            // roundFrom_ can stay as it is: the limit is used up, so the next call gets a `wanted`
            // of 0.
            return writeOccurrences(roundFrom_, wanted);
        }
        const qsizetype growth = replacement_.size() - search_.size();
        for (Part& part : parts) {
            // The text's last part may be shorter than the occurrence that reaches into it.
            part.until = std::max(part.until, from_);
            part.from = from_;
            part.out = out_;
            // Each part starts where the one before ends, so this loop runs in order before the
            // threads start. 100 units with 4 occurrences and a growth of 2 take 108; a shorter
            // replacement makes the growth negative.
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

int ReplaceRun::partsPerRound() const {
    return sharing_.workers * sharing_.partsPerWorker;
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
    // The padding lets a writer read a full step of 16 units even from a one-unit replacement; the
    // QString's own buffer promises no such room.
    return replacement_.size() <= stepUnits ? reinterpret_cast<const QChar*>(paddedReplacement_)
                                            : replacement_.constData();
}

int32_t ReplaceRun::writeOccurrences(qsizetype searchFrom, int32_t count) {
    PartWriter writer(input_, from_, search_.size(), insertUnits(), replacement_.size(), out_,
                      output_.constData() + output_.size());
    int32_t left = count;
    if (count > 0) {
        findAndWrite(Finder(search_, searchCanOverlap_), input_, searchFrom, left, writer);
    }
    out_ = writer.out();
    from_ = writer.from();
    // `left` is counted down for each occurrence written, so a result below `count` means the
    // input ran out.
    return count - left;
}

// Must come last: squeeze may move the buffer, after which out_ no longer points into it.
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
    // With 1024 occurrences kept and a stop at index 2, two are written again and 1027 is
    // returned.
    return written_ + stopping + 1;
}

int32_t ReplaceRun::finish(QString& text) {
    // Already 0 after replaceText's loop, so nothing is counted twice.
    written_ += std::exchange(batchSize_, 0);
    if (written_ == 0) {
        return 0;
    }
    writeRest(text);
    return written_;
}

} // namespace detail
} // namespace yurane
