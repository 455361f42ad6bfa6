#pragma once

#include <stdexcept>
#include <string>

#include "settings/settings_target.h"

namespace vardelo {

// A failed read or write of the settings store. The message is the one to show.
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Opens the hive at default_hive_path(), creating the key
// "Software\Tolvenk\Vardelo" when it is missing, reads and applies each value
// in turn, and closes the hive (which writes the file only when it changed).
// Values in order, with their defaults:
//   ImageSize: UserDefined (custom size text, 320), Size1Sel (Small, off),
//     Size2Sel (Medium, on), Size3Sel (Large, off), Size4Sel (Original, off),
//     Size5Sel (Custom, off), Size6Sel (Very large, off);
//   ImageCompression: Compr1Sel (off), Compr2Sel (on), Compr3Sel (off);
//   DestinationDir: Current (off), Desktop (on), Open (on);
//   WindowPosition: Left, Top (the window's current left and top);
//   Settings: Language (0).
// A value of another type than REG_SZ or REG_DWORD stops the load there with
// SettingsError "Invalid data type for 'NAME'" ("Failed to get data for 'NAME'"
// when its data is longer than four bytes): what was applied before it stays
// applied, the rest keeps its state. A hive file that cannot be opened or
// written throws SettingsError naming the file and the reason. A file that is
// not a registry export is set aside and the load goes on with the defaults.
void load_settings(SettingsTarget& target);
void load_settings(SettingsTarget& target, const std::string& hive_path);

// Writes, in order: UserDefined (the custom size text when it reads as a
// number above 0, else "1024"), the twelve flags above as "1" or "0", Left and
// Top unless the window is maximised, and Language. Left, Top and Language are
// REG_DWORD unless they already exist as REG_SZ, which stay strings. Throws
// SettingsError "Failed to create key SECTION" or "Failed to set data for
// 'NAME'" when the hive refuses a write (the values written before it are
// still saved), and SettingsError naming the file and the reason when the file
// cannot be written; the old file then stays as it was.
void save_settings(const SettingsTarget& target);
void save_settings(const SettingsTarget& target, const std::string& hive_path);

}  // namespace vardelo
