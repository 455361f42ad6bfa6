// The entry: the application object, the main window, the two dialogs and the
// event loop.

#include "Unit1.h"
#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    vardelo::Application application(argc, argv);
    // The title of error boxes and the taskbar. It is deliberately not set as
    // the display name too: Qt would then append it to every window caption.
    application.setApplicationName(QStringLiteral("Vardelo"));
    try {
        vardelo::TFormPelvora main_window;
        // Parented to the main window, the dialogs stay above it although it is
        // kept on top of other windows.
        TFormOProgramie about(&main_window);
        TFormHelp help(&main_window);
        main_window.attach_dialogs(about, help);
        main_window.show();
        vardelo::Application::exec();
    } catch (...) {
        vardelo::show_current_exception();
    }
    return 0;
}
