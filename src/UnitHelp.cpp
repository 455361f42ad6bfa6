/*
 * Implements the Help dialog: both guides are loaded once in a fixed-pitch font, and showGuide
 * switches between them. The Polish guide is shown first, until the language switch asks for the
 * English one.
 */
#include "UnitHelp.h"

#include <QFontDatabase>

#include <algorithm>

#include "ui/anchors.h"
#include "ui/user_guides.h"
#include "ui_UnitHelp.h"

namespace {

// The guides are laid out with spaces, so they need a fixed-pitch font.
QFont guideFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    // Set in pixels rather than points, so the guides' space-aligned columns keep one fixed
    // character size.
    font.setPixelSize(11);
    return font;
}

}  // namespace

TFormHelp::TFormHelp(QWidget* parent) : FormDialog(parent), ui(std::make_unique<Ui::TFormHelp>()) {
    ui->setupUi(this);
    setOkButton(*ui->Button1);
    // Unlike the About dialog, this frame keeps a maximise button, and the anchors let the memos
    // grow with it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    anchors = std::make_unique<vardelo::AnchorLayout>(*this);

    ui->MemoENG->setFont(guideFont());
    ui->MemoPL->setFont(guideFont());
    ui->MemoENG->setPlainText(vardelo::english_user_guide());
    ui->MemoPL->setPlainText(vardelo::polish_user_guide());
    // Raises the Polish memo above the English one.
    ui->MemoPL->raise();
    showGuide(false);
}

TFormHelp::~TFormHelp() = default;

void TFormHelp::showGuide(bool english) {
    ui->MemoENG->setVisible(english);
    ui->MemoPL->setVisible(!english);
}

bool TFormHelp::englishGuideShown() const {
    // isHidden is used because it reflects the memo's own state even while the dialog is closed,
    // when isVisible would report false.
    return !ui->MemoENG->isHidden();
}

void TFormHelp::Button1Click() {
    accept();
}
