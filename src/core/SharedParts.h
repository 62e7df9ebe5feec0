#pragma once

#include "core/Finder.h"

#include <QChar>
#include <QStringView>

#include <vector>

namespace yurane::detail {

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
std::vector<Part> partsOf(qsizetype begin, qsizetype end, qsizetype partUnits, int most);

// Counts the parts on the threads and returns their sum.
qsizetype countParts(const Finder& finder, QStringView input, std::vector<Part>& parts);

// Writes a part's occurrences and the text after them up to the next part's. Its writer sees the
// input end there, so its steps never write into the next part's result.
void writePart(const Finder& finder, QStringView input, const Part& part, const QChar* insert,
               qsizetype insertSize);

} // namespace yurane::detail
