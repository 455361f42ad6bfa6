#include "batch/row_conversion.h"

#include <optional>
#include <utility>
#include <vector>

#include "batch/codec_settings.h"
#include "batch/output_name.h"
#include "batch/size_text.h"
#include "batch/source_decoding.h"
#include "batch/source_kind.h"
#include "batch/target_size.h"
#include "platform/atomic_write.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "platform/paths.h"

namespace vardelo {

namespace {

std::optional<TargetSize> row_target(const FileRow& row) {
    const auto width = parse_decimal_int32(row.cell(Cell::TargetWidth));
    const auto height = parse_decimal_int32(row.cell(Cell::TargetHeight));
    if (!width || !height) return std::nullopt;
    return TargetSize{*width, *height};
}

void show_row_and_preview(BatchHost& host, int index, Bitmap image) {
    host.set_preview(std::move(image));
    host.scroll_to_row(index);
    host.repaint_list();
    host.repaint_preview();
}

// The preview holds the reduced image: it is what goes to the encoder.
void write_output(BatchHost& host, int index, const FileRow& row, std::string name) {
    RunValues& run = host.run();
    const std::string& source = row.cell(Cell::Path);
    // The quality is read here, for each row, so a change made during a batch
    // applies from the next row on.
    const std::vector<std::uint8_t> encoded = encode_jpeg(host.preview_bitmap(), jpeg_quality(host.options().quality_checked));
    name = unclaimed_output_name(name, source, run.written_outputs);
    const std::string output = join_path(run.output_folder, name);
    write_file_atomically(output, encoded);
    run.written_outputs[name] = source;
    host.set_cell(index, Cell::Status, host.words().done_status);
    host.set_cell(index, Cell::ResultSize, size_text(file_size_or_zero(output)));
    copy_modification_time(source, output);
}

void convert(BatchHost& host, int index, const FileRow& row) {
    std::string name = output_name(row.caption, host.run().requested_side);
    const std::string& source = row.cell(Cell::Path);
    // The target is needed while the rows stream through the reduction; when
    // the cells do not hold it, the image is decoded unreduced, shown, and the
    // row fails after that, as it would once decoded.
    const std::optional<TargetSize> target = row_target(row);
    const bool jpeg = source_kind(row.caption) == SourceKind::Jpeg;
    Bitmap image = jpeg ? decode_reduced_jpeg(source, target, host.screen_has_palette())
                              : decode_reduced_bmp(source, target);
    if (!jpeg) name = with_jpg_extension(name);
    show_row_and_preview(host, index, std::move(image));
    if (!target) throw MalformedImage("the row's target size is not a number");
    write_output(host, index, row, name);
}

}  // namespace

void row_conversion(BatchHost& host, int index) {
    const FileRow row = host.row(index);
    if (row.cell(Cell::Status) != host.words().waiting_status) return;
    try {
        convert(host, index, row);
    } catch (...) {
        // One file's failure never stops the batch and shows no message: the
        // row's status is the whole report.
        host.set_cell(index, Cell::Status, host.words().error_status);
    }
    host.repaint_list();
}

}  // namespace vardelo
