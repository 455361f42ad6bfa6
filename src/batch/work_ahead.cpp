#include "batch/work_ahead.h"

#include <algorithm>
#include <utility>

namespace vardelo {

WorkAhead::WorkAhead(BatchHost& host, int workers)
    : host_(host), workers_(std::max(1, workers)), pool_(workers_) {}

WorkAhead::~WorkAhead() {
    for (const auto& [index, slot] : slots_) slot->dropped = true;
}

void WorkAhead::start_from(int first) {
    const int end = std::min(host_.row_count(), first + workers_ + 1);
    for (int index = std::max(first, next_unstarted_); index < end; ++index) {
        const FileRow row = host_.row(index);
        // A row that is not Waiting now is passed over at its turn, unless a
        // language switched back meanwhile; take() then starts it late.
        if (row.cell(Cell::Status) == host_.words().waiting_status) start(index, row_work_order(host_, row));
    }
    next_unstarted_ = std::max(next_unstarted_, end);
}

std::shared_ptr<WorkAhead::Slot> WorkAhead::start(int index, RowWorkOrder order) {
    auto slot = std::make_shared<Slot>();
    slot->order = std::move(order);
    slots_[index] = slot;
    pool_.submit([slot] {
        // The work keeps its own failures, so nothing can escape this thread.
        if (!slot->dropped) slot->result = perform_row_work(slot->order);
        slot->done.set();
    });
    return slot;
}

RowWorkResult WorkAhead::take(int index) {
    const auto found = slots_.find(index);
    std::shared_ptr<Slot> slot =
        found != slots_.end() ? found->second : start(index, row_work_order(host_, host_.row(index)));
    slots_.erase(index);
    host_.wait_for(slot->done);
    // Only dropped work ends without a result, and a dropped row is never taken.
    return std::move(*slot->result);
}

void WorkAhead::drop(int index) {
    const auto found = slots_.find(index);
    if (found == slots_.end()) return;
    found->second->dropped = true;
    dropped_.push_back(found->second);
    slots_.erase(found);
}

void WorkAhead::settle() {
    for (const std::shared_ptr<Slot>& slot : dropped_) host_.wait_for(slot->done);
    dropped_.clear();
}

}  // namespace vardelo
