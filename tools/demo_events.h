#pragma once

#include <cstddef>
#include <string>

// Lines as a brenvad server sends them, for the demonstration stream and for
// bursts. `clock` is the time field, such as 14.05.32.

// The demonstration stream: ZVEI, FMS and POCSAG alarms with German texts,
// now and then a failure report and a line of another code. It repeats.
std::string demoEventLine(size_t index, const std::string& clock);

// Alarm lines only, the three kinds in turn, each with its number in its text.
std::string burstLine(size_t index);

// The current local time as HH.MM.SS (a colon would split the field).
std::string clockNow();
