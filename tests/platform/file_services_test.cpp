/*
 * Exercises the platform layer used for files. This covers path string helpers, the attribute
 * filter and folder listing, and existence, creation and size queries. It also covers DOS-time
 * rounding and copying of modification times, atomic replacement of an output file, desktop folder
 * lookup through the XDG user-dirs file, and the decimal separator taken from the locale. Each
 * test that touches the disk works inside its own TempFolder, so tests share no files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/atomic_write.h"
#include "platform/decimal_separator.h"
#include "platform/desktop_folder.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "platform/folder_search.h"
#include "platform/file_errors.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

namespace vardelo {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// An empty or root parent yields a single slash, never two. A trailing slash is ignored by
// last_component and parent_folder. The extension starts at the last dot, and ascii_upper changes
// only ASCII letters, leaving multi-byte sequences as they are.
TEST(Paths, JoinAndSplitWithoutDoubledSeparators) {
    EXPECT_EQ(join_path("/photos", "a.jpg"), "/photos/a.jpg");
    EXPECT_EQ(join_path("/", "zdjecia_000"), "/zdjecia_000");
    EXPECT_EQ(join_path("", "zdjecia_000"), "/zdjecia_000");
    EXPECT_EQ(last_component("/a/b.jpg"), "b.jpg");
    EXPECT_EQ(last_component("/a/folder/"), "folder");
    EXPECT_EQ(parent_folder("/a/b.jpg"), "/a");
    EXPECT_EQ(parent_folder("/b.jpg"), "/");
    EXPECT_EQ(parent_folder("/a/folder/"), "/a");
    EXPECT_EQ(extension_of("a.b.JPEG"), ".JPEG");
    EXPECT_EQ(extension_of("noext"), "");
    EXPECT_EQ(stem_of("a.b.JPEG"), "a.b");
    EXPECT_EQ(ascii_upper("photo.jpeg \xc5\x82"), "PHOTO.JPEG \xc5\x82");
}

// An entry is passed over when it carries a hidden, system, volume-label or folder attribute that
// the mask does not let through; read-only and archive never exclude. So kHidden is passed over
// with mask 0 but kept with kFilesOnlyMask.
TEST(AttributeMask, OnlyHiddenSystemVolumeAndFolderExclude) {
    using namespace attribute;
    struct Case {
        std::uint32_t attributes;
        std::uint32_t mask;
        bool passed;
    };
    const Case cases[] = {
        {kFolder, kFilesOnlyMask, true},          {kVolumeLabel, kFilesOnlyMask, true},
        {kHidden, kFilesOnlyMask, false},         {kSystem, kFilesOnlyMask, false},
        {kReadOnly | kArchive, kFilesOnlyMask, false}, {0, kFilesOnlyMask, false},
        {kFolder | kHidden, kFilesOnlyMask, true}, {kFolder, kEverythingMask, false},
        {kVolumeLabel, kEverythingMask, false},   {kHidden, 0, true},
        {kReadOnly, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(passed_over(c.attributes, c.mask), c.passed) << "attributes " << c.attributes << " mask " << c.mask;
    }
}

// Hidden files, a pipe and a dangling link are listed, while the folder and the link to it are
// not.
TEST(FolderSearch, ListsFilesOfEveryKindButNoFolders) {
    TempFolder folder;
    write_bytes(folder.file("a.jpg"), {1});
    write_bytes(folder.file(".hidden.jpg"), {1});
    ::mkfifo(folder.file("pipe").c_str(), 0600);
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::create_directory_symlink(folder.file("sub"), folder.file("link-to-sub"));
    std::filesystem::create_symlink(folder.file("nowhere"), folder.file("dangling"));

    std::vector<std::string> names = search_folder(folder.path(), kFilesOnlyMask);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.jpg", "a.jpg", "dangling", "pipe"}));

    std::vector<std::string> everything = search_folder(folder.path(), kEverythingMask);
    // Eight is the four files plus ".", "..", sub and link-to-sub.
    EXPECT_EQ(everything.size(), 8u) << "with . and .., sub and link-to-sub";
    // A missing folder gives an empty list rather than an exception.
    EXPECT_TRUE(search_folder(folder.file("missing"), kFilesOnlyMask).empty());
}

// create_folder reports false both when the folder exists and when its parent is missing. A
// dangling link still counts as an existing entry, and a missing file has size zero.
TEST(FileSystem, ExistenceCreationAndSizes) {
    TempFolder folder;
    write_bytes(folder.file("f"), std::vector<std::uint8_t>(1536, 7));
    EXPECT_TRUE(entry_exists(folder.file("f")));
    EXPECT_FALSE(folder_exists(folder.file("f")));
    EXPECT_EQ(file_size_or_zero(folder.file("f")), 1536);
    EXPECT_EQ(file_size_or_zero(folder.file("missing")), 0);
    EXPECT_TRUE(create_folder(folder.file("new")));
    EXPECT_FALSE(create_folder(folder.file("new")));
    EXPECT_FALSE(create_folder(folder.file("no/such/parent")));
    EXPECT_TRUE(folder_exists(folder.file("new")));
    std::filesystem::create_symlink(folder.file("gone"), folder.file("dangling"));
    EXPECT_TRUE(entry_exists(folder.file("dangling")));
}

TEST(FileSystem, SizesOfFourGigabytesAndMoreAreKeptWhole) {
    TempFolder folder;
    const std::string sparse = folder.file("sparse");
    write_bytes(sparse, {});
    std::filesystem::resize_file(sparse, (std::uintmax_t{1} << 32) + 5);  // sparse: takes no disk space
    // Had the size passed through a 32-bit value, it would read back as 5.
    EXPECT_EQ(file_size_or_zero(sparse), (std::int64_t{1} << 32) + 5);
}

// tm_isdst = -1 lets mktime decide daylight saving, so expected values are built the same way
// whatever the season.
std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// DOS times keep seconds in steps of two and years 1980 to 2107. Odd seconds round down, and
// anything outside those years gives nullopt.
TEST(DosTime, RoundsDownToEvenSecondsWithinTheDosYears) {
    EXPECT_EQ(dos_representable_time(local_time(2021, 6, 14, 10, 31, 7)), local_time(2021, 6, 14, 10, 31, 6));
    EXPECT_EQ(dos_representable_time(local_time(2021, 6, 14, 10, 31, 6)), local_time(2021, 6, 14, 10, 31, 6));
    EXPECT_EQ(dos_representable_time(local_time(1980, 1, 1, 0, 0, 1)), local_time(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(dos_representable_time(local_time(2107, 12, 31, 23, 59, 59)), local_time(2107, 12, 31, 23, 59, 58));
    EXPECT_EQ(dos_representable_time(local_time(1979, 12, 31, 23, 59, 59)), std::nullopt);
    EXPECT_EQ(dos_representable_time(local_time(2108, 1, 1, 0, 0, 0)), std::nullopt);
}

// A source time of 12:00:09.7 must reach the output as 12:00:08.0: rounded down to an even second
// with nanoseconds dropped. The access time stays untouched.
TEST(DosTime, CopyChangesOnlyTheModificationTime) {
    TempFolder folder;
    write_bytes(folder.file("source"), {1});
    write_bytes(folder.file("output"), {2});
    const std::time_t at = local_time(2020, 2, 29, 12, 0, 9);
    // For utimensat, entry 0 is the access time and entry 1 the modification time.
    const struct timespec times[2] = {{at, 0}, {at, 700000000}};
    ::utimensat(AT_FDCWD, folder.file("source").c_str(), times, 0);
    struct stat before {};
    ::stat(folder.file("output").c_str(), &before);

    copy_modification_time(folder.file("source"), folder.file("output"));
    // A missing source must leave the output time as the first copy set it, without throwing.
    copy_modification_time(folder.file("missing"), folder.file("output"));  // keeps the copied time

    struct stat after {};
    ::stat(folder.file("output").c_str(), &after);
    EXPECT_EQ(after.st_mtim.tv_sec, at - 1);
    EXPECT_EQ(after.st_mtim.tv_nsec, 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
}

// Overwriting six bytes with three must leave only the new three. A missing folder or a blocking
// folder must throw FileError, and neither failure may leave a temporary file beside the target.
TEST(AtomicWrite, ReplacesWholeAndLeavesNothingBehindOnFailure) {
    TempFolder folder;
    const std::string target = folder.file("out.jpg");
    write_bytes(target, {9, 9, 9, 9, 9, 9});
    write_file_atomically(target, std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(read_bytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_NE(info.st_mode & S_IRGRP, 0u) << "a written copy is readable like any new file";

    EXPECT_THROW(write_file_atomically(folder.file("missing/out.jpg"), std::vector<std::uint8_t>{1}), FileError);
    // A folder in the way of the target: the rename fails after the data was written.
    std::filesystem::create_directory(folder.file("blocked.jpg"));
    // The inner entry makes the blocking folder non-empty.
    std::filesystem::create_directory(folder.file("blocked.jpg/inside"));
    EXPECT_THROW(write_file_atomically(folder.file("blocked.jpg"), std::vector<std::uint8_t>{1}), FileError);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"blocked.jpg", "out.jpg"})) << "no temporary file is left";
}

// With no user-dirs file the result is HOME/Desktop. $HOME is expanded, an absolute path with a
// blank is kept whole, and a relative path falls back to HOME/Desktop.
TEST(DesktopFolder, FollowsTheUserDirsFileOrDefaultsToHomeDesktop) {
    testing::ScopedHome home;
    EXPECT_EQ(desktop_folder(), home.home() + "/Desktop");
    std::filesystem::create_directories(home.home() + "/.config");
    std::ofstream(home.home() + "/.config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n";
    EXPECT_EQ(desktop_folder(), home.home() + "/Pulpit");
    std::ofstream(home.home() + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"/srv/shared desk\"\n";
    EXPECT_EQ(desktop_folder(), "/srv/shared desk");
    std::ofstream(home.home() + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"relative\"\n";
    EXPECT_EQ(desktop_folder(), home.home() + "/Desktop");
}

// Both the C locale and an unknown locale give a dot. LC_ALL is saved and restored so later tests
// see the environment as it was.
TEST(DecimalSeparator, ComesFromTheNumericLocaleOrIsADot) {
    const char* saved = std::getenv("LC_ALL");
    const std::string saved_value = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(user_decimal_separator(), ".");
    ::setenv("LC_ALL", "no_SUCH.locale", 1);
    EXPECT_EQ(user_decimal_separator(), ".");
    if (saved) {
        ::setenv("LC_ALL", saved_value.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

}  // namespace
}  // namespace vardelo
