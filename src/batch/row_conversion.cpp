#include "batch/row_conversion.h"

#include <utility>
#include <vector>

#include "batch/codec_settings.h"
#include "batch/output_name.h"
#include "batch/row_work.h"
#include "batch/size_text.h"
#include "batch/source_kind.h"
#include "batch/work_ahead.h"
#include "image/image_errors.h"
#include "image/jpeg_codec.h"
#include "platform/atomic_write.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "platform/paths.h"

namespace vardelo {

namespace {

void show_row_and_preview(BatchHost& host, int index, Bitmap image) {
    host.set_preview(std::move(image));
    host.scroll_to_row(index);
    host.repaint_list();
    host.repaint_preview();
}

// The quality is read here, for each row, so a change made during a batch
// applies from the next row committed; work done ahead at another quality is
// encoded anew from the preview, which holds the reduced image.
std::vector<std::uint8_t> encoded_at_current_quality(BatchHost& host, RowWorkResult& work) {
    const int quality = jpeg_quality(host.options().quality_checked);
    if (quality != work.quality) return encode_jpeg(host.preview_bitmap(), quality);
    if (work.encode_failure) std::rethrow_exception(work.encode_failure);
    return std::move(work.encoded);
}

void write_output(BatchHost& host, int index, const FileRow& row, std::string name, RowWorkResult& work) {
    RunValues& run = host.run();
    const std::string& source = row.cell(Cell::Path);
    const std::vector<std::uint8_t> encoded = encoded_at_current_quality(host, work);
    name = unclaimed_output_name(name, source, run.written_outputs);
    const std::string output = join_path(run.output_folder, name);
    write_file_atomically(output, encoded);
    run.written_outputs[name] = source;
    host.set_cell(index, Cell::Status, host.words().done_status);
    host.set_cell(index, Cell::ResultSize, size_text(file_size_or_zero(output)));
    copy_modification_time(source, output);
}

void commit(BatchHost& host, int index, const FileRow& row, RowWorkResult& work) {
    std::string name = output_name(row.caption, host.run().requested_side);
    if (work.decode_failure) std::rethrow_exception(work.decode_failure);
    if (source_kind(row.caption) != SourceKind::Jpeg) name = with_jpg_extension(name);
    show_row_and_preview(host, index, std::move(work.image));
    if (!row_target(row)) throw MalformedImage("the row's target size is not a number");
    write_output(host, index, row, name, work);
}

template <typename ObtainWork, typename PassOver>
void convert_if_waiting(BatchHost& host, int index, ObtainWork obtain_work, PassOver pass_over) {
    const FileRow row = host.row(index);
    if (row.cell(Cell::Status) != host.words().waiting_status) {
        pass_over();
        return;
    }
    try {
        RowWorkResult work = obtain_work(row);
        // The window handles messages while the work is awaited: a language
        // switched meanwhile makes the row fail the status test, as a switch
        // before its turn always did, and its work is thrown away unwritten.
        if (host.row(index).cell(Cell::Status) != host.words().waiting_status) return;
        commit(host, index, row, work);
    } catch (...) {
        // One file's failure never stops the batch and shows no message: the
        // row's status is the whole report.
        host.set_cell(index, Cell::Status, host.words().error_status);
    }
    host.repaint_list();
}

}  // namespace

void row_conversion(BatchHost& host, int index) {
    convert_if_waiting(
        host, index, [&host](const FileRow& row) { return perform_row_work(row_work_order(host, row)); }, [] {});
}

void row_conversion(BatchHost& host, int index, WorkAhead& work_ahead) {
    convert_if_waiting(
        host, index, [&work_ahead, index](const FileRow&) { return work_ahead.take(index); },
        [&work_ahead, index] { work_ahead.drop(index); });
}

}  // namespace vardelo
