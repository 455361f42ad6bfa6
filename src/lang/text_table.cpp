/*
 * Holds the fixed texts of both languages and the seven current words of each as compile-time
 * constants, and answers lookups on them. apply_language sets ranges of the table by position, so
 * its order drives the switch. The step order adds the two caption targets where apply_language
 * builds them. Lookups by target are linear searches over the table.
 */
#include "lang/text_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace vardelo {

namespace {

using enum TextTarget;

// Order matters: a range set from one target to another takes every entry lying between them here,
// so a new entry is set in whichever step spans its position. Each target except DirCurrent and
// DirPulpit appears exactly once.
constexpr std::array kTextTable{
    TextEntry{ButtonLang, "PL", "ENG"},
    TextEntry{GroupBoxSize, " Output image size ", " Wynikowy rozmiar zdjęcia "},
    TextEntry{ResSize1, "Small", "Małe"},
    TextEntry{ResSize2, "Medium", "Średnie"},
    TextEntry{ResSize3, "Large", "Duże"},
    TextEntry{ResSize4, "Very large", "Bardzo duże"},
    TextEntry{ResSizeO, "Original", "Oryginalny"},
    TextEntry{ResSizeU, "Custom", "Użytkownika"},
    TextEntry{GroupBoxQuality, " Image quality ", " Jakość zdjęcia "},
    TextEntry{LabelQualInfo, "The lower the image quality, the smaller the file size",
              "Im słabsza jakość zdjęcia, tym mniejszy rozmiar pliku"},
    TextEntry{Compres1, "Lowest", "Najsłabsza"},
    TextEntry{Compres2, "Medium", "Średnia"},
    TextEntry{Compres3, "Best", "Najlepsza"},
    TextEntry{CheckBoxOpenDir, "Open", "Otwórz"},
    TextEntry{GroupBoxDirectory, " Output folder for resized images ",
              " Katalog docelowy dla zdjęć pomniejszonych "},
    TextEntry{ButtonOProgramie, "About", "O programie"},
    TextEntry{ButtonHelp, "Help", "Pomoc"},
    TextEntry{LabelUG1, "User Guide", "Instrukcja obsługi"},
    TextEntry{LabelUG2,
              "Adjust the following parameters according to your own preferences. If you are unfamiliar "
              "with these parametres, leave everything as it is.",
              "Ustaw powyższe opcje wg własnych preferencji. Jeżeli nie wiesz co ustawiasz to zostaw tak "
              "jak jest."},
    TextEntry{LabelUG3,
              "To change the image size grab the image file (or multiple files, or an entire folder) with "
              "your mouse, drag it onto this window and drop it by releasing the mouse button.",
              "Żeby zmienić rozmiar zdjęcia \"złap\" myszką za plik zdjęcia (bądź też za kilka plików na "
              "raz lub cały katalog), przeciągnij plik zdjęcia na to okienko i puść klawisz myszki."},
    TextEntry{LabelUG4,
              "Images will be converted automatically and a window with resized files will be opened "
              "afterwards.",
              "Zdjęcia przekonwertują się automatycznie po czym zostanie otwarte okienko z wynikowymi "
              "plikami zdjęć."},
    TextEntry{LabelAbout1, "An easy-to-use tool for a fast way of changing the size of images.",
              "Łatwy w użyciu program do szybkiej zmiany wielkości zdjęć."},
    TextEntry{LabelAbout2, "Attention! This software does not transfer any EXIF data to converted images.",
              "Uwaga! Program nie przenosi danych EXIF do konwertowanych zdjęć."},
    TextEntry{HelpCaption, "User Guide", "Instrukcja obsługi"},
    TextEntry{Column0, "File name", "Nazwa pliku"},
    TextEntry{Column1, "Width", "Szerokość"},
    TextEntry{Column2, "Height", "Wysokość"},
    TextEntry{Column3, "outWidth", "wyn.Szerokość"},
    TextEntry{Column4, "outHeight", "wyn.Wysokość"},
    TextEntry{Column5, "Status", "Status"},
    TextEntry{Column7, "Ori.Size", "Ory.Rozmiar"},
    TextEntry{Column8, "Out Size", "Wyn.Rozmiar"},
};

// The table's order with DirCurrent and DirPulpit inserted after GroupBoxDirectory, matching where
// apply_language rebuilds them between two table ranges.
constexpr std::array kStepOrder{
    ButtonLang,
    GroupBoxSize, ResSize1, ResSize2, ResSize3, ResSize4, ResSizeO, ResSizeU,
    GroupBoxQuality, LabelQualInfo, Compres1, Compres2, Compres3, CheckBoxOpenDir,
    GroupBoxDirectory, DirCurrent, DirPulpit,
    ButtonOProgramie, ButtonHelp, LabelUG1, LabelUG2, LabelUG3, LabelUG4,
    LabelAbout1, LabelAbout2,
    HelpCaption,
    Column0, Column1, Column2, Column3, Column4, Column5, Column7, Column8,
};

// Field order follows WordTexts: prefix, marker, then the folder, ignore, waiting, done and error
// statuses.
constexpr WordTexts kEnglishWords{"images_", "DESKTOP/ ", "Folder", "Ignore", "Waiting", "Done", "Error"};
constexpr WordTexts kPolishWords{"zdjecia_", "PULPIT/ ", "Katalog", "Ignoruj", "Czeka", "Gotowe", "Błąd"};

const TextEntry* find_entry(TextTarget target) {
    // Matches on the target member by projection and returns the first match; DirCurrent and
    // DirPulpit, absent from the table, give nullptr.
    const auto found = std::ranges::find(kTextTable, target, &TextEntry::target);
    return found == kTextTable.end() ? nullptr : &*found;
}

}  // namespace

std::span<const TextEntry> text_table() { return kTextTable; }

std::span<const TextTarget> text_targets_in_step_order() { return kStepOrder; }

bool has_fixed_text(TextTarget target) { return find_entry(target) != nullptr; }

std::string_view text_of(TextTarget target, std::int32_t flag) {
    const TextEntry* entry = find_entry(target);
    if (entry == nullptr) {
        // The message carries the enum's integer value, so DirCurrent, the sixteenth enumerator,
        // reports "text target 15 has no fixed text".
        throw std::invalid_argument("text target " + std::to_string(static_cast<int>(target)) +
                                    " has no fixed text");
    }
    return entry->in_language(flag);
}

// Flag 2 counts as English here, as it does for the table entries, since both go through
// is_english.
const WordTexts& word_texts(std::int32_t flag) { return is_english(flag) ? kEnglishWords : kPolishWords; }

}  // namespace vardelo
