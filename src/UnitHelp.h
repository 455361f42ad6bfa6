#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

namespace Ui {
class TFormHelp;
}

// The Help dialog: the user guide in English or Polish, in two memos of which
// exactly one is visible.
class TFormHelp : public QDialog {
    Q_OBJECT

public:
    explicit TFormHelp(QWidget* parent = nullptr);
    ~TFormHelp() override;

    // Shows the English guide and hides the Polish one, or the other way round.
    void showGuide(bool english);
    bool englishGuideShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void Button1Click();

private:
    std::unique_ptr<Ui::TFormHelp> ui;
    // The client size and the places of the controls as the form describes
    // them; every other size is laid out from these.
    QSize designClient;
    QRect designMemo;
    QRect designButton;
    bool shownBefore = false;
    QPoint lastPosition;
};
