/*
 * Tests Hive, which keeps keys and values in a registry-export text file guarded by a lock file. A
 * missing file reads as empty. Keys and value names match in any letter case but keep their first
 * spelling. Writes the format or size limit cannot hold throw HiveLimitExceeded and change
 * nothing, and close leaves the file alone when nothing changed. Other checks cover saving:
 * unreadable files set aside under .bad- names, stale .tmp- files removed on open, symlinks and
 * modes kept, the lock freed on destruction and waited for by a second process, and
 * default_hive_path following the XDG rules.
 */
#include "platform/hive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/file_errors.h"

namespace vardelo {
namespace {

namespace fs = std::filesystem;

// The opening every written file starts with, a header line followed by a blank line.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\n\n";

// A fresh folder for one test, removed with its contents afterwards.
class ScratchFolder {
public:
    // mkdtemp fills in the XXXXXX in place, so the pattern must sit in a writable buffer;
    // std::string::data() gives one.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vardelo-hive-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Errors are ignored so that removal can never throw out of a destructor.
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Sorted so comparisons with expected lists do not depend on directory order.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The stream state is checked after writing, so a failed open or write throws instead of
    // leaving a short file.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HiveTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
    // Initialised after folder_ because members are built in declaration order; the path needs the
    // folder to exist.
    const std::string path_ = folder_.file("Vardelo.reg");
};

TEST_F(HiveTest, MissingFileIsAnEmptyHiveAndStaysMissingWithoutKeys) {
    Hive hive(path_);
    EXPECT_TRUE(hive.contents().keys.empty());
    EXPECT_FALSE(hive.key_exists("Software"));
    hive.close();
    // With no keys and no file, close creates nothing.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(HiveTest, CreatesTheFoldersOnTheWay) {
    const std::string deep = folder_.file("a/b/Vardelo.reg");
    Hive hive(deep);
    hive.create_key("Software\\T");
    hive.close();
    EXPECT_EQ(read_file(deep), std::string(kHeader) + "[HKEY_CURRENT_USER\\Software\\T]\n\n");
    // Folders created on the way get owner-only access (0700).
    EXPECT_EQ(fs::status(folder_.file("a")).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Parents count as existing through their child, and names are compared whole component by
// component, so "Tol" does not match "Tolvenk".
TEST_F(HiveTest, KeysExistWithTheirParentsInAnyLetterCase) {
    Hive hive(path_);
    hive.create_key("Software\\Tolvenk\\Vardelo");
    const struct {
        const char* key;
        bool exists;
    } cases[] = {
        {"Software", true},
        {"software\\TOLVENK", true},
        {"Software\\Tolvenk\\Vardelo", true},
        {"Software\\Tol", false},
        {"Software\\Tolvenk\\Vardelo\\ImageSize", false},
        {"Other", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hive.key_exists(c.key), c.exists) << c.key;

    hive.create_key("SOFTWARE\\tolvenk");
    hive.create_key("software\\tolvenk\\vardelo");
    // Creating keys that already exist in any case, including a parent, adds no entry.
    EXPECT_EQ(hive.contents().keys.size(), 1u) << "creating an existing key adds nothing";
}

// Rewriting a value under any case replaces its data in place, keeping its first spelling and
// position. A DWORD is written as eight lower-case hex digits.
TEST_F(HiveTest, ValuesKeepTheirPlaceAndSpellingWhenRewritten) {
    {
        Hive hive(path_);
        hive.write_string("Software\\T", "First", "1");
        hive.write_dword("Software\\T", "Second", 2);
        hive.write_string("software\\t", "FIRST", "one");
        hive.write_dword("Software\\T", "second", 0xfffffffe);
        ASSERT_NE(hive.find_value("SOFTWARE\\T", "first"), nullptr);
        EXPECT_EQ(registry_string_text(*hive.find_value("SOFTWARE\\T", "first")), "one");
        EXPECT_EQ(hive.find_value("Software\\T", "Third"), nullptr);
        EXPECT_EQ(hive.find_value("Software\\U", "First"), nullptr);
        hive.close();
    }
    EXPECT_EQ(read_file(path_), std::string(kHeader) +
                                    "[HKEY_CURRENT_USER\\Software\\T]\n"
                                    "\"First\"=\"one\"\n"
                                    "\"Second\"=dword:fffffffe\n"
                                    "\n");
}

TEST_F(HiveTest, RefusesKeysAndNamesTheFileCannotCarry) {
    Hive hive(path_);
    // Empty keys, leading, trailing or doubled backslashes and line breaks are refused for both
    // key creation and value writes.
    for (std::string_view key : {"", "\\Software", "Software\\", "Software\\\\T", "Soft\nware"}) {
        EXPECT_THROW(hive.create_key(key), HiveLimitExceeded) << key;
        EXPECT_THROW(hive.write_string(key, "V", "1"), HiveLimitExceeded) << key;
    }
    EXPECT_THROW(hive.create_key(std::string(256, 'k')), HiveLimitExceeded);
    EXPECT_THROW(hive.write_string("Software\\T", "line\nbreak", "1"), HiveLimitExceeded);
    EXPECT_THROW(hive.write_string("Software\\T", std::string(16384, 'n'), "1"), HiveLimitExceeded);
    // None of the refused calls may leave a key behind.
    EXPECT_TRUE(hive.contents().keys.empty());
}

// The hive refuses exactly the writes that would make a file its own reader
// refuses.
TEST_F(HiveTest, GrowsUpToTheSizeLimitAndNoFurther) {
    {
        Hive hive(path_);
        // Bytes left before the serialised export reaches kMaxExportBytes, measured with the real
        // serialiser so the arithmetic follows its format.
        const auto room = [&hive] { return kMaxExportBytes - write_registry_export(hive.contents()).size(); };
        // Strings short enough to stay on one quoted line, so sizes add up simply.
        for (int i = 0; room() > 60000; ++i) {
            hive.write_string("Software\\T", "Fill" + std::to_string(i), std::string(50000, 'f'));
        }
        // The Last line costs 10 bytes of quotes, equals sign and newline besides its text. With
        // 1000 bytes of room the text is 990 letters, filling the file exactly to the limit.
        const std::string last(room() - std::string("\"Last\"=\"\"\n").size(), 'l');
        hive.write_string("Software\\T", "Last", last);
        const RegistryExport full = hive.contents();
        // One byte more, a new value or a new key would each pass the limit.
        EXPECT_THROW(hive.write_string("Software\\T", "Last", last + "l"), HiveLimitExceeded);
        EXPECT_THROW(hive.write_dword("Software\\T", "More", 1), HiveLimitExceeded);
        EXPECT_THROW(hive.create_key("Software\\U"), HiveLimitExceeded);
        EXPECT_EQ(hive.contents(), full) << "a refused write changes nothing";
        // A same-sized replacement is still accepted at the limit, and close writes it.
        hive.write_string("Software\\T", "Last", std::string(last.size(), 'm'));
        hive.close();
    }
    // A file exactly at the limit must read back normally, not be set aside, and the lock file
    // stays after close.
    EXPECT_EQ(fs::file_size(path_), kMaxExportBytes);
    Hive again(path_);
    ASSERT_NE(again.find_value("Software\\T", "Last"), nullptr) << "the full file was set aside";
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"Vardelo.reg", "Vardelo.reg.lock"}));
}

// The hand-made file has a comment and CRLF line ends. Creating the existing key S is no change,
// so the same inode and bytes must remain. A real change then rewrites the file in the canonical
// form, dropping the comment.
TEST_F(HiveTest, CloseLeavesAnUnchangedFileAlone) {
    const std::string hand_made =
        std::string(kHeader) + "; kept as the user wrote it\r\n[HKEY_CURRENT_USER\\S]\n";
    write_file(path_, hand_made);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    {
        Hive hive(path_);
        hive.create_key("S");
        hive.close();
    }
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(path_), hand_made);
    {
        Hive hive(path_);
        hive.write_string("S", "V", "1");
        hive.close();
    }
    EXPECT_EQ(read_file(path_), std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\"V\"=\"1\"\n\n");
}

// Destroying a Hive without close discards its writes and releases the lock.
TEST_F(HiveTest, DroppedWithoutCloseItWritesNothingAndFreesTheLock) {
    write_file(path_, std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\n");
    {
        Hive hive(path_);
        hive.write_string("S", "V", "1");
    }
    EXPECT_EQ(read_file(path_), std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\n");
    Hive next(path_);  // would wait ten seconds and fail if the lock were still held
    EXPECT_TRUE(next.key_exists("S"));
}

// Saving writes through the link to the real file, which keeps mode 0640.
TEST_F(HiveTest, SavingKeepsTheFileModeAndASymbolicLink) {
    const std::string real = folder_.file("kept-elsewhere.reg");
    write_file(real, std::string(kHeader));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, path_);
    {
        Hive hive(path_);
        hive.write_string("S", "V", "1");
        hive.close();
    }
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read_file(real), std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\"V\"=\"1\"\n\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Three unreadable kinds: no header, a bad escape inside a string, and one byte over the limit.
// Each must be moved aside and the hive start empty; the next close writes only the new key.
TEST_F(HiveTest, UnreadableFilesAreSetAsideAndNeverOverwritten) {
    const std::string cases[] = {
        "not a registry export",
        std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\"V\"=\"\\x\"\n",
        std::string(kMaxExportBytes + 1, ';'),
    };
    for (const std::string& corrupt : cases) {
        write_file(path_, corrupt);
        Hive hive(path_);
        EXPECT_TRUE(hive.contents().keys.empty());
        hive.create_key("S");
        hive.close();
        EXPECT_EQ(read_file(path_), std::string(kHeader) + "[HKEY_CURRENT_USER\\S]\n\n");
    }
    // All three are kept, each under its own name.
    std::vector<std::string> kept;
    // Kept copies are compared by content, sorted, so their name suffixes do not matter.
    for (const std::string& name : folder_.names()) {
        if (name.starts_with("Vardelo.reg.bad-")) kept.push_back(read_file(folder_.file(name)));
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> want(std::begin(cases), std::end(cases));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kept, want);
}

// A folder at the path must throw and stay where it is; so must a path through a plain file and an
// empty path.
TEST_F(HiveTest, SomethingElseInPlaceOfTheFileIsAnError) {
    fs::create_directory(path_);
    EXPECT_THROW(Hive{path_}, FileError);
    EXPECT_TRUE(fs::is_directory(path_)) << "it was moved";
    write_file(folder_.file("plain"), "x");
    EXPECT_THROW(Hive{folder_.file("plain/Vardelo.reg")}, FileError);
    EXPECT_THROW(Hive{""}, FileError);
}

// Only temporaries of this hive's own name are removed. Other files' temporaries and set-aside
// copies stay, and opening creates the lock file.
TEST_F(HiveTest, OpeningRemovesTemporariesThatAKilledSaveLeft) {
    for (const char* name : {"Vardelo.reg.tmp-AbC123", "Vardelo.reg.tmp-zzzzzz", "Other.reg.tmp-AbC123",
                             "Vardelo.reg.bad-20240101-000000"}) {
        write_file(folder_.file(name), "left over");
    }
    Hive hive(path_);
    EXPECT_EQ(folder_.names(),
              (std::vector<std::string>{"Other.reg.tmp-AbC123", "Vardelo.reg.bad-20240101-000000",
                                        "Vardelo.reg.lock"}));
}

// A second copy that opens while the first holds the hive must see what the
// first writes at close, never the file as it was before.
TEST_F(HiveTest, SecondCopyWaitsForTheFirstToClose) {
    // The pipe tells the child when the first copy holds the lock and has written its value.
    int opened[2];
    ASSERT_EQ(::pipe(opened), 0);
    // The child is forked before the first copy opens, so that it does not
    // inherit the first copy's lock.
    const pid_t child = ::fork();
    // Exit codes: 0 saw the value written at close, 1 saw the old file, 2 failed to open, 3 got no
    // signal.
    if (child == 0) {
        ::close(opened[1]);
        char signal = 0;
        // _exit lets the forked child skip the destructors and exit handlers it shares with the
        // parent's test run.
        if (::read(opened[0], &signal, 1) != 1) ::_exit(3);
        try {
            Hive second(path_);
            const RegistryValue* value = second.find_value("S", "V");
            ::_exit(value && registry_string_text(*value) == "from the first copy" ? 0 : 1);
        } catch (const std::exception&) {
            ::_exit(2);
        }
    }
    ::close(opened[0]);
    // Held in an optional so the first copy can be closed and destroyed at a chosen point, before
    // waiting for the child.
    std::optional<Hive> first;
    first.emplace(path_);
    first->write_string("S", "V", "from the first copy");
    const char signal = 'o';
    ASSERT_EQ(::write(opened[1], &signal, 1), 1);
    ::close(opened[1]);
    // Give the child time to reach the lock; it must wait there, however long.
    ::usleep(200 * 1000);
    first->close();
    first.reset();

    int status = 0;
    // The child can only finish after the first copy released the lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child read the old file; 2: it failed to open; 3: no signal";
}

// Saves HOME and XDG_CONFIG_HOME before each test and restores them afterwards, unsetting any that
// were unset.
class DefaultHivePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) set(name.c_str(), value);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// XDG_CONFIG_HOME is used only when set and absolute; otherwise HOME/.config is used. A missing
// HOME is fine while the config path is absolute. With neither usable, an empty or unset HOME
// throws FileError.
TEST_F(DefaultHivePathTest, FollowsTheXdgRules) {
    const struct {
        std::optional<std::string> home;
        std::optional<std::string> config;
        const char* want;
    } cases[] = {
        {"/home/ola", "/srv/config", "/srv/config/Tolvenk/Vardelo.reg"},
        {"/home/ola", std::nullopt, "/home/ola/.config/Tolvenk/Vardelo.reg"},
        {"/home/ola", "", "/home/ola/.config/Tolvenk/Vardelo.reg"},
        {"/home/ola", "relative/config", "/home/ola/.config/Tolvenk/Vardelo.reg"},
        {std::nullopt, "/srv/config", "/srv/config/Tolvenk/Vardelo.reg"},
    };
    for (const auto& c : cases) {
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(default_hive_path(), c.want)
            << c.home.value_or("(unset)") << " " << c.config.value_or("(unset)");
    }
    for (const std::optional<std::string>& no_home :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        set("HOME", no_home);
        set("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_THROW(default_hive_path(), FileError);
    }
}

}  // namespace
}  // namespace vardelo
