#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace yurane {

// The limit of a replace run from an optional count. Absent (invalid QVariant), not numeric, or 0:
// no limit (-1). Otherwise the value converted to a 32-bit signed integer (round half to even;
// out-of-range values clamp) is the limit; a negative limit means none too.
int32_t replaceLimitFromCount(const QVariant& count);

// How a run shares a long text among threads: rounds of `partsPerWorker` parts of `partUnits` units
// for each of `workers`, searched and written at once, the calling thread among the workers, each
// taking the next part not yet taken. With one worker, or a search whose occurrences could overlap,
// the run is the calling thread's alone.
struct WorkSharing {
    int workers;
    qsizetype partUnits;
    // More parts than workers: a worker that another program holds up on its core (two cores of a
    // busy machine) holds up the round by one small part, while the others take the rest.
    int partsPerWorker = 1;
};
// The work threads, on parts of the size worth a thread.
WorkSharing defaultWorkSharing();

namespace detail {

// A replace run without its hooks. Each batch of occurrences is found and written in one pass
// before the hooks are called for it, and kept when they let the run go on: the hooks, called once
// per occurrence, then stay inline in the caller's loop instead of costing a call through a
// function object each. The result is allocated once: at the input's size when replacing cannot
// lengthen the text (and shrunk in place at the end), else at its exact size from a first pass that
// counts the occurrences. A long text shared among threads is found and written a round at a time,
// each round one batch: every part counts its occurrences, and then writes them where the counts
// before it say its result begins.
class ReplaceRun {
public:
    static constexpr int32_t batchCapacity = 1024;

    ReplaceRun(const QString& text, const QString& search, const QString& replacement,
               int32_t limit, WorkSharing sharing);

    // Keeps the batch before, then finds and writes the next one, at most batchCapacity
    // occurrences (or a round's). Returns its size; 0 when none is left.
    int32_t nextBatch();
    // Ends the run at the occurrence `stopping` of the batch, which is not replaced; the text keeps
    // the replacements before it and then the rest as it was. Returns the count, stopping one
    // included.
    int32_t stopAt(int32_t stopping, QString& text);
    // Ends the run after the last batch. Returns the count.
    int32_t finish(QString& text);

    // The widest part copied in one step, when both sides have room for it.
    static constexpr qsizetype stepUnits = 16;

private:
    // Several threads find and write the occurrences of the next rounds until one has some, or the
    // end; returns how many.
    int32_t nextRound(int32_t wanted);
    // The occurrences in the whole text, up to reachable_.
    qsizetype countAll() const;
    int partsPerRound() const;
    void allocateOutput(qsizetype length);
    // The replacement as the writers copy it: padded when it is short.
    const QChar* insertUnits() const;
    // Where the search may begin: the block of the first occurrence, or -1 if there is none.
    qsizetype firstOccurrenceBlock() const;
    // Finds from `searchFrom` and writes up to `count` occurrences; returns how many it wrote.
    int32_t writeOccurrences(qsizetype searchFrom, int32_t count);
    // Ends the result with the input from where writing stopped.
    void writeRest(QString& text);

    // Own (shared) copies: the hooks may run code that reassigns the caller's strings.
    const QString input_;
    const QString search_;
    const QString replacement_;
    bool searchCanOverlap_ = false; // two occurrences could overlap: the search must skip one
    int32_t reachable_ = 0;         // at most this many occurrences: the count, or the limit
    int32_t written_ = 0;           // occurrences written and kept
    int32_t batchSize_ = 0;         // occurrences written ahead of their hooks
    qsizetype from_ = 0;            // where the input not yet written begins
    qsizetype batchFrom_ = 0;       // from_ and out_ where the batch began
    QChar* batchOut_ = nullptr;
    qsizetype batchSearchFrom_ = 0; // where its search began
    WorkSharing sharing_{1, 0, 1};  // rounds when workers > 1
    qsizetype roundFrom_ = 0;       // where the next round's search begins
    QString output_;
    QChar* out_ = nullptr;
    // The replacement followed by room, so that a short one is copied in one fixed-size step.
    char16_t paddedReplacement_[stepUnits] = {};
};

} // namespace detail

// Replaces the occurrences of `search` in `text` from left to right, without overlaps; an inserted
// replacement is never searched again. At most `limit` occurrences are replaced (no limit if it is
// negative). For each occurrence within the limit, `eventStep` is called and then `goOn` is
// asked; false stops the run at once, that occurrence not replaced. Returns the number of
// occurrences counted, the stopping one included; `text` holds the result (on a stop, the
// replacements made so far followed by the untouched rest). `text` may be reassigned by the
// hooks: the run works on its own copy and assigns its result at the end. An empty `search`
// returns 0 without calling the hooks. The hooks are any callables (lambdas, function pointers,
// std::function); being called once per occurrence, they should be cheap: a throttle belongs
// inside `eventStep`. A long text is shared among threads as `sharing` says.
template <typename EventStep, typename GoOn>
int32_t replaceText(QString& text, const QString& search, const QString& replacement, int32_t limit,
                    EventStep&& eventStep, GoOn&& goOn,
                    WorkSharing sharing = defaultWorkSharing()) {
    detail::ReplaceRun run(text, search, replacement, limit, sharing);
    for (int32_t size = run.nextBatch(); size > 0; size = run.nextBatch()) {
        for (int32_t occurrence = 0; occurrence < size; ++occurrence) {
            eventStep();
            if (!goOn()) {
                return run.stopAt(occurrence, text);
            }
        }
    }
    return run.finish(text);
}

} // namespace yurane
