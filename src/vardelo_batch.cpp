// vardelo-batch: the batch engine without its window. It performs one drop of
// the paths it is given and prints every resulting row, so that scripts,
// benchmarks and end-to-end checks can drive exactly what the window drives.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "batch/drop_event.h"
#include "batch/plain_host.h"
#include "batch/target_size.h"
#include "batch/worker_pool.h"
#include "lang/language_switch.h"

// The process environment, handed to posix_spawnp so that xdg-open runs with the same variables as
// the driver.
extern char** environ;

namespace {

using vardelo::SizeOption;

// Printed on standard output with status 0 for -h or --help. It goes to standard error with status
// 2 when the arguments do not parse.
constexpr const char* kUsage =
    "usage: vardelo-batch [options] PATH...\n"
    "Drops the paths (files or folders) on the batch engine and prints every\n"
    "resulting row: the name, then width, height, target width, target height,\n"
    "status, path, original size and result size, separated by tabs (a tab,\n"
    "newline or backslash inside a cell is written as \\t, \\n or \\\\).\n"
    "\n"
    "options:\n"
    "  --size 640|800|1024|1600|original|custom:TEXT   longest side (default 800)\n"
    "  --quality 50|70|90                               JPEG quality (default 70)\n"
    "  --place current|desktop                          output folder beside the\n"
    "                                                   first path or on the Desktop\n"
    "                                                   (default desktop)\n"
    "  --lang pl|en                                     status words and folder\n"
    "                                                   prefix (default pl)\n"
    "  --no-open                                        do not open the output folder\n"
    "  --jobs N                                         rows worked on at once, 1 to 64\n"
    "                                                   (default: the number of cores;\n"
    "                                                   1 works on one row at a time)\n"
    "  -h, --help                                       show this text and exit\n"
    "\n"
    "exit status: 0 when the paths were dropped, whatever the rows' statuses;\n"
    "2 when the arguments are wrong (nothing is done then).\n";

// More workers than this only hold more images in memory at once.
constexpr int kMaxJobs = 64;

// One parsed command line. The options start from BatchOptions' own defaults. language 0 selects
// the Polish words and 1 the English ones.
struct Arguments {
    vardelo::BatchOptions options;
    std::int32_t language = 0;
    int jobs = vardelo::default_worker_count();
    std::vector<std::string> paths;
};

// Only the exact texts are accepted, so "700" yields nothing and the driver exits with 2. Anything
// after the "custom:" prefix is stored unparsed. For example, "custom:1200" gives Custom with
// "1200", and "custom:" alone gives Custom with an empty text.
std::optional<SizeOption> size_option(const std::string& value, std::string& custom) {
    if (value == "640") return SizeOption::Small;
    if (value == "800") return SizeOption::Medium;
    if (value == "1024") return SizeOption::Large;
    if (value == "1600") return SizeOption::VeryLarge;
    if (value == "original") return SizeOption::Original;
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    if (value.rfind("custom:", 0) == 0) {
        custom = value.substr(7);
        return SizeOption::Custom;
    }
    return std::nullopt;
}

// Returns false for an unknown option name or a value it does not accept. The --place and --lang
// branches store their value before checking it, but a false return ends parsing, so those fields
// are never used.
bool apply_option(const std::string& name, const std::string& value, Arguments& arguments) {
    vardelo::BatchOptions& options = arguments.options;
    if (name == "--size") {
        const auto size = size_option(value, options.custom_size_text);
        if (size) options.size = *size;
        return size.has_value();
    }
    if (name == "--quality") {
        if (value != "50" && value != "70" && value != "90") return false;
        // The three flags are the three quality choices with exactly one set. For example, "70"
        // gives {false, true, false}.
        options.quality_checked = {value == "50", value == "70", value == "90"};
        return true;
    }
    if (name == "--place") {
        options.place_beside_source = value == "current";
        return value == "current" || value == "desktop";
    }
    if (name == "--jobs") {
        const auto jobs = vardelo::parse_decimal_int32(value);
        // A value that does not parse as a decimal number, or lies outside 1 to 64, is refused.
        if (!jobs || *jobs < 1 || *jobs > kMaxJobs) return false;
        arguments.jobs = *jobs;
        return true;
    }
    if (name == "--lang") {
        arguments.language = value == "en" ? 1 : 0;
        return value == "en" || value == "pl";
    }
    return false;
}

// An argument that does not start with '-' is a path, an empty one included. After "--", every
// argument is a path, so "-- -x.jpg" names a file. A repeated option overrides the earlier one.
std::optional<Arguments> parse_arguments(int argc, char** argv) {
    Arguments arguments;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options_ended || argument.empty() || argument[0] != '-') {
            arguments.paths.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--no-open") {
            arguments.options.open_folder_after = false;
        } else if (i + 1 >= argc || !apply_option(argument, argv[++i], arguments)) {
            return std::nullopt;
        }
    }
    // A command line with options but no path is refused, so a batch never runs on nothing.
    if (arguments.paths.empty()) return std::nullopt;
    return arguments;
}

// Runs before parsing, so help wins over otherwise bad arguments. It does not know which arguments
// are option values, so "--size --help" also shows help. Because it stops at "--", "-- --help" is
// left as a path.
bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") return false;
        if (argument == "-h" || argument == "--help") return true;
    }
    return false;
}

// The backslash is doubled so that the escapes stay unambiguous. A real tab comes out as \t, while
// a backslash followed by t comes out as \\t.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// The caption comes first, then each cell after a tab, so one row prints one line with one more
// field than it has cells.
void print_row(const vardelo::FileRow& row) {
    std::string line = escaped(row.caption);
    for (const std::string& cell : row.cells) {
        line += '\t';
        line += escaped(cell);
    }
    std::cout << line << '\n';
}

// A headless host opens the folder the way a desktop session would, through
// xdg-open, without a shell, so no character of the path is interpreted.
class DriverHost : public vardelo::PlainHost {
public:
    // Calls the base class first, then starts xdg-open. posix_spawnp looks the program up on PATH.
    // The wait reaps the child, so the driver only moves on once xdg-open has returned. If the
    // spawn fails, nothing further happens.
    void open_folder(const std::string& path) override {
        PlainHost::open_folder(path);
        const char* opener = "xdg-open";
        std::vector<char*> arguments{const_cast<char*>(opener), const_cast<char*>(path.c_str()), nullptr};
        pid_t child = 0;
        if (::posix_spawnp(&child, opener, nullptr, nullptr, arguments.data(), environ) == 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Help is answered before any parsing or file system work.
    if (asks_for_help(argc, argv)) {
        std::cout << kUsage;
        return 0;
    }
    const std::optional<Arguments> arguments = parse_arguments(argc, argv);
    // Bad arguments end the program here, before a host exists or any file is touched.
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    DriverHost host;
    host.batch_options = arguments->options;
    host.current_words = vardelo::current_words_of_language(arguments->language);
    host.jobs = arguments->jobs;

    // A file manager hands over absolute paths; so does the driver.
    std::vector<std::string> paths;
    // std::filesystem::absolute resolves against the current directory only. It neither checks
    // that the path exists nor follows links.
    for (const std::string& path : arguments->paths) paths.push_back(std::filesystem::absolute(path).string());
    vardelo::drop_event(host, paths);

    // Rows are printed only after drop_event has returned, in the order the host holds them.
    for (const vardelo::FileRow& row : host.rows) print_row(row);
    std::cout << std::flush;
    return 0;
}
