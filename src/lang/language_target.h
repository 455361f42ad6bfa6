#pragma once

#include <cstdint>
#include <string>

#include "lang/current_words.h"

namespace vardelo {

// Every text that applying a language sets on the three windows.
enum class TextTarget {
    ButtonLang,
    GroupBoxSize,
    ResSize1,
    ResSize2,
    ResSize3,
    ResSize4,
    ResSizeO,
    ResSizeU,
    GroupBoxQuality,
    LabelQualInfo,
    Compres1,
    Compres2,
    Compres3,
    CheckBoxOpenDir,
    GroupBoxDirectory,
    DirCurrent,  // "./" + folder prefix + folder number
    DirPulpit,   // desktop marker + folder prefix + folder number
    ButtonOProgramie,
    ButtonHelp,
    LabelUG1,
    LabelUG2,
    LabelUG3,
    LabelUG4,
    LabelAbout1,    // About dialog
    LabelAbout2,    // About dialog
    HelpCaption,    // the Help dialog's window caption
    Column0,        // file list headings; column 6, the path, is never touched
    Column1,
    Column2,
    Column3,
    Column4,
    Column5,
    Column7,
    Column8,
};

// What applying a language changes: the language flag, the texts of the three
// windows, which user guide the Help dialog shows, and the current words.
class LanguageTarget {
public:
    virtual ~LanguageTarget() = default;

    virtual void set_language_flag(std::int32_t flag) = 0;
    virtual std::string text(TextTarget target) const = 0;
    virtual void set_text(TextTarget target, const std::string& text) = 0;
    // Makes exactly one user guide visible: the English one or the Polish one.
    virtual void show_help_guide(bool english) = 0;
    virtual CurrentWords& current_words() = 0;
};

}  // namespace vardelo
