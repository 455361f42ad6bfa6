#pragma once

#include <QObject>
#include <string>

#include "batch/file_row.h"

class QTableWidget;
class QModelIndex;

namespace vardelo {

// The file list keeps each row's caption and cells twice: as the exact bytes
// that the batch wrote (file names need not be UTF-8) and as the text shown.

// Gives the list its nine columns: the name, then cells 1 to 8; the path
// column is hidden.
void set_up_file_list(QTableWidget& list);

// The name column takes what the other columns leave of the list's width.
void fit_name_column(QTableWidget& list);

// Keeps the name column fitted whenever the list's visible area changes size.
class NameColumnFitter : public QObject {
public:
    explicit NameColumnFitter(QTableWidget& list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget& list_;
};

void append_file_row(QTableWidget& list, const FileRow& row);
FileRow file_row_at(const QTableWidget& list, int index);
void set_file_cell(QTableWidget& list, int index, Cell cell, const std::string& text);

// The exact text of one cell of the row that an index of the list points at.
std::string cell_text(const QModelIndex& index, Cell cell);

// The list column that shows a cell.
int column_of(Cell cell);

}  // namespace vardelo
