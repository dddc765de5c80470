#pragma once

#include <QString>

#include <optional>

// The two sides of the memory measurement, each run in a child process of its own: the Search
// window loaded and a state listed, or the same results through the floor. Each prints its
// peak resident memory in kB.
int peakMemoryOurs(const QString& home);

// This process's peak resident memory (VmHWM) in kB; -1 when unknown.
long peakKb();
// Runs this program again as `--MODE=HOME` and reads the peak it prints.
std::optional<long> childPeak(const char* mode, const QString& home);
int peakMemoryFloor(const QString& home);

// This process's peak resident memory (VmHWM) in kB, -1 when it cannot be read.
long peakKb();
