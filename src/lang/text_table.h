#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "lang/language_target.h"

namespace vardelo {

// 0 is Polish. Every other flag is English, including values such as 2 that a
// settings store may hold; they stay as loaded until the user switches.
constexpr bool is_english(std::int32_t flag) { return flag != 0; }

// One fixed text of the three windows in both languages. Texts are UTF-8 and
// exact: a blank at either end belongs to the text.
struct TextEntry {
    TextTarget target;
    std::string_view english;
    std::string_view polish;

    std::string_view in_language(std::int32_t flag) const { return is_english(flag) ? english : polish; }
};

// The fixed texts, in the order in which applying a language sets them. The two
// output-place captions are not here: they are built from the current words
// around the folder number they already show.
std::span<const TextEntry> text_table();

// Every text target that applying a language sets, in the order it sets them,
// the two output-place captions included.
std::span<const TextTarget> text_targets_in_step_order();

// False only for the two output-place captions.
bool has_fixed_text(TextTarget target);

// The fixed text of a target in the language of the flag. Throws
// std::invalid_argument for a target without a fixed text.
std::string_view text_of(TextTarget target, std::int32_t flag);

// The seven current words of one language as fixed texts.
struct WordTexts {
    std::string_view folder_prefix;
    std::string_view desktop_marker;
    std::string_view folder_status;
    std::string_view ignore_status;
    std::string_view waiting_status;
    std::string_view done_status;
    std::string_view error_status;
};

const WordTexts& word_texts(std::int32_t flag);

}  // namespace vardelo
