#include "UnitHelp.h"

#include <QFontDatabase>
#include <QHideEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <algorithm>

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

// Anchored to all four edges: the distances to them stay, the size follows.
QRect stretchedToAllEdges(const QRect& design, const QSize& designClient, const QSize& client) {
    const int width = std::max(0, design.width() + client.width() - designClient.width());
    const int height = std::max(0, design.height() + client.height() - designClient.height());
    return {design.topLeft(), QSize(width, height)};
}

// Anchored to the bottom only: the distance to the bottom edge stays and the
// horizontal centre keeps its fraction of the width.
QRect keptAtBottomCentre(const QRect& design, const QSize& designClient, const QSize& client) {
    const double centre = design.left() + design.width() / 2.0;
    const int left = qRound(centre * client.width() / designClient.width() - design.width() / 2.0);
    const int top = design.top() + client.height() - designClient.height();
    return {QPoint(left, top), design.size()};
}

// Centres the window on the screen of its parent, or on its own screen. The
// frame is counted once the window system has told its size.
void centreOnScreen(QWidget& window) {
    const QWidget* reference = window.parentWidget() ? window.parentWidget() : &window;
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QSize outer = window.size().grownBy(frame);
    const QRect area = reference->screen()->availableGeometry();
    window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, area).topLeft());
}

}  // namespace

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormHelp>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    designClient = size();
    designMemo = ui->MemoENG->geometry();
    designButton = ui->Button1->geometry();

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

void TFormHelp::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const QRect memo = stretchedToAllEdges(designMemo, designClient, event->size());
    ui->MemoENG->setGeometry(memo);
    ui->MemoPL->setGeometry(memo);
    ui->Button1->setGeometry(keptAtBottomCentre(designButton, designClient, event->size()));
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
