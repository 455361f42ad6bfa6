// Writes the files that once cost a row seconds and gigabytes, or locked the
// settings out of saving, into a folder, for bench/hostile-files.sh to
// measure what each costs a release build now.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/hostile_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-hostile-files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const vardelo::testing::HostileFile& file : vardelo::testing::issue_hostile_files()) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / file.name).c_str());
            return 1;
        }
        std::printf("%s\t%zu bytes\n", file.name.c_str(), file.bytes.size());
    }
    return 0;
}
