/*
 * Fills and reads a table whose column 0 shows the caption and whose columns 1 to kCellCount show
 * the cells. Each item keeps its exact bytes under kBytesRole beside its shown text. file_row_at
 * and cell_text read those bytes back, so decoding for display never changes what they return.
 * NameColumnFitter refits column 0 whenever the viewport is resized.
 */
#include "ui/file_list.h"

#include <QByteArray>
#include <QEvent>
#include <QHeaderView>
#include <QModelIndex>
#include <QTableWidget>
#include <QVariant>
#include <algorithm>
#include <array>
#include <memory>

#include "ui/qt_strings.h"

namespace vardelo {

namespace {

constexpr int kColumnCount = 1 + kCellCount;
// Columns 1 to 8; the path column has no width so that it stays out of sight.
constexpr std::array<int, kCellCount> kCellColumnWidths{40, 40, 40, 40, 50, 0, 60, 60};
// This equals the sum of kCellColumnWidths: 4 × 40 + 50 + 0 + 60 + 60 = 330, so the two must
// change together.
constexpr int kFixedColumnsWidth = 330;
constexpr int kBytesRole = Qt::UserRole;

std::unique_ptr<QTableWidgetItem> make_item(const std::string& bytes, bool is_name) {
    auto item = std::make_unique<QTableWidgetItem>(is_name ? name_to_qstring(bytes) : text_to_qstring(bytes));
    // The shown text and the stored bytes are set separately, so whatever the shown text becomes,
    // the stored bytes are what is read back.
    item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // Without Qt::ItemIsEditable, the user cannot change a cell's shown text away from its stored
    // bytes.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

bool shows_a_name(Cell cell) { return cell == Cell::Path; }

std::string bytes_of(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string item_bytes(const QTableWidget& list, int row, int column) {
    const QTableWidgetItem* item = list.item(row, column);
    // A missing item reads as an empty string.
    return item ? bytes_of(item->data(kBytesRole)) : std::string();
}

}  // namespace

int column_of(Cell cell) { return 1 + static_cast<int>(cell); }

void set_up_file_list(QTableWidget& list) {
    list.setColumnCount(kColumnCount);
    for (int cell = 0; cell < kCellCount; ++cell) {
        list.setColumnWidth(1 + cell, kCellColumnWidths[static_cast<std::size_t>(cell)]);
    }
    list.setColumnHidden(column_of(Cell::Path), true);
    // Rows as tight as the list's text allows, as in a report list.
    list.verticalHeader()->setMinimumSectionSize(1);
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 4);
    list.horizontalHeader()->setStretchLastSection(false);
    // Report-list headings read from the left, so a clipped heading keeps its start.
    list.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list.horizontalHeader()->setSectionsMovable(false);
    fit_name_column(list);
}

void fit_name_column(QTableWidget& list) {
    // A viewport 500 wide gives the name column 170. Below 330, the column gets 0 instead of a
    // negative width.
    list.setColumnWidth(0, std::max(0, list.viewport()->width() - kFixedColumnsWidth));
}

NameColumnFitter::NameColumnFitter(QTableWidget& list) : list_(list) { list.viewport()->installEventFilter(this); }

bool NameColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_.viewport() && event->type() == QEvent::Resize) fit_name_column(list_);
    return QObject::eventFilter(watched, event);
}

void append_file_row(QTableWidget& list, const FileRow& row) {
    const int index = list.rowCount();
    list.insertRow(index);
    // setItem takes ownership of the item, so the unique_ptr is released rather than freed.
    list.setItem(index, 0, make_item(row.caption, true).release());
    for (int cell = 0; cell < kCellCount; ++cell) {
        const auto which = static_cast<Cell>(cell);
        list.setItem(index, column_of(which), make_item(row.cell(which), shows_a_name(which)).release());
    }
}

FileRow file_row_at(const QTableWidget& list, int index) {
    FileRow row;
    row.caption = item_bytes(list, index, 0);
    for (int cell = 0; cell < kCellCount; ++cell) {
        row.cells[static_cast<std::size_t>(cell)] = item_bytes(list, index, 1 + cell);
    }
    return row;
}

void set_file_cell(QTableWidget& list, int index, Cell cell, const std::string& text) {
    list.setItem(index, column_of(cell), make_item(text, shows_a_name(cell)).release());
}

std::string cell_text(const QModelIndex& index, Cell cell) {
    // An index into any column of the row works, since siblingAtColumn moves to the cell's column.
    return bytes_of(index.siblingAtColumn(column_of(cell)).data(kBytesRole));
}

}  // namespace vardelo
