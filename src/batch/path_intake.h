#pragma once

#include <string>

#include "batch/host.h"

namespace vardelo {

// Turns one dropped path into file rows: a folder becomes a Folder row followed
// by the rows of the entries directly inside it; a JPEG or BMP file whose size
// can be read becomes a Waiting image row with its size, target size and file
// size; anything else becomes an Ignore row. The first intake of the run
// chooses, names and creates the output folder. Never throws for a bad file.
void path_intake(BatchHost& host, const std::string& path);

}  // namespace vardelo
