#pragma once

#include "World.h"

#include <functional>
#include <string>
#include <vector>

struct NamedAction {
    const char* name;
    std::function<Action(World&)> make;
    // How many times it is measured when fewer than the run's repetitions will do; 0 for those.
    int repetitions = 0;
};

// Every operator action the benchmark measures, in the order of the table.
std::vector<NamedAction> actions(const QString& base);

// A picture file's bytes, read as the floor of storing it reads them: into a buffer of the largest
// picture's size, at once.
std::vector<char> pictureBytes(const std::string& file);

// The file StorePicture takes: 660,000 bytes, the largest picture it accepts.
QString largestPicture(const QString& base);
