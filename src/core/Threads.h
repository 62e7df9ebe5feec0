#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace yurane {

// Threads for passes over long texts: as many as the processor has cores, up to 8 (more add no
// speed to passes bound by memory).
int workThreads();

// The least text, in UTF-16 units (2 MiB), worth a thread of its own: waking one costs a shorter
// part more than it saves.
constexpr qsizetype threadPartUnits = qsizetype(1) << 20;

// Lets go of a text, on a work thread when it is long and this is its last reference: giving back
// the memory of a long text on small pages takes tens of milliseconds, and of one of a megabyte
// a quarter of one.
void letGoAside(QString text);

// Calls work(i) once for every i below count, on the calling thread and on threads kept for such
// work (no more threads in all than workThreads()), at once; returns once all are done. The work
// must not throw.
void acrossThreads(int count, const std::function<void(int)>& work);

} // namespace yurane
