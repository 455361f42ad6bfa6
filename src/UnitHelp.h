#pragma once


#include <memory>

#include "ui/form_dialog.h"

namespace Ui {
class TFormHelp;
}

namespace vardelo {
class AnchorLayout;
}

// The Help dialog: the user guide in English or Polish, in two memos of which
// exactly one is visible.
class TFormHelp : public vardelo::FormDialog {
    Q_OBJECT

public:
    explicit TFormHelp(QWidget* parent = nullptr);
    ~TFormHelp() override;

    // Shows the English guide and hides the Polish one, or the other way round.
    void showGuide(bool english);
    bool englishGuideShown() const;

private slots:
    void Button1Click();

private:
    std::unique_ptr<Ui::TFormHelp> ui;
    std::unique_ptr<vardelo::AnchorLayout> anchors;
};
