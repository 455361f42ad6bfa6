#pragma once

#include <string>
#include <vector>

namespace vardelo {

// What the program's arguments ask for. Paths are the bytes given, made
// absolute as a file manager hands them over; they are taken in as one drop.
struct CommandLine {
    enum class Request { OpenWindow, ShowUsage, Refuse };
    Request request = Request::OpenWindow;
    std::vector<std::string> paths;
    // Why the arguments were refused, for the user.
    std::string problem;
};

// The arguments without the program's name. An empty working folder means it
// could not be read; a relative path is then refused.
CommandLine read_command_line(const std::vector<std::string>& arguments, const std::string& working_folder);

// The usage text of the program, as printed for --help and after a refusal.
extern const char* const kCommandLineUsage;

// A path relative to the working folder made absolute, without "." steps,
// doubled separators or a trailing separator, so that a folder named as
// "album/" gets the caption "album" as it would when dropped. ".." is kept:
// behind a symbolic link it does not lead where cutting the name would.
std::string absolute_path_of_argument(const std::string& argument, const std::string& working_folder);

}  // namespace vardelo
