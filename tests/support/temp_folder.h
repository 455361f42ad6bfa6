#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vardelo::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points HOME and XDG_CONFIG_HOME at a temporary folder for as long as it
// lives, so nothing touches the real user's files, and restores them after.
class ScopedHome {
public:
    ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    ~ScopedHome();

    const std::string& home() const { return home_.path(); }
    std::string desktop() const { return home_.path() + "/Desktop"; }

private:
    TempFolder home_;
    std::string saved_home_;
    std::string saved_config_;
    bool had_home_;
    bool had_config_;
};

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_bytes(const std::string& path);

// The shared third-party samples, or "" when the folder is not there.
std::string testdata_folder();

}  // namespace vardelo::testing
