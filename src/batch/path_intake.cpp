/*
 * Turns a dropped path into file list rows, passing a folder's entries back through path_intake.
 * The first path of the run fixes the output folder, beside that path or on the desktop, under the
 * first free numbered name, and that folder is created again for every path. Each file is probed
 * by its extension: a JPEG or BMP whose size can be read becomes a Waiting row with target size
 * cells from the current options, anything else an Ignore row.
 */
#include "batch/path_intake.h"

#include <optional>

#include "batch/folder_number.h"
#include "batch/size_text.h"
#include "batch/source_kind.h"
#include "batch/target_size.h"
#include "image/bmp_reader.h"
#include "platform/desktop_folder.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "image/jpeg_codec.h"
#include "platform/paths.h"

namespace vardelo {

namespace {

void choose_output_folder(BatchHost& host, const std::string& path) {
    const bool beside_source = host.options().place_beside_source;
    const std::string base = beside_source ? parent_folder(path) : desktop_folder();
    const std::string& prefix = host.words().folder.folder_prefix;
    const std::string number = folder_number_text(first_free_folder_number(base, prefix));
    host.run().output_folder = join_path(base, prefix + number);
    create_folder(host.run().output_folder);
    // A relative caption, so the option shows which folder beside the items was picked.
    if (beside_source) host.set_beside_source_caption("./" + prefix + number);
}

FileRow status_row(const std::string& path, const std::string& status) {
    FileRow row;
    row.caption = last_component(path);
    row.cell(Cell::Status) = status;
    row.cell(Cell::Path) = path;
    return row;
}

// The width and height of an image file by its extension, or nothing when it is
// no JPEG or BMP or its header cannot be read.
std::optional<ImageSize> probe_image(const std::string& path) {
    const SourceKind kind = source_kind(path);
    try {
        if (kind == SourceKind::Jpeg) return probe_jpeg(path);
        if (kind == SourceKind::Bmp) {
            // A BMP is loaded whole only to learn its width and height.
            const Bitmap bitmap = load_bmp(path);
            return ImageSize{bitmap.width, bitmap.height};
        }
    } catch (...) {
        // Whatever the reason, an unreadable image is listed as ignored.
    }
    return std::nullopt;
}

FileRow image_row(BatchHost& host, const std::string& path, ImageSize size) {
    const BatchOptions options = host.options();
    const std::int32_t side = requested_side(options, size.width, size.height);
    const TargetSize target = target_size(options.size == SizeOption::Original, side, size.width, size.height);
    // Each image row overwrites the run's side, so rows converted later are named with the side of
    // the most recent image row taken in.
    host.run().requested_side = side;

    FileRow row = status_row(path, host.words().waiting_status);
    row.cell(Cell::Width) = std::to_string(size.width);
    row.cell(Cell::Height) = std::to_string(size.height);
    row.cell(Cell::TargetWidth) = std::to_string(target.width);
    row.cell(Cell::TargetHeight) = std::to_string(target.height);
    row.cell(Cell::OriginalSize) = size_text(file_size_or_zero(path));
    // Stays "?" until the row's conversion writes the result size.
    row.cell(Cell::ResultSize) = "?";
    return row;
}

void take_in_file(BatchHost& host, const std::string& path) {
    const std::optional<ImageSize> size = probe_image(path);
    host.append_row(size ? image_row(host, path, *size) : status_row(path, host.words().ignore_status));
    // Keeps the newest row in view while a large drop is taken in.
    host.scroll_to_row(host.row_count() - 1);
    host.repaint_list();
}

void take_in_folder(BatchHost& host, const std::string& path) {
    host.append_row(status_row(path, host.words().folder_status));
    // Each name found goes through path_intake again, so its rows follow the folder's own row.
    for (const std::string& name : search_folder(path, kFilesOnlyMask)) {
        path_intake(host, join_path(path, name));
    }
}

}  // namespace

void path_intake(BatchHost& host, const std::string& path) {
    // Only the run's first intake picks the folder; later drops reuse it.
    if (host.run().output_folder.empty()) choose_output_folder(host, path);
    // Made again at every path, so a folder the user removed during the run
    // comes back.
    create_folder(host.run().output_folder);
    if (folder_exists(path)) {
        take_in_folder(host, path);
    } else {
        take_in_file(host, path);
    }
    host.repaint_list();
}

}  // namespace vardelo
