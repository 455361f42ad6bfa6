#include "UnitOProgramie.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include "ui_UnitOProgramie.h"

namespace {

// The maker's addresses. Each is written once and serves both as the link's
// caption and as what the link opens.
const char* const kMakerWebAddress = "https://www.tolvenk.pl";
const char* const kMakerMailAddress = "vardelo@tolvenk.pl";

}  // namespace

TFormOProgramie::TFormOProgramie(QWidget* parent)
    : FormDialog(parent), ui(std::make_unique<Ui::TFormOProgramie>()), openLink(&QDesktopServices::openUrl) {
    ui->setupUi(this);
    setOkButton(*ui->Button1);
    designAbout1 = ui->LabelAbout1->geometry();
    designAbout2 = ui->LabelAbout2->geometry();
    // A fixed dialog frame: no resizing and no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    ui->LabelWWW->setText(QString::fromUtf8(kMakerWebAddress));
    ui->LabelMail->setText(QString::fromUtf8(kMakerMailAddress));
    for (QLabel* label : {ui->Label1, ui->Label2, ui->LabelWWW, ui->LabelMail}) label->adjustSize();
    ui->LabelWWW->installEventFilter(this);
    ui->LabelMail->installEventFilter(this);
    fitAboutLines();
}

TFormOProgramie::~TFormOProgramie() = default;

void TFormOProgramie::setLinkOpener(LinkOpener opener) {
    openLink = opener ? std::move(opener) : LinkOpener(&QDesktopServices::openUrl);
}

void TFormOProgramie::setAboutTexts(const QString& line1, const QString& line2) {
    ui->LabelAbout1->setText(line1);
    ui->LabelAbout2->setText(line2);
    fitAboutLines();
}

QString TFormOProgramie::aboutText1() const {
    return ui->LabelAbout1->text();
}

QString TFormOProgramie::aboutText2() const {
    return ui->LabelAbout2->text();
}

void TFormOProgramie::fitAboutLines() {
    // The two lines were measured for a narrow bitmap font. A wider desktop
    // font may need one more row: then a line grows downwards and the second
    // keeps its gap below the first, as there is room above the links.
    QLabel* first = ui->LabelAbout1;
    QLabel* second = ui->LabelAbout2;
    first->resize(first->width(), std::max(designAbout1.height(), first->heightForWidth(first->width())));
    const int gap = designAbout2.top() - (designAbout1.top() + designAbout1.height());
    const int secondTop = std::max(designAbout2.top(), first->y() + first->height() + gap);
    second->setGeometry(second->x(), secondTop, second->width(),
                        std::max(designAbout2.height(), second->heightForWidth(second->width())));
}

bool TFormOProgramie::eventFilter(QObject* watched, QEvent* event) {
    // A label has no click signal; like a button, a link acts when the left
    // button is released over it.
    const bool isLink = watched == ui->LabelWWW || watched == ui->LabelMail;
    if (isLink && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        const auto* label = static_cast<QWidget*>(watched);
        if (release->button() == Qt::LeftButton && label->rect().contains(release->position().toPoint())) {
            if (watched == ui->LabelWWW) LabelWWWClick();
            else LabelMailClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOProgramie::LabelWWWClick() {
    openLink(QUrl(QString::fromUtf8(kMakerWebAddress)));
}

void TFormOProgramie::LabelMailClick() {
    openLink(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kMakerMailAddress)));
}

void TFormOProgramie::Button1Click() {
    accept();
}
