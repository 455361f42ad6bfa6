#include "ui/form_dialog.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace vardelo {

namespace {

// Centres the window on the screen of its parent, or on its own screen. The
// frame is counted once the window system has told its size. A window larger
// than the screen keeps its top left corner, and so its title bar, on it.
void centreOnScreen(QWidget& window) {
    const QWidget* reference = window.parentWidget() ? window.parentWidget() : &window;
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QSize outer = window.size().grownBy(frame);
    const QRect area = reference->screen()->availableGeometry();
    const QPoint centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, area).topLeft();
    window.move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

}  // namespace

FormDialog::FormDialog(QWidget* parent) : QDialog(parent) {}

void FormDialog::setOkButton(QAbstractButton& button) {
    okButton = &button;
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    if (okButton && event->matches(QKeySequence::Cancel)) {
        okButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDialog::showEvent(QShowEvent* event) {
    // QDialog centres itself over its parent at every show.
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (!shownBefore) {
        centreOnScreen(*this);
        shownBefore = true;
    } else {
        move(lastPosition);
    }
}

void FormDialog::hideEvent(QHideEvent* event) {
    lastPosition = pos();
    QDialog::hideEvent(event);
}

}  // namespace vardelo
