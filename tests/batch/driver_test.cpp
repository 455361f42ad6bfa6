/*
 * Starts the built vardelo-batch executable as a child process and checks its exit status and
 * tab-separated output. Bad arguments must give status 2. A folder of sample photos must convert
 * into one output folder beside it, with sizes and dates that match the printed rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/jpeg_codec.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

struct Outcome {
    int exit_code = -1;
    std::string output;
};

// Runs the headless driver with the arguments, without a shell, and collects
// what it prints.
Outcome run_driver(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    // If the pipe cannot be made, the result is exit code -1 with no output.
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    // In the child, standard output goes into the pipe and standard error stays the test's own.
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        // execv does not search PATH, so the driver is run from the path built into
        // VARDELO_BATCH_EXE. If exec fails, _exit(127) makes the test see exit code 127.
        std::vector<char*> argv{const_cast<char*>(VARDELO_BATCH_EXE)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(VARDELO_BATCH_EXE, argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    Outcome outcome;
    char buffer[4096];
    // The parent closed its write end first, so read returns 0 once the child has exited and the
    // loop ends.
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, got);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Splits the output into lines, then each line at tabs. Escapes are not undone, and getline drops
// a trailing empty cell.
std::vector<std::vector<std::string>> rows_of(const std::string& output) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST(Driver, RefusesBadArgumentsWithUsage) {
    // The cases are: no path, an unlisted size, quality, place or language, an option with no
    // value, and an option with no path.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--size", "700", "a.jpg"}, {"--quality", "80", "a.jpg"},
          {"--place", "home", "a.jpg"}, {"--lang", "de", "a.jpg"}, {"--size"}, {"--no-open"}}) {
        EXPECT_EQ(run_driver(arguments).exit_code, 2) << ::testing::PrintToString(arguments);
    }
}

TEST(Driver, ConvertsThePhotosIntoOneFolderBesideThem) {
    const std::string data = testing::testdata_folder();
    // The sample photos are copied into a temporary folder, so the test never writes into the
    // shared test data.
    if (data.empty()) GTEST_SKIP() << "../shared/testdata is not there";
    testing::ScopedHome home;
    testing::TempFolder folder;
    const std::string photos = folder.file("photos");
    std::filesystem::copy(data + "/photos", photos);

    // With --place current, the output folder images_000 is created beside the dropped folder,
    // inside the temporary folder. English gives the Folder and Done words.
    const Outcome outcome = run_driver({"--size", "1024", "--quality", "70", "--place", "current", "--lang", "en",
                                        "--no-open", photos});

    ASSERT_EQ(outcome.exit_code, 0);
    const auto rows = rows_of(outcome.output);
    ASSERT_GE(rows.size(), 2u);
    // The first row is the dropped folder itself. Field 5 is the status because the caption is
    // field 0 and the cells follow it.
    EXPECT_EQ(rows[0][0], "photos");
    EXPECT_EQ(rows[0][5], "Folder");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[5], "Done") << row[0];
        // The output name is the source name without its extension, plus "_1024.jpg". For example,
        // "a.JPG" becomes "a_1024.jpg".
        const std::string output = folder.file("images_000/") + row[0].substr(0, row[0].rfind('.')) + "_1024.jpg";
        ASSERT_TRUE(std::filesystem::exists(output)) << output;
        const ImageSize size = probe_jpeg(output);
        EXPECT_EQ(std::to_string(size.width), row[3]);
        EXPECT_EQ(std::to_string(size.height), row[4]);
        // The longer side must be exactly 1024, so every sample photo is assumed to be larger than
        // that.
        EXPECT_EQ(std::max(size.width, size.height), 1024);
        struct stat source_info {}, output_info {};
        ::stat(row[6].c_str(), &source_info);
        ::stat(output.c_str(), &output_info);
        // The output's time is the source's seconds rounded down to an even number. For example,
        // 1001 becomes 1000, and 1000 stays as it is.
        EXPECT_EQ(output_info.st_mtim.tv_sec, source_info.st_mtim.tv_sec - source_info.st_mtim.tv_sec % 2);
    }
}

}  // namespace
}  // namespace vardelo
