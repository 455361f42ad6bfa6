#pragma once

#include <QFont>
#include <utility>
#include <vector>

class QLabel;

namespace vardelo {

// Keeps the whole text of fixed-size labels visible. The boxes were sized for
// one font at one resolution; where the font on this desktop runs larger, a
// label's font is reduced, in half points, until its text fits, never below a
// readable minimum. Its design font stays the largest it uses.
class FittedLabels {
public:
    // Remembers each label's present font as its design font.
    void add(QLabel& label);
    // Fits every label to its present text; call after texts change.
    void fit() const;

private:
    std::vector<std::pair<QLabel*, QFont>> labels_;
};

// Whether the label's text, laid out as the label lays it out, fits its box in
// the given font.
bool label_text_fits(const QLabel& label, const QFont& font);

}  // namespace vardelo
