#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lang/language_target.h"

namespace vardelo {

// Readable failure messages for the words in gtest comparisons.
inline void PrintTo(const FolderWords& words, std::ostream* out) {
    *out << "{\"" << words.folder_prefix << "\", \"" << words.desktop_marker << "\"}";
}

inline void PrintTo(const CurrentWords& words, std::ostream* out) {
    *out << "{";
    PrintTo(words.folder, out);
    *out << ", \"" << words.folder_status << "\", \"" << words.ignore_status << "\", \""
         << words.waiting_status << "\", \"" << words.done_status << "\", \"" << words.error_status << "\"}";
}

}  // namespace vardelo

namespace vardelo::testing {

// One call that applying a language made on the windows, with the current words
// as they stood when the call arrived, so the order of the word changes relative
// to the texts can be checked too.
struct RecordedCall {
    enum class Kind { SetLanguageFlag, SetText, ShowHelpGuide };
    Kind kind;
    std::int32_t flag = 0;          // SetLanguageFlag
    TextTarget target{};            // SetText
    std::string text;               // SetText
    bool english_guide = false;     // ShowHelpGuide
    CurrentWords words_at_call;
};

// Stands in for the three windows: keeps every text it is given and logs every
// call in order. Texts never set read as they were designed.
class RecordingTarget : public LanguageTarget {
public:
    std::map<TextTarget, std::string> texts;
    CurrentWords words;
    std::optional<std::int32_t> language_flag;
    std::optional<bool> english_guide_shown;
    std::vector<RecordedCall> calls;

    void set_language_flag(std::int32_t flag) override {
        language_flag = flag;
        calls.push_back({RecordedCall::Kind::SetLanguageFlag, flag, {}, {}, false, words});
    }

    std::string text(TextTarget target) const override {
        const auto found = texts.find(target);
        return found == texts.end() ? std::string() : found->second;
    }

    void set_text(TextTarget target, const std::string& text) override {
        texts[target] = text;
        calls.push_back({RecordedCall::Kind::SetText, 0, target, text, false, words});
    }

    void show_help_guide(bool english) override {
        english_guide_shown = english;
        calls.push_back({RecordedCall::Kind::ShowHelpGuide, 0, {}, {}, english, words});
    }

    CurrentWords& current_words() override { return words; }

    std::vector<RecordedCall> calls_of(RecordedCall::Kind kind) const {
        std::vector<RecordedCall> found;
        for (const RecordedCall& call : calls) {
            if (call.kind == kind) {
                found.push_back(call);
            }
        }
        return found;
    }

    // Position of the SetText call for a target in the log, or -1.
    int position_of_text(TextTarget target) const {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == RecordedCall::Kind::SetText && calls[i].target == target) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

}  // namespace vardelo::testing
