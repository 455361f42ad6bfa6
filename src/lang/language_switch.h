#pragma once

#include <cstdint>
#include <string_view>

#include "lang/current_words.h"
#include "lang/language_target.h"

namespace vardelo {

// The folder prefix and desktop marker of a language: "zdjecia_" and "PULPIT/ "
// for flag 0, "images_" and "DESKTOP/ " for any other flag. The window takes
// them at creation, before the first full application of its language.
FolderWords words_of_language(std::int32_t flag);

// All seven current words of a language.
CurrentWords current_words_of_language(std::int32_t flag);

// The flag that the language button selects: 1 from Polish (0), 0 from any
// other flag, so every non-zero flag counts as English.
std::int32_t other_language_flag(std::int32_t flag);

// The folder number that ends an output-place caption: the whole run of ASCII
// digits at its end, so that "./zdjecia_1000" gives "1000". A caption without
// digits at its end gives "000", the number of a first output folder.
std::string_view trailing_folder_number(std::string_view caption);

// Stores the flag and sets every language-dependent text of the three windows
// in the fixed order, then the current words. The two output-place captions are
// rebuilt with the new prefix and marker around the number they showed before,
// so the number survives every switch. Never fails unless the target does.
void apply_language(std::int32_t flag, LanguageTarget& target);

}  // namespace vardelo
