#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace vardelo {

// The modification time that a copy carries when its time goes through a DOS
// date and time: the time rounded down to an even second, or nothing when its
// local date lies outside the years 1980 to 2107 that a DOS date can hold.
std::optional<std::time_t> dos_representable_time(std::time_t modification_time);

// Gives the output the source's modification time as a DOS date and time
// carries it. Nothing fails: when the source cannot be read, its time has no
// DOS form, or the output cannot be changed, the output keeps its own time.
// Only the modification time changes.
void copy_modification_time(const std::string& source, const std::string& output);

}  // namespace vardelo
