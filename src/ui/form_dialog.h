#pragma once

#include <QDialog>
#include <QPoint>

class QAbstractButton;

namespace vardelo {

// A modal dialog laid out by a form description. It is centred on the screen
// the first time it is shown and afterwards reopens where it was left, and its
// OK button is both the default and the cancel button, so Esc ends it the way
// OK does rather than with a rejection.
class FormDialog : public QDialog {
    Q_OBJECT

protected:
    explicit FormDialog(QWidget* parent);
    void setOkButton(QAbstractButton& button);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAbstractButton* okButton = nullptr;
    bool shownBefore = false;
    QPoint lastPosition;
};

}  // namespace vardelo
