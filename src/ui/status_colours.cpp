/*
 * Chooses a background colour from a row's status word, and applies it in the delegate that draws
 * the file list.
 */
#include "ui/status_colours.h"

#include <QBrush>
#include <QPalette>

#include "ui/file_list.h"

namespace vardelo {

std::optional<QColor> status_background(const std::string& status, const CurrentWords& words) {
    // Only an exact match counts, so "done" or a word with a trailing space gets no colour.
    if (status == words.ignore_status) return QColor(255, 255, 0);
    if (status == words.error_status) return QColor(255, 0, 0);
    if (status == words.done_status) return QColor(0, 255, 0);
    if (status == words.folder_status) return QColor(192, 192, 192);
    return std::nullopt;
}

StatusColourDelegate::StatusColourDelegate(const CurrentWords& words, QObject* parent)
    : QStyledItemDelegate(parent), words_(words) {}

void StatusColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Column 0, the name, keeps the style's normal look. Any other column gets black text.
    if (index.column() <= 0) return;
    option->palette.setColor(QPalette::Text, Qt::black);
    // Every coloured cell reads the same Status cell of its row, so the whole row shares one
    // colour.
    if (const auto background = status_background(cell_text(index, Cell::Status), words_)) {
        option->backgroundBrush = QBrush(*background);
    }
}

}  // namespace vardelo
