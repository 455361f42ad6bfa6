// The entry: the command line, the application object, the main window, the
// two dialogs and the event loop.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Unit1.h"
#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "ui/application.h"
#include "ui/command_line.h"

namespace {

std::string working_folder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

}  // namespace

int main(int argc, char** argv) {
    const vardelo::CommandLine command =
        vardelo::read_command_line(std::vector<std::string>(argv + 1, argv + argc), working_folder());
    if (command.request == vardelo::CommandLine::Request::ShowUsage) {
        std::cout << vardelo::kCommandLineUsage;
        return 0;
    }
    if (command.request == vardelo::CommandLine::Request::Refuse) {
        std::cerr << "vardelo: " << command.problem << "\n" << vardelo::kCommandLineUsage;
        return 2;
    }
    // Qt reads options of its own from the arguments (-platform, -style and
    // more); the program's arguments are paths only, so Qt gets none of them.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    vardelo::Application application(qt_argc, qt_argv);
    // The title of error boxes and the taskbar. It is deliberately not set as
    // the display name too: Qt would then append it to every window caption.
    application.setApplicationName(QStringLiteral("Vardelo"));
    // Lets a Wayland compositor match the window with the installed launcher
    // and its icon.
    application.setDesktopFileName(QStringLiteral("pl.tolvenk.Vardelo"));
    try {
        vardelo::TFormPelvora main_window;
        // Parented to the main window, the dialogs stay above it although it is
        // kept on top of other windows.
        TFormOProgramie about(&main_window);
        TFormHelp help(&main_window);
        main_window.attach_dialogs(about, help);
        main_window.show();
        // Showing applied the stored language; the paths then arrive as a drop
        // would, after the event loop has started.
        if (!command.paths.empty()) main_window.drop_paths(command.paths);
        vardelo::Application::exec();
    } catch (...) {
        vardelo::show_current_exception();
    }
    return 0;
}
