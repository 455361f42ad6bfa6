#include "batch/plain_host.h"

#include <algorithm>

namespace vardelo {

void PlainHost::set_cell(int index, Cell cell, const std::string& text) {
    rows.at(static_cast<std::size_t>(index)).cell(cell) = text;
}

void PlainHost::show_expanded_layout() {
    width = expanded_width;
    ++expanded_layouts;
}

void PlainHost::set_counter_text(const std::string& text) {
    counter_text = text;
    counter_history.push_back(text);
}

// A progress bar whose maximum is below its minimum keeps the minimum as its
// only value, as a real one does.
void PlainHost::set_progress_range(int minimum, int maximum) {
    progress_minimum = minimum;
    progress_max = std::max(minimum, maximum);
    progress_position = std::clamp(progress_position, progress_minimum, progress_max);
}

void PlainHost::set_progress_position(int position) {
    progress_position = position;
    position_history.push_back(position);
}

void PlainHost::process_messages() {
    if (on_process_messages) on_process_messages();
}

}  // namespace vardelo
