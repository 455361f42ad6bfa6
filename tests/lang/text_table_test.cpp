/*
 * Checks the language text table against the rules the window code relies on. The step order must
 * list every text target once, in enum order. The table must hold one English and one Polish text
 * for each target except the two output-place captions. Flag 0 must select Polish and any other
 * flag English. Chosen texts must match their quotes exactly, and all texts must be well-formed
 * UTF-8 without control bytes or doubled blanks. The helpers build expected lists and validate
 * UTF-8 on their own, so the checks do not lean on the code under test.
 */
#include "lang/text_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vardelo {
namespace {

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no
// truncated or overlong sequences, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    // Walks one sequence at a time: the lead byte fixes the length, its payload bits and the
    // smallest code point that length may carry. For example C0 80 has lead C0, so length 2 and
    // code 0; the continuation adds 0, and 0 < 0x80 rejects it as overlong.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        // ASCII bytes are whole one-byte sequences and need no further checks.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            // Stray continuation bytes (10xxxxxx) and leads F8 to FF land here.
            return false;
        }
        // Written as a subtraction so it cannot overflow; i < size holds inside the loop.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, code points beyond U+10FFFF and UTF-16 surrogate values.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Yields every integer from ButtonLang to Column8. The list matches the enum only when its values
// are consecutive with those two at the ends.
std::vector<TextTarget> all_targets_in_declaration_order() {
    std::vector<TextTarget> targets;
    for (int value = static_cast<int>(TextTarget::ButtonLang); value <= static_cast<int>(TextTarget::Column8);
         ++value) {
        targets.push_back(static_cast<TextTarget>(value));
    }
    return targets;
}

// The two targets the tests treat as output places, which have no fixed text in the table.
bool is_output_place(TextTarget target) {
    return target == TextTarget::DirCurrent || target == TextTarget::DirPulpit;
}

TEST(TextTable, StepOrderNamesEveryTargetOnceInDeclarationOrder) {
    // The enum is declared in the order the texts are set; the two lists are
    // written separately, so a dropped or swapped step shows here.
    const std::span<const TextTarget> steps = text_targets_in_step_order();
    const std::vector<TextTarget> want = all_targets_in_declaration_order();
    ASSERT_EQ(steps.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(static_cast<int>(steps[i]), static_cast<int>(want[i])) << "at step position " << i;
    }
}

// The table skips the output places but otherwise follows step order, so row i must match the i-th
// non-output target. Both languages must be non-empty.
TEST(TextTable, HoldsEveryFixedTextOnceInStepOrder) {
    std::vector<TextTarget> want;
    for (TextTarget target : text_targets_in_step_order()) {
        if (!is_output_place(target)) {
            want.push_back(target);
        }
    }
    const std::span<const TextEntry> table = text_table();
    ASSERT_EQ(table.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(static_cast<int>(table[i].target), static_cast<int>(want[i])) << "at table row " << i;
        EXPECT_FALSE(table[i].english.empty()) << "row " << i;
        EXPECT_FALSE(table[i].polish.empty()) << "row " << i;
    }
}

// Besides has_fixed_text, text_of must refuse output places with invalid_argument whatever the
// flag.
TEST(TextTable, OutputPlaceCaptionsHaveNoFixedText) {
    for (TextTarget target : text_targets_in_step_order()) {
        EXPECT_EQ(has_fixed_text(target), !is_output_place(target)) << "target " << static_cast<int>(target);
    }
    EXPECT_THROW(text_of(TextTarget::DirCurrent, 0), std::invalid_argument);
    EXPECT_THROW(text_of(TextTarget::DirPulpit, 1), std::invalid_argument);
}

// Negative values and both int32 extremes must all give English, so no sign or range of the flag
// besides 0 selects Polish.
TEST(TextTable, ZeroIsPolishAndEveryOtherFlagEnglish) {
    const std::int32_t english_flags[] = {1, 2, -1, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()};
    for (const TextEntry& entry : text_table()) {
        EXPECT_EQ(text_of(entry.target, 0), entry.polish);
        for (std::int32_t flag : english_flags) {
            EXPECT_EQ(text_of(entry.target, flag), entry.english) << "flag " << flag;
        }
    }
}

// Expected texts for one target; string_view over literals, so the array needs no storage of its
// own.
struct QuotedText {
    TextTarget target;
    std::string_view english;
    std::string_view polish;
};

// Texts that other code or the user's eye relies on, checked against their
// quotes one by one.
const QuotedText kQuotedTexts[] = {
    {TextTarget::ButtonLang, "PL", "ENG"},
    {TextTarget::GroupBoxSize, " Output image size ", " Wynikowy rozmiar zdjęcia "},
    {TextTarget::ResSize2, "Medium", "Średnie"},
    {TextTarget::ResSizeU, "Custom", "Użytkownika"},
    {TextTarget::GroupBoxQuality, " Image quality ", " Jakość zdjęcia "},
    {TextTarget::CheckBoxOpenDir, "Open", "Otwórz"},
    {TextTarget::GroupBoxDirectory, " Output folder for resized images ",
     " Katalog docelowy dla zdjęć pomniejszonych "},
    {TextTarget::ButtonOProgramie, "About", "O programie"},
    {TextTarget::HelpCaption, "User Guide", "Instrukcja obsługi"},
    {TextTarget::LabelAbout1, "An easy-to-use tool for a fast way of changing the size of images.",
     "Łatwy w użyciu program do szybkiej zmiany wielkości zdjęć."},
    {TextTarget::Column1, "Width", "Szerokość"},
    {TextTarget::Column4, "outHeight", "wyn.Wysokość"},
    {TextTarget::Column5, "Status", "Status"},
    {TextTarget::Column8, "Out Size", "Wyn.Rozmiar"},
};

// Flag 1 stands for English and 0 for Polish throughout these tests.
TEST(TextTable, QuotedTextsAreExact) {
    for (const QuotedText& quoted : kQuotedTexts) {
        EXPECT_EQ(text_of(quoted.target, 1), quoted.english) << "target " << static_cast<int>(quoted.target);
        EXPECT_EQ(text_of(quoted.target, 0), quoted.polish) << "target " << static_cast<int>(quoted.target);
    }
}

// Each group box caption, in both languages, must start and end with exactly one blank. " ab "
// passes, "  ab " fails.
TEST(TextTable, GroupBoxCaptionsBeginAndEndWithOneBlank) {
    const TextTarget group_boxes[] = {TextTarget::GroupBoxSize, TextTarget::GroupBoxQuality,
                                      TextTarget::GroupBoxDirectory};
    for (TextTarget target : group_boxes) {
        for (std::int32_t flag : {0, 1}) {
            const std::string_view caption = text_of(target, flag);
            // At least three characters keep caption[1] and caption[size - 2] in range and make
            // them different from the end bytes.
            ASSERT_GE(caption.size(), 3u);
            const bool one_blank_first = caption.front() == ' ' && caption[1] != ' ';
            const bool one_blank_last = caption.back() == ' ' && caption[caption.size() - 2] != ' ';
            EXPECT_TRUE(one_blank_first && one_blank_last) << "have \"" << caption << "\"";
        }
    }
}

// Only the Polish guide quotes the word, and the English text must contain no double quote at all.
TEST(TextTable, PolishGrabWordStandsBetweenDoubleQuotes) {
    const std::string_view polish = text_of(TextTarget::LabelUG3, 0);
    EXPECT_NE(polish.find("zdjęcia \"złap\" myszką"), std::string_view::npos) << "have " << polish;
    EXPECT_EQ(text_of(TextTarget::LabelUG3, 1).find('"'), std::string_view::npos);
}

// Bytes below 0x20 count as control bytes; the blank check looks for any two adjacent spaces.
TEST(TextTable, EveryTextIsValidUtf8WithoutStrayBlanksOrControls) {
    auto check = [](std::string_view text, TextTarget target) {
        EXPECT_TRUE(is_valid_utf8(text)) << "target " << static_cast<int>(target) << ": " << text;
        for (char c : text) {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "control byte in " << text;
        }
        EXPECT_EQ(text.find("  "), std::string_view::npos) << "double blank in \"" << text << "\"";
    };
    for (const TextEntry& entry : text_table()) {
        check(entry.english, entry.target);
        check(entry.polish, entry.target);
    }
}

TEST(TextTable, PolishDiacriticsAreUtf8Bytes) {
    // Spelled out as bytes so that a wrong source encoding cannot make both
    // sides of the comparison wrong in the same way.
    EXPECT_EQ(word_texts(0).error_status, "B\xC5\x82\xC4\x85" "d");
    EXPECT_EQ(text_of(TextTarget::GroupBoxSize, 0), " Wynikowy rozmiar zdj\xC4\x99" "cia ");
    EXPECT_EQ(text_of(TextTarget::ResSize2, 0), "\xC5\x9A" "rednie");

    // Joins every Polish text so each letter is looked for once across the whole table.
    std::string all_polish;
    for (const TextEntry& entry : text_table()) {
        all_polish += entry.polish;
    }
    std::string missing;
    for (std::string_view letter : {"ą", "ć", "ę", "ł", "ó", "ś", "ź", "ż", "Ś", "Ż", "Ł"}) {
        if (all_polish.find(letter) == std::string::npos) {
            missing += std::string(letter) + " ";
        }
    }
    // Compared with an empty string so a failure prints exactly the letters not found.
    EXPECT_EQ(missing, "") << "letters that no Polish text contains";
}

}  // namespace
}  // namespace vardelo
