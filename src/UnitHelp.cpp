#include "UnitHelp.h"

#include <QFontDatabase>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <algorithm>

#include "ui/anchors.h"
#include "ui/user_guides.h"
#include "ui_UnitHelp.h"

namespace {

// The guides are laid out with spaces, so they need a fixed-pitch font.
QFont guideFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    return font;
}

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

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormHelp>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    anchors = std::make_unique<vardelo::AnchorLayout>(*this);

    ui->MemoENG->setFont(guideFont());
    ui->MemoPL->setFont(guideFont());
    ui->MemoENG->setPlainText(vardelo::english_user_guide());
    ui->MemoPL->setPlainText(vardelo::polish_user_guide());
    ui->MemoPL->raise();
    showGuide(false);
}

TFormHelp::~TFormHelp() = default;

void TFormHelp::showGuide(bool english) {
    ui->MemoENG->setVisible(english);
    ui->MemoPL->setVisible(!english);
}

bool TFormHelp::englishGuideShown() const {
    return !ui->MemoENG->isHidden();
}

void TFormHelp::keyPressEvent(QKeyEvent* event) {
    // OK is the cancel button as well, so Esc ends the dialog the way OK does
    // rather than with QDialog's rejection.
    if (event->matches(QKeySequence::Cancel)) {
        ui->Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormHelp::showEvent(QShowEvent* event) {
    // QDialog centres itself over its parent at every show; this dialog is
    // centred on the screen once and afterwards reopens where it was left.
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (!shownBefore) {
        centreOnScreen(*this);
        shownBefore = true;
    } else {
        move(lastPosition);
    }
}

void TFormHelp::hideEvent(QHideEvent* event) {
    lastPosition = pos();
    QDialog::hideEvent(event);
}

void TFormHelp::Button1Click() {
    accept();
}
