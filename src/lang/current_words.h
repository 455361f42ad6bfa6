#pragma once

#include <string>

namespace vardelo {

// The start of output-folder names and of the Desktop option's caption in one
// language.
struct FolderWords {
    std::string folder_prefix;   // "zdjecia_" or "images_"
    std::string desktop_marker;  // "PULPIT/ " or "DESKTOP/ "
    friend bool operator==(const FolderWords&, const FolderWords&) = default;
};

// The words that the main window holds for the language in force. The batch
// writes them into rows and folder names; colours and the preview compare with
// them. A row keeps the word it was written with.
struct CurrentWords {
    FolderWords folder;
    std::string folder_status;   // "Katalog" / "Folder"
    std::string ignore_status;   // "Ignoruj" / "Ignore"
    std::string waiting_status;  // "Czeka" / "Waiting"
    std::string done_status;     // "Gotowe" / "Done"
    std::string error_status;    // "Błąd" / "Error"
    friend bool operator==(const CurrentWords&, const CurrentWords&) = default;
};

}  // namespace vardelo
