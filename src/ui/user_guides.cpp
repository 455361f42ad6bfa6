/*
 * Holds the English and Polish Help texts as raw string literals and turns each into a QString on
 * request. Both are read as UTF-8, which the Polish letters need.
 */
#include "ui/user_guides.h"

namespace vardelo {

namespace {

// The description line repeats the About dialog's first line word for word, so
// the program introduces itself the same way in both places.
constexpr const char* kEnglishGuide = R"(
                              Vardelo  v 1.3  FREEWARE

An easy-to-use tool for a fast way of changing the size of images.

USER GUIDE

1. Choose the parameters of the output images:
   - The chosen size is the length of the image's longer side.
   - The output folder, named like images_000 in this example, is created
     either in the folder of the source images (the first option from the
     left) or on the desktop (the second option from the left).
   - The output folder is chosen only once each time the program runs, so
     every image converted in one run lands in the same folder, whichever
     folder it came from.
2. In your file manager, select the images with the mouse, grab them, drag
   them onto the program's window and drop them there. You may drop whole
   folders instead of files. The images are converted automatically, and
   then the folder with the results opens (when "Open" is ticked).
3. Repeat step 2 as often as you need: all converted images go into the same
   output folder.


Attention! This software:
   - does not transfer any EXIF data to the converted images;
   - gives each output file the date of its source file;
   - does not enlarge an image when the requested size is larger than
     the original;
   - is 100% freeware.
)";

// Covers the same three steps and notes in the same order as the English guide. The output folder
// example uses the zdjecia_ prefix instead of images_. The Polish letters are stored as UTF-8
// bytes only when the compiler's execution character set is UTF-8, as GCC's is by default.
constexpr const char* kPolishGuide = R"(
                              Vardelo  v 1.3  FREEWARE

Łatwy w użyciu program do szybkiej zmiany wielkości zdjęć.

INSTRUKCJA OBSŁUGI

1. Ustaw parametry zdjęć wynikowych:
   - Wybrany rozmiar to długość dłuższego boku zdjęcia.
   - Katalog wynikowy, nazwany jak w przykładzie zdjecia_000, zostanie
     utworzony w katalogu ze zdjęciami źródłowymi (pierwsza opcja od lewej)
     albo na pulpicie (druga opcja od lewej).
   - Katalog wynikowy jest wybierany tylko raz po uruchomieniu programu,
     dzięki czemu wszystkie zdjęcia przekonwertowane aż do jego zamknięcia
     trafiają do tego samego katalogu, bez względu na to, skąd pochodzą.
2. W menedżerze plików zaznacz zdjęcia myszką, chwyć je, przeciągnij na okno
   programu i upuść. Zamiast plików możesz upuścić całe katalogi. Zdjęcia
   zostaną przekonwertowane automatycznie, a następnie otworzy się katalog
   z wynikami (jeśli zaznaczona jest opcja „Otwórz”).
3. Krok 2 możesz powtarzać dowolnie wiele razy. Wszystkie przekonwertowane
   zdjęcia trafią do tego samego katalogu wynikowego.


Uwaga!
   - Program nie przenosi danych EXIF do konwertowanych zdjęć.
   - Każdy plik wynikowy otrzymuje datę swojego pliku źródłowego.
   - Program nie powiększa zdjęcia, gdy żądany rozmiar jest większy
     od rozmiaru oryginału.

Program jest w 100% darmowy (freeware).
)";

}  // namespace

// fromUtf8 on a plain char pointer reads up to the terminating null. Each call builds a new
// QString from the literal.
QString english_user_guide() {
    return QString::fromUtf8(kEnglishGuide);
}

QString polish_user_guide() {
    return QString::fromUtf8(kPolishGuide);
}

}  // namespace vardelo
