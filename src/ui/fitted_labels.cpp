/*
 * FittedLabels keeps each label's design font. Each fit() starts again from that font and steps
 * down until label_text_fits accepts it or the minimum is reached. A label whose text became
 * shorter therefore grows back.
 */
#include "ui/fitted_labels.h"

#include <QFontMetrics>
#include <QLabel>

namespace vardelo {

namespace {

constexpr double kSmallestPointSize = 6.0;
constexpr double kPointStep = 0.5;

QFont fitted_font(const QLabel& label, const QFont& design) {
    QFont font = design;
    // The next step must stay at or above 6 points, so from 8.0 the font can go to 7.5, 7.0, 6.5
    // and at most 6.0.
    while (!label_text_fits(label, font) && font.pointSizeF() - kPointStep >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - kPointStep);
    }
    return font;
}

}  // namespace

bool label_text_fits(const QLabel& label, const QFont& font) {
    const QRect box = label.contentsRect();
    int flags = static_cast<int>(label.alignment());
    if (label.wordWrap()) flags |= Qt::TextWordWrap;
    const QRect needed = QFontMetrics(font, &label).boundingRect(box, flags, label.text());
    return needed.width() <= box.width() && needed.height() <= box.height();
}

void FittedLabels::add(QLabel& label) { labels_.emplace_back(&label, label.font()); }

void FittedLabels::fit() const {
    for (const auto& [label, design] : labels_) {
        const QFont font = fitted_font(*label, design);
        if (font != label->font()) label->setFont(font);
    }
}

}  // namespace vardelo
