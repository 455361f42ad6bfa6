#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <optional>
#include <string>

#include "lang/current_words.h"

namespace vardelo {

// The background that marks a row's status in columns 1 to 8: yellow for
// Ignore, red for Error, lime for Done, silver for Folder, none (the list's own)
// for Waiting or any other text. Compared exactly with the current words, so a
// row written in the other language is not coloured.
std::optional<QColor> status_background(const std::string& status, const CurrentWords& words);

// Draws every cell of the file list except the name column in black on its
// row's status colour.
class StatusColourDelegate : public QStyledItemDelegate {
public:
    // The words are read at every paint; they must outlive the delegate.
    StatusColourDelegate(const CurrentWords& words, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const CurrentWords& words_;
};

}  // namespace vardelo
