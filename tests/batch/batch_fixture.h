#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/plain_host.h"
#include "lang/language_switch.h"
#include "support/image_fixtures.h"
#include "support/temp_folder.h"

namespace vardelo::testing {

// A plain host in Polish with the first-start options, a private HOME with a
// Desktop folder, and a folder for the test's sources.
class BatchTest : public ::testing::Test {
protected:
    BatchTest() {
        host.current_words = current_words_of_language(0);
        create_folder_at(home.desktop());
    }

    static void create_folder_at(const std::string& path);

    // A small gradient image written as a JPEG or BMP file in the sources folder.
    std::string make_jpeg(const std::string& name, int width, int height, int quality = 90);
    std::string make_bmp(const std::string& name, int width, int height);

    std::vector<std::string> statuses() const;
    const FileRow& row(int index) const { return host.rows.at(static_cast<std::size_t>(index)); }

    ScopedHome home;
    TempFolder sources;
    PlainHost host;
};

}  // namespace vardelo::testing
