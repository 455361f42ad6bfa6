/*
 * Checks that apply_language drives a RecordingTarget in a fixed order. It stores the language
 * flag first, then sets one text per target in text_targets_in_step_order, shows the help guide
 * between the help caption and the first column, and replaces the current words at set steps.
 * designed_windows gives each test windows in their first-show state, including two output-folder
 * captions whose trailing numbers must survive any switch. Further tests pin the helpers: flag 0
 * is Polish and every other flag English, other_language_flag turns 0 into 1 and everything else
 * into 0, and trailing_folder_number keeps the final run of digits or falls back to "000".
 */
#include "lang/language_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/recording_target.h"
#include "lang/text_table.h"

namespace vardelo {
namespace {

using testing::RecordedCall;
using testing::RecordingTarget;

// The lowest 32-bit value joins the flags to check that even the far end of the nonzero range
// counts as English and switches to zero.
constexpr std::int32_t kMinFlag = std::numeric_limits<std::int32_t>::min();

// The windows as the first show finds them: design texts everywhere, the two
// output places with their numbers, and the given current words.
RecordingTarget designed_windows(const CurrentWords& words) {
    // Each target gets a distinct design text, so a target the switch skips keeps a text no
    // language gives it.
    RecordingTarget windows;
    for (TextTarget target : text_targets_in_step_order()) {
        windows.texts[target] = "design " + std::to_string(static_cast<int>(target));
    }
    // These captions end in 000 and 003, the numbers the switch must carry into the new language's
    // caption.
    windows.texts[TextTarget::DirCurrent] = "./zdjecia_000";
    windows.texts[TextTarget::DirPulpit] = "PULPIT/ zdjecia_003";
    windows.words = words;
    return windows;
}

// Only labels failure messages; it follows the same rule as words_of_language, where zero is
// Polish and anything else English.
std::string language_name(std::int32_t flag) { return flag == 0 ? "Polish" : "English"; }

// Each test below runs once per flag in the Flags instantiation.
class ApplyLanguageInOrder : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ApplyLanguageInOrder, SetsEveryTargetInStepOrderWithItsText) {
    const std::int32_t flag = GetParam();
    const WordTexts& want_words = word_texts(flag);
    // Starting from the other language's words makes every word change visible.
    RecordingTarget windows = designed_windows(current_words_of_language(other_language_flag(flag)));

    apply_language(flag, windows);

    ASSERT_FALSE(windows.calls.empty());
    EXPECT_EQ(windows.calls.front().kind, RecordedCall::Kind::SetLanguageFlag) << "the flag is stored first";
    ASSERT_EQ(windows.calls_of(RecordedCall::Kind::SetLanguageFlag).size(), 1u);
    EXPECT_EQ(windows.language_flag, flag);

    const std::vector<RecordedCall> texts = windows.calls_of(RecordedCall::Kind::SetText);
    const std::span<const TextTarget> steps = text_targets_in_step_order();
    // There is exactly one SetText per target, in step order, so the i-th text call must belong to
    // the i-th step.
    ASSERT_EQ(texts.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TextTarget target = steps[i];
        ASSERT_EQ(static_cast<int>(texts[i].target), static_cast<int>(target)) << "at step position " << i;
        std::string want;
        // The output captions keep the numbers from designed_windows, 000 and 003, behind the new
        // language's prefix and marker; every other target takes its text_of entry.
        if (target == TextTarget::DirCurrent) {
            want = "./" + std::string(want_words.folder_prefix) + "000";
        } else if (target == TextTarget::DirPulpit) {
            want = std::string(want_words.desktop_marker) + std::string(want_words.folder_prefix) + "003";
        } else {
            want = text_of(target, flag);
        }
        EXPECT_EQ(texts[i].text, want) << "target " << static_cast<int>(target);
    }
}

TEST_P(ApplyLanguageInOrder, ShowsTheGuideAfterTheHelpCaptionAndBeforeTheColumns) {
    const std::int32_t flag = GetParam();
    RecordingTarget windows = designed_windows(CurrentWords{});

    apply_language(flag, windows);

    ASSERT_EQ(windows.calls_of(RecordedCall::Kind::ShowHelpGuide).size(), 1u);
    EXPECT_EQ(windows.english_guide_shown, flag != 0) << language_name(flag);
    // Takes the index of the guide call among all recorded calls; the assert above makes it the
    // only one.
    int guide = -1;
    for (std::size_t i = 0; i < windows.calls.size(); ++i) {
        if (windows.calls[i].kind == RecordedCall::Kind::ShowHelpGuide) {
            guide = static_cast<int>(i);
        }
    }
    // At least the flag store must come first; position_of_text indexes the same call list, so the
    // guide must sit exactly between the HelpCaption and Column0 texts.
    ASSERT_GE(guide, 1);
    EXPECT_EQ(guide, windows.position_of_text(TextTarget::HelpCaption) + 1);
    EXPECT_EQ(guide + 1, windows.position_of_text(TextTarget::Column0));
}

TEST_P(ApplyLanguageInOrder, ReplacesTheCurrentWordsAtTheirSteps) {
    const std::int32_t flag = GetParam();
    const CurrentWords before = current_words_of_language(other_language_flag(flag));
    const CurrentWords after = current_words_of_language(flag);
    // Old and new words must differ, or the checks below could not tell when they changed; flag
    // 2's other language is 0, so it too starts from Polish.
    ASSERT_NE(before, after);
    RecordingTarget windows = designed_windows(before);

    apply_language(flag, windows);

    const int open_position = windows.position_of_text(TextTarget::CheckBoxOpenDir);
    const int directory_position = windows.position_of_text(TextTarget::GroupBoxDirectory);
    const int column_position = windows.position_of_text(TextTarget::Column8);
    ASSERT_TRUE(open_position >= 0 && directory_position >= 0 && column_position >= 0)
        << "have positions " << open_position << ", " << directory_position << ", " << column_position;
    const RecordedCall& open_option = windows.calls[open_position];
    const RecordedCall& directory_box = windows.calls[directory_position];
    const RecordedCall& last_column = windows.calls[column_position];
    // words_at_call holds the words as they stood when each call was recorded.
    EXPECT_EQ(open_option.words_at_call, before) << "the folder words change after the Open option";
    EXPECT_EQ(directory_box.words_at_call.folder, after.folder) << "and before the output folder box";
    EXPECT_EQ(last_column.words_at_call.waiting_status, before.waiting_status)
        << "the status words change after the last column";
    EXPECT_EQ(windows.words, after);
}

INSTANTIATE_TEST_SUITE_P(Flags, ApplyLanguageInOrder, ::testing::Values(0, 1, 2, -1, kMinFlag));

TEST(ApplyLanguage, BeforeFirstShowStatusWordsAreEmptyAndAllSevenAreSet) {
    CurrentWords loaded;
    // Only the folder words are loaded and the other five start empty; one apply must fill all
    // seven.
    loaded.folder = words_of_language(0);
    RecordingTarget windows = designed_windows(loaded);

    apply_language(0, windows);

    EXPECT_EQ(windows.words, current_words_of_language(0));
}

TEST(ApplyLanguage, TwoPressesRestoreEveryTextAndKeepTheNumbers) {
    // The first apply puts every target into Polish; its texts and words are the snapshot the two
    // presses must restore.
    RecordingTarget windows = designed_windows(CurrentWords{words_of_language(0), {}, {}, {}, {}, {}});
    apply_language(0, windows);
    const auto texts_in_polish = windows.texts;
    const CurrentWords words_in_polish = windows.words;

    apply_language(other_language_flag(0), windows);
    EXPECT_EQ(windows.language_flag, 1);
    // The output captions carry 000 and 003 into English, and the language button names the
    // language a press would switch to.
    EXPECT_EQ(windows.text(TextTarget::DirCurrent), "./images_000");
    EXPECT_EQ(windows.text(TextTarget::DirPulpit), "DESKTOP/ images_003");
    EXPECT_EQ(windows.text(TextTarget::ButtonLang), "PL");

    apply_language(other_language_flag(1), windows);
    EXPECT_EQ(windows.language_flag, 0);
    EXPECT_EQ(windows.text(TextTarget::DirCurrent), "./zdjecia_000");
    EXPECT_EQ(windows.text(TextTarget::DirPulpit), "PULPIT/ zdjecia_003");
    EXPECT_EQ(windows.words, words_in_polish);
    EXPECT_EQ(windows.english_guide_shown, false);
    for (TextTarget target : text_targets_in_step_order()) {
        EXPECT_EQ(windows.text(target), texts_in_polish.at(target)) << "target " << static_cast<int>(target);
    }
}

TEST(ApplyLanguage, LoadedFlagTwoIsEnglishUntilTheButtonIsPressed) {
    RecordingTarget windows = designed_windows(CurrentWords{words_of_language(2), {}, {}, {}, {}, {}});

    apply_language(2, windows);
    // Flag 2 is stored unchanged, yet the button, the guide and all the words show English.
    EXPECT_EQ(windows.language_flag, 2) << "the loaded value stays as loaded";
    EXPECT_EQ(windows.text(TextTarget::ButtonLang), "PL");
    EXPECT_EQ(windows.english_guide_shown, true);
    EXPECT_EQ(windows.words, current_words_of_language(1));

    // other_language_flag(2) is 0, so the first press from a loaded 2 lands on Polish and only the
    // second reaches 1.
    const std::int32_t first_press = other_language_flag(*windows.language_flag);
    apply_language(first_press, windows);
    EXPECT_EQ(windows.language_flag, 0);
    EXPECT_EQ(windows.text(TextTarget::ButtonLang), "ENG");

    const std::int32_t second_press = other_language_flag(*windows.language_flag);
    apply_language(second_press, windows);
    EXPECT_EQ(windows.language_flag, 1);
    EXPECT_EQ(windows.text(TextTarget::ButtonLang), "PL");
}

struct CaptionCase {
    TextTarget target;
    std::string before;
    std::int32_t flag;
    std::string want;
};

TEST(ApplyLanguage, OutputPlaceCaptionKeepsItsWholeNumber) {
    // Numbers longer than three digits are kept whole; a caption with no trailing digits, even an
    // empty one, gets 000.
    const CaptionCase cases[] = {
        {TextTarget::DirCurrent, "./zdjecia_1000", 1, "./images_1000"},
        {TextTarget::DirPulpit, "PULPIT/ zdjecia_12345", 1, "DESKTOP/ images_12345"},
        {TextTarget::DirCurrent, "./images_007", 0, "./zdjecia_007"},
        {TextTarget::DirPulpit, "DESKTOP/ images_000", 0, "PULPIT/ zdjecia_000"},
        {TextTarget::DirCurrent, "./images_", 0, "./zdjecia_000"},
        {TextTarget::DirPulpit, "", 1, "DESKTOP/ images_000"},
    };
    for (const CaptionCase& test : cases) {
        RecordingTarget windows = designed_windows(CurrentWords{});
        // The chosen caption is overwritten after designed_windows, so each case starts from its
        // own text.
        windows.texts[test.target] = test.before;
        apply_language(test.flag, windows);
        EXPECT_EQ(windows.text(test.target), test.want) << "from \"" << test.before << "\"";
    }
}

TEST(TrailingFolderNumber, TakesTheWholeRunOfDigitsAtTheEnd) {
    const struct {
        std::string_view caption;
        std::string_view want;
    } cases[] = {
        {"./zdjecia_000", "000"},
        {"PULPIT/ zdjecia_003", "003"},
        {"./zdjecia_1000", "1000"},
        {"./images_123456789012345678901234567890", "123456789012345678901234567890"},
        {"zdjęcia_042", "042"},
        {"7", "7"},
        {"./images_12a", "000"},
        {"./images_", "000"},
        {"", "000"},
        {"./images_\xD9\xA3", "000"},  // an Arabic-Indic three is no folder digit
    };
    // A caption ending in a non-digit yields 000 even with digits just before it, as with 12a, and
    // a thirty-digit run comes back whole as text.
    for (const auto& test : cases) {
        EXPECT_EQ(trailing_folder_number(test.caption), test.want) << "caption \"" << test.caption << "\"";
    }
}

TEST(WordsOfLanguage, ZeroIsPolishAndAnyOtherFlagEnglish) {
    const struct {
        std::int32_t flag;
        FolderWords want;
    } cases[] = {
        {0, {"zdjecia_", "PULPIT/ "}},
        {1, {"images_", "DESKTOP/ "}},
        {2, {"images_", "DESKTOP/ "}},
        {-1, {"images_", "DESKTOP/ "}},
        {kMinFlag, {"images_", "DESKTOP/ "}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(words_of_language(test.flag), test.want) << "flag " << test.flag;
    }
}

TEST(CurrentWordsOfLanguage, AllSevenWordsOfEachLanguage) {
    // The folder pair counts as two words, so with the five others each language has seven.
    const CurrentWords polish{{"zdjecia_", "PULPIT/ "}, "Katalog", "Ignoruj", "Czeka", "Gotowe", "Błąd"};
    const CurrentWords english{{"images_", "DESKTOP/ "}, "Folder", "Ignore", "Waiting", "Done", "Error"};
    EXPECT_EQ(current_words_of_language(0), polish);
    EXPECT_EQ(current_words_of_language(1), english);
    // -7 reads as English, like every nonzero flag.
    EXPECT_EQ(current_words_of_language(-7), english);
}

TEST(OtherLanguageFlag, PolishGoesToOneAndAnythingElseToZero) {
    const struct {
        std::int32_t flag;
        std::int32_t want;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {-1, 0}, {kMinFlag, 0}};
    for (const auto& test : cases) {
        EXPECT_EQ(other_language_flag(test.flag), test.want) << "from flag " << test.flag;
    }
}

}  // namespace
}  // namespace vardelo
