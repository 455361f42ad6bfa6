// What the program makes of its arguments: the paths of one drop, the usage
// text, or a refusal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/command_line.h"

namespace vardelo {
namespace {

using Request = CommandLine::Request;

// One row: the arguments, the request expected and the absolute paths expected.
struct ArgumentsCase {
    std::vector<std::string> arguments;
    Request want_request;
    std::vector<std::string> want_paths;
};

class CommandLineArguments : public testing::TestWithParam<ArgumentsCase> {};

// A problem text is expected exactly when the request is Refuse. The working folder is the same
// fixed path for every case.
TEST_P(CommandLineArguments, BecomeAbsolutePathsOrTheUsageOrARefusal) {
    const CommandLine command = read_command_line(GetParam().arguments, "/home/ala/Obrazy");
    EXPECT_EQ(command.request, GetParam().want_request);
    EXPECT_EQ(command.paths, GetParam().want_paths);
    EXPECT_EQ(command.problem.empty(), GetParam().want_request != Request::Refuse) << command.problem;
}

// No arguments opens the window with no paths. Relative paths are joined to the working folder and
// lose a trailing slash. After "--", and for a lone "-", dashed words are paths. A help option
// anywhere wins over paths. Unknown options and an empty argument are refused. The name literal is
// split after \xEA because a hex escape would otherwise take in the following hex digit c.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArguments,
    testing::Values(
        ArgumentsCase{{}, Request::OpenWindow, {}},
        ArgumentsCase{{"/a/b.jpg", "c.jpg", "album/"},
                      Request::OpenWindow,
                      {"/a/b.jpg", "/home/ala/Obrazy/c.jpg", "/home/ala/Obrazy/album"}},
        ArgumentsCase{{"zdj\xEA" "cie.jpg"}, Request::OpenWindow, {"/home/ala/Obrazy/zdj\xEA" "cie.jpg"}},
        ArgumentsCase{{"--", "-x.jpg", "--help"},
                      Request::OpenWindow,
                      {"/home/ala/Obrazy/-x.jpg", "/home/ala/Obrazy/--help"}},
        ArgumentsCase{{"-"}, Request::OpenWindow, {"/home/ala/Obrazy/-"}},
        ArgumentsCase{{"a.jpg", "--help"}, Request::ShowUsage, {}},
        ArgumentsCase{{"-h"}, Request::ShowUsage, {}},
        ArgumentsCase{{"a.jpg", "--size", "640"}, Request::Refuse, {}},
        ArgumentsCase{{"-platform", "wayland"}, Request::Refuse, {}},
        ArgumentsCase{{"a.jpg", ""}, Request::Refuse, {}}));

// An absolute path needs no working folder. A relative one without a working folder is refused and
// gives no paths.
TEST(CommandLineArguments, ARelativePathIsRefusedWithoutAWorkingFolder) {
    EXPECT_EQ(read_command_line({"/a.jpg"}, "").request, Request::OpenWindow);
    const CommandLine command = read_command_line({"a.jpg"}, "");
    EXPECT_EQ(command.request, Request::Refuse);
    EXPECT_TRUE(command.paths.empty());
}

struct PathCase {
    const char* argument;
    const char* working_folder;
    const char* want;
};

class ArgumentPath : public testing::TestWithParam<PathCase> {};

TEST_P(ArgumentPath, IsAbsoluteWithoutDotStepsDoubledOrTrailingSeparators) {
    EXPECT_EQ(absolute_path_of_argument(GetParam().argument, GetParam().working_folder), GetParam().want)
        << "argument " << GetParam().argument << " in " << GetParam().working_folder;
}

// "./" steps and doubled or trailing separators are dropped, while ".." is kept as written. The
// root stays "/", "//x/./y/" becomes "/x/y", and names with spaces or non-ASCII letters pass
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentPath,
    testing::Values(PathCase{"a.jpg", "/w", "/w/a.jpg"}, PathCase{"./a.jpg", "/w", "/w/a.jpg"},
                    PathCase{"album/", "/w", "/w/album"}, PathCase{"album//x.jpg", "/w/", "/w/album/x.jpg"},
                    PathCase{"../a.jpg", "/w/v", "/w/v/../a.jpg"}, PathCase{".", "/w", "/w"},
                    PathCase{"/", "/w", "/"}, PathCase{"//x/./y/", "/w", "/x/y"}, PathCase{"a", "/", "/a"},
                    PathCase{"with space/ż.jpg", "/w", "/w/with space/ż.jpg"}));

}  // namespace
}  // namespace vardelo
