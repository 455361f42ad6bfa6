/*
 * Test helpers that point HOME and XDG_CONFIG_HOME at a temporary folder for one scope and read,
 * write and list files inside it. PrivateHome saves the old values in its initializer list,
 * overwrites them in its body and writes the saved bytes back in its destructor; the free
 * functions work on any path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vardelo::ui_testing {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME point into a fresh folder for the life of a test,
// with an empty Desktop, so no test reads or writes the user's own files.
class PrivateHome {
public:
    // The old values are read before the body overwrites them, and dir_ is declared first, so the
    // temporary folder exists when its path is exported.
    PrivateHome() : old_home_(qgetenv("HOME")), old_config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".config"))));
        fs::create_directories(desktop());
    }
    ~PrivateHome() {
        qputenv("HOME", old_home_);
        qputenv("XDG_CONFIG_HOME", old_config_);
    }
    // Copying is deleted so only one object writes the saved values back.
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    fs::path path() const { return fs::path(dir_.path().toStdString()); }
    fs::path desktop() const { return path() / "Desktop"; }
    // Lies under the same .config folder that XDG_CONFIG_HOME names.
    fs::path hive() const { return path() / ".config" / "Tolvenk" / "Vardelo.reg"; }

    void write_hive(const std::string& sections) const {
        fs::create_directories(hive().parent_path());
        // Each call replaces the file: the header line and a blank line with CRLF endings, then
        // the caller's sections as given.
        std::ofstream(hive()) << "Windows Registry Editor Version 5.00\r\n\r\n" << sections;
    }

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
    QByteArray old_config_;
};

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps CRLF line endings unchanged, so the text can be compared byte for byte.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

inline std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    // Only file names are kept, sorted and without duplicates; directory_iterator throws if the
    // folder is missing.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace vardelo::ui_testing
