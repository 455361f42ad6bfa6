#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "ui/form_dialog.h"

namespace Ui {
class TFormOProgramie;
}

// The About dialog: the product name and version, two lines about the program
// that the language switch writes, and the links to the maker's web page and
// e-mail address.
class TFormOProgramie : public vardelo::FormDialog {
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit TFormOProgramie(QWidget* parent = nullptr);
    ~TFormOProgramie() override;

    // Replaces what opens the links; by default the desktop's handler for the
    // address. Tests record the request instead of starting a program.
    void setLinkOpener(LinkOpener opener);

    void setAboutTexts(const QString& line1, const QString& line2);
    QString aboutText1() const;
    QString aboutText2() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void LabelWWWClick();
    void LabelMailClick();
    void Button1Click();

private:
    void fitAboutLines();

    std::unique_ptr<Ui::TFormOProgramie> ui;
    // Where the form places the two lines about the program.
    QRect designAbout1;
    QRect designAbout2;
    LinkOpener openLink;
};
