#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace vardelo {

// The local file and folder paths of a drop, in the order the file manager
// listed them, as the exact bytes of the names: a name that is not UTF-8
// arrives as it is on disk. Entries that are not local files are left out.
std::vector<std::string> dropped_local_paths(const QMimeData& data);

}  // namespace vardelo
