/*
 * Turns the argument list into one request. Options are read until "--", and each other argument
 * becomes an absolute path. The first argument that cannot be accepted refuses the whole line,
 * with its reason.
 */
#include "ui/command_line.h"

#include <string_view>

namespace vardelo {

const char* const kCommandLineUsage =
    "usage: vardelo [PATH...]\n"
    "Opens the Vardelo window. The files and folders given are taken in as one\n"
    "drop once the window is shown, with the options stored from the last run.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --           every argument after this one is a path\n";

namespace {

// A lone "-" is not an option, so it is taken as a path.
bool is_option(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

CommandLine refused(std::string problem) {
    CommandLine command;
    command.request = CommandLine::Request::Refuse;
    command.problem = std::move(problem);
    return command;
}

}  // namespace

std::string absolute_path_of_argument(const std::string& argument, const std::string& working_folder) {
    const std::string joined = argument.starts_with('/') ? argument : working_folder + "/" + argument;
    std::string path;
    std::size_t start = 0;
    // The "<=" also visits the step after the last separator, after which start passes the end.
    // With "/home/u" and "album/", the steps home, u, album and an empty one give "/home/u/album".
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string_view step(joined.data() + start, end - start);
        if (!step.empty() && step != ".") {
            path += '/';
            path += step;
        }
        start = end + 1;
    }
    // A joined path made only of separators and "." steps leaves nothing, which stands for the
    // root.
    return path.empty() ? "/" : path;
}

CommandLine read_command_line(const std::vector<std::string>& arguments, const std::string& working_folder) {
    CommandLine command;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" ends the options; a later one is read as a path.
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && (argument == "-h" || argument == "--help")) {
            // Asking for help does not stop reading, so a later unknown option or bad path still
            // refuses the line.
            command.request = CommandLine::Request::ShowUsage;
        } else if (!options_ended && is_option(argument)) {
            return refused("unknown option " + argument);
        } else if (argument.empty()) {
            return refused("an empty path");
        } else if (!argument.starts_with('/') && working_folder.empty()) {
            return refused("the working folder is unknown, so " + argument + " names nothing");
        } else {
            command.paths.push_back(absolute_path_of_argument(argument, working_folder));
        }
    }
    if (command.request == CommandLine::Request::ShowUsage) command.paths.clear();
    return command;
}

}  // namespace vardelo
