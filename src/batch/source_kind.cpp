/*
 * Upper-cases the extension of the path's last component, so ".jpg", ".Jpeg" and ".JPG" all count
 * as JPEG.
 */
#include "batch/source_kind.h"

#include "platform/paths.h"

namespace vardelo {

SourceKind source_kind(const std::string& path) {
    const std::string extension = ascii_upper(extension_of(last_component(path)));
    if (extension == ".JPG" || extension == ".JPEG") return SourceKind::Jpeg;
    if (extension == ".BMP") return SourceKind::Bmp;
    return SourceKind::Other;
}

}  // namespace vardelo
