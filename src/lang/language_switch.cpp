/*
 * Applies a language to a LanguageTarget in steps. It walks the fixed-text table in ranges,
 * rebuilds the two output-place captions around the folder numbers they show, and then refreshes
 * the current words the target holds. words_of_language and current_words_of_language build the
 * same words for callers that have no target.
 */
#include "lang/language_switch.h"

#include <string>

#include "lang/text_table.h"

namespace vardelo {

namespace {

constexpr std::string_view kFirstFolderNumber = "000";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Sets the fixed texts of the table from first to last, both included, in the
// table's order.
void set_fixed_texts(std::int32_t flag, TextTarget first, TextTarget last, LanguageTarget& target) {
    // inside turns true at the entry for first and stays true, so entries are set by their
    // position in the table. A first that is absent from the table sets nothing, and a last that
    // is absent runs on to the table's end.
    bool inside = false;
    for (const TextEntry& entry : text_table()) {
        inside = inside || entry.target == first;
        if (!inside) {
            continue;
        }
        target.set_text(entry.target, std::string(entry.in_language(flag)));
        if (entry.target == last) {
            return;
        }
    }
}

// Each caption is read just before it is rewritten, so the number it shows now,
// whether from the design, the first intake or the Desktop lookup, is kept.
void rebuild_output_place_captions(LanguageTarget& target) {
    // The prefix and marker read here must already be the new language's; apply_language writes
    // them into current_words before calling this.
    const FolderWords words = target.current_words().folder;

    const std::string beside_source = target.text(TextTarget::DirCurrent);
    // The number is a view into beside_source, a local copy, and is copied into the new string
    // before set_text runs, so rewriting the caption cannot invalidate it.
    target.set_text(TextTarget::DirCurrent,
                    "./" + words.folder_prefix + std::string(trailing_folder_number(beside_source)));

    const std::string on_desktop = target.text(TextTarget::DirPulpit);
    target.set_text(TextTarget::DirPulpit, words.desktop_marker + words.folder_prefix +
                                                std::string(trailing_folder_number(on_desktop)));
}

void set_status_words(std::int32_t flag, CurrentWords& words) {
    const WordTexts& texts = word_texts(flag);
    words.folder_status = texts.folder_status;
    words.ignore_status = texts.ignore_status;
    words.waiting_status = texts.waiting_status;
    words.done_status = texts.done_status;
    words.error_status = texts.error_status;
}

}  // namespace

FolderWords words_of_language(std::int32_t flag) {
    const WordTexts& texts = word_texts(flag);
    return FolderWords{std::string(texts.folder_prefix), std::string(texts.desktop_marker)};
}

CurrentWords current_words_of_language(std::int32_t flag) {
    CurrentWords words{words_of_language(flag), {}, {}, {}, {}, {}};
    set_status_words(flag, words);
    return words;
}

// Flag 0 gives 1; 1, 2 or any other value gives 0.
std::int32_t other_language_flag(std::int32_t flag) { return flag == 0 ? 1 : 0; }

std::string_view trailing_folder_number(std::string_view caption) {
    std::size_t start = caption.size();
    while (start > 0 && is_ascii_digit(caption[start - 1])) {
        --start;
    }
    if (start == caption.size()) {
        return kFirstFolderNumber;
    }
    return caption.substr(start);
}

void apply_language(std::int32_t flag, LanguageTarget& target) {
    target.set_language_flag(flag);
    set_fixed_texts(flag, TextTarget::ButtonLang, TextTarget::CheckBoxOpenDir, target);

    const FolderWords folder_words = words_of_language(flag);
    target.current_words().folder.folder_prefix = folder_words.folder_prefix;
    target.current_words().folder.desktop_marker = folder_words.desktop_marker;

    // GroupBoxDirectory is set alone, so the two captions that follow it in the step order can be
    // built before the next table range.
    set_fixed_texts(flag, TextTarget::GroupBoxDirectory, TextTarget::GroupBoxDirectory, target);
    rebuild_output_place_captions(target);
    set_fixed_texts(flag, TextTarget::ButtonOProgramie, TextTarget::HelpCaption, target);
    target.show_help_guide(is_english(flag));
    set_fixed_texts(flag, TextTarget::Column0, TextTarget::Column8, target);
    // Status words come last; with the folder words set above, the whole CurrentWords now matches
    // the flag.
    set_status_words(flag, target.current_words());
}

}  // namespace vardelo
