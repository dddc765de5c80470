#pragma once

#include <QString>

// The two sides of the memory measurement, each run in a child process of its own: the Search
// window loaded and a state listed, or the same results through the floor. Each prints its
// peak resident memory in kB.
int peakMemoryOurs(const QString& home);
// The high-water mark of this process's resident memory (VmHWM), in kB; -1 when unknown.
long peakResidentKb();
int peakMemoryFloor(const QString& home);
