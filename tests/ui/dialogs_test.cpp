/*
 * Qt tests of the About and Help dialogs. They cover how the dialogs close and with what result,
 * where they appear on first and later shows, the About dialog's links and text fit, and which
 * Help memo shows. They also check how the Help dialog lays out on resize and what text the two
 * user guides open with. Each dialog is opened with open, not exec, and controls are found by
 * object name through child, which throws when a name is missing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UnitHelp.h"
#include "UnitOProgramie.h"

namespace {

// The first line of the About dialog in each language; the user guide of that
// language must open with the same sentence.
const char* const kEnglishAboutLine1 = "An easy-to-use tool for a fast way of changing the size of images.";
const char* const kPolishAboutLine1 = "Łatwy w użyciu program do szybkiej zmiany wielkości zdjęć.";
const char* const kEnglishAboutLine2 =
    "Attention! This software does not transfer any EXIF data to converted images.";
const char* const kPolishAboutLine2 = "Uwaga! Program nie przenosi danych EXIF do konwertowanych zdjęć.";

std::string str(const QString& text) {
    return text.toStdString();
}

// Gives "x,y" here and "x,y WxH" below, for example "10,10 719x441", for failure messages.
std::string describe(const QPoint& point) {
    return std::to_string(point.x()) + "," + std::to_string(point.y());
}

std::string describe(const QRect& rect) {
    const std::string size = std::to_string(rect.width()) + "x" + std::to_string(rect.height());
    return describe(rect.topLeft()) + " " + size;
}

// Throws rather than returning null, so a renamed control fails the test with its name instead of
// crashing it.
template <class Widget>
Widget& child(QObject& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no child widget named ") + name);
    return *found;
}

enum class DialogKind { About, HelpPolish, HelpEnglish };

// The About dialog gets a link opener that does nothing, so a click in a test opens nothing
// outside it. The Help dialog shows the Polish guide unless English is asked for. The caller owns
// the dialog.
std::unique_ptr<QDialog> makeDialog(DialogKind kind, QWidget* parent = nullptr) {
    if (kind == DialogKind::About) {
        auto about = std::make_unique<TFormOProgramie>(parent);
        about->setLinkOpener([](const QUrl&) {});
        return about;
    }
    auto help = std::make_unique<TFormHelp>(parent);
    help->showGuide(kind == DialogKind::HelpEnglish);
    return help;
}

std::string kindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::About: return "About";
        case DialogKind::HelpPolish: return "HelpPolish";
        case DialogKind::HelpEnglish: return "HelpEnglish";
    }
    return "?";
}

// Opens the dialog modally without a nested event loop, so a test that fails
// to close it cannot hang.
void openAndActivate(QDialog& dialog) {
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the dialog never became the active window";
}

// ---------------------------------------------------------------- closing

enum class Way { Return, KeypadEnter, Escape, OkButton };

struct ClosingCase {
    DialogKind kind;
    Way way;
};

// The names array follows the order of Way, so a new Way needs its name added at the same place.
void PrintTo(const ClosingCase& closing, std::ostream* out) {
    static const char* const ways[] = {"Return", "KeypadEnter", "Escape", "OkButton"};
    *out << kindName(closing.kind) << " by " << ways[static_cast<int>(closing.way)];
}

class DialogClosing : public ::testing::TestWithParam<ClosingCase> {};

// Every way of closing, including Escape, must end hidden with the Accepted result.
TEST_P(DialogClosing, EndsWithTheOkResult) {
    const auto [kind, way] = GetParam();
    auto dialog = makeDialog(kind);
    openAndActivate(*dialog);
    // Keys go where the keyboard sends them: to the focused control. In the
    // Help dialog that is the visible memo, which must pass them on.
    if (kind != DialogKind::About) {
        const char* memo = kind == DialogKind::HelpEnglish ? "MemoENG" : "MemoPL";
        child<QPlainTextEdit>(*dialog, memo).setFocus();
    }
    // The key clicks below go to this widget, so focus must already be inside the dialog.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->window(), dialog.get()) << "focus is outside the dialog";

    switch (way) {
        case Way::Return: QTest::keyClick(focused, Qt::Key_Return); break;
        case Way::KeypadEnter: QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Way::Escape: QTest::keyClick(focused, Qt::Key_Escape); break;
        case Way::OkButton: QTest::mouseClick(&child<QPushButton>(*dialog, "Button1"), Qt::LeftButton); break;
    }

    EXPECT_FALSE(dialog->isVisible()) << "the dialog is still open";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Three dialogs times four ways gives 12 cases.
std::vector<ClosingCase> closingCases() {
    std::vector<ClosingCase> cases;
    for (DialogKind kind : {DialogKind::About, DialogKind::HelpPolish, DialogKind::HelpEnglish}) {
        for (Way way : {Way::Return, Way::KeypadEnter, Way::Escape, Way::OkButton}) {
            cases.push_back({kind, way});
        }
    }
    return cases;
}

// Spaces become underscores, since test names may not contain them, for example
// "HelpEnglish_by_Escape".
std::string closingCaseName(const ::testing::TestParamInfo<ClosingCase>& info) {
    std::ostringstream name;
    PrintTo(info.param, &name);
    std::string text = name.str();
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, DialogClosing, ::testing::ValuesIn(closingCases()), closingCaseName);

void PrintTo(DialogKind kind, std::ostream* out) {
    *out << kindName(kind);
}

class DialogCloseBox : public ::testing::TestWithParam<DialogKind> {};

// The window's close box, unlike Escape, must give the Rejected result.
TEST_P(DialogCloseBox, ClosesWithTheCancelResult) {
    auto dialog = makeDialog(GetParam());
    openAndActivate(*dialog);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogCloseBox,
                         ::testing::Values(DialogKind::About, DialogKind::HelpPolish),
                         [](const auto& info) { return kindName(info.param); });

// ---------------------------------------------------------------- placement

class DialogPlacement : public ::testing::TestWithParam<DialogKind> {};

// First show: centred on the screen's available area, not over the parent. After a move and a
// close, the next show must reopen at the same place.
TEST_P(DialogPlacement, FirstShowCentresOnTheScreenAndLaterShowsKeepThePlace) {
    // A small parent in the corner: Qt on its own would centre the dialog over it.
    QWidget parent;
    parent.setGeometry(0, 0, 160, 120);
    parent.show();
    auto dialog = makeDialog(GetParam(), &parent);
    openAndActivate(*dialog);

    // The available geometry leaves out panels, so centring is checked against what is left.
    const QRect area = dialog->screen()->availableGeometry();
    if (dialog->frameGeometry().width() > area.width() || dialog->frameGeometry().height() > area.height()) {
        GTEST_SKIP() << "the screen is too small to centre the dialog on";
    }
    const QPoint screenCentre = area.center();
    const QPoint offCentre = dialog->frameGeometry().center() - screenCentre;
    // Within 2 pixels in total, allowing for rounding when a size is odd.
    EXPECT_LE(offCentre.manhattanLength(), 2)
        << "dialog centre " << describe(dialog->frameGeometry().center()) << ", screen centre "
        << describe(screenCentre);

    // Moved to an arbitrary spot, then closed with accept, so the reopen shows whether the place
    // was kept.
    const QPoint leftAt(23, 31);
    dialog->move(leftAt);
    dialog->accept();
    // Forget that the program placed it, as after a move by the user, so that
    // nothing but the dialog's own memory keeps the place.
    dialog->setAttribute(Qt::WA_Moved, false);
    openAndActivate(*dialog);
    EXPECT_EQ(dialog->pos(), leftAt) << "have " << describe(dialog->pos()) << ", want " << describe(leftAt);
    dialog->accept();
}

// A dialog twice the size of the available area must open at its top-left corner, so its title bar
// stays on the screen.
TEST(HelpDialogPlacement, LargerThanTheScreenKeepsItsTitleBarOnIt) {
    TFormHelp dialog;
    const QRect area = dialog.screen()->availableGeometry();
    dialog.resize(area.size() * 2);
    openAndActivate(dialog);
    EXPECT_EQ(dialog.pos(), area.topLeft())
        << "have " << describe(dialog.pos()) << ", want " << describe(area.topLeft());
    dialog.accept();
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogPlacement,
                         ::testing::Values(DialogKind::About, DialogKind::HelpPolish),
                         [](const auto& info) { return kindName(info.param); });

// ---------------------------------------------------------------- About dialog

TEST(AboutDialog, LinksOpenTheAddressesTheyShow) {
    // The link opener records each address instead of opening it.
    TFormOProgramie dialog;
    std::vector<QUrl> opened;
    dialog.setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
    openAndActivate(dialog);
    auto& web = child<QLabel>(dialog, "LabelWWW");
    auto& mail = child<QLabel>(dialog, "LabelMail");

    QTest::mouseClick(&web, Qt::LeftButton);
    QTest::mouseClick(&mail, Qt::LeftButton);

    // Web first, then mail: the web address is the label's text with an http or https scheme, and
    // the mail address gets a mailto: prefix.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(str(opened[0].toString()), str(web.text()));
    EXPECT_TRUE(opened[0].scheme() == "https" || opened[0].scheme() == "http") << str(opened[0].toString());
    EXPECT_EQ(str(opened[1].toString()), "mailto:" + str(mail.text()));
    EXPECT_TRUE(mail.text().contains('@')) << str(mail.text());
    EXPECT_TRUE(dialog.isVisible()) << "following a link must leave the dialog open";
}

// Right and middle clicks on either link must reach no opener.
TEST(AboutDialog, OnlyTheLeftButtonFollowsALink) {
    TFormOProgramie dialog;
    std::vector<QUrl> opened;
    dialog.setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
    openAndActivate(dialog);

    QTest::mouseClick(&child<QLabel>(dialog, "LabelWWW"), Qt::RightButton);
    QTest::mouseClick(&child<QLabel>(dialog, "LabelMail"), Qt::MiddleButton);

    EXPECT_TRUE(opened.empty()) << "opened " << str(opened.front().toString());
}

struct AboutTexts {
    const char* language;
    const char* line1;
    const char* line2;
};

void PrintTo(const AboutTexts& texts, std::ostream* out) {
    *out << texts.language;
}

class AboutDialogTexts : public ::testing::TestWithParam<AboutTexts> {};

// setAboutTexts must store both lines unchanged and lay them out so each wrapped label is tall
// enough for its text. The first must end above the second, and the second above the links.
TEST_P(AboutDialogTexts, AreShownWholeWithoutOverlapping) {
    TFormOProgramie dialog;
    const QString line1 = QString::fromUtf8(GetParam().line1);
    const QString line2 = QString::fromUtf8(GetParam().line2);
    dialog.setAboutTexts(line1, line2);
    EXPECT_EQ(str(dialog.aboutText1()), str(line1));
    EXPECT_EQ(str(dialog.aboutText2()), str(line2));

    const auto& first = child<QLabel>(dialog, "LabelAbout1");
    const auto& second = child<QLabel>(dialog, "LabelAbout2");
    for (const QLabel* label : {&first, &second}) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << str(label->objectName()) << " needs " << label->heightForWidth(label->width())
            << " px for its text, has " << label->height();
    }
    EXPECT_LE(first.geometry().bottom(), second.geometry().top()) << "the two lines overlap";
    EXPECT_LT(second.geometry().bottom(), child<QLabel>(dialog, "LabelWWW").geometry().top())
        << "the second line runs into the links";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AboutDialogTexts,
                         ::testing::Values(AboutTexts{"English", kEnglishAboutLine1, kEnglishAboutLine2},
                                           AboutTexts{"Polish", kPolishAboutLine1, kPolishAboutLine2}),
                         [](const auto& info) { return std::string(info.param.language); });

// ---------------------------------------------------------------- Help dialog

class HelpGuideChoice : public ::testing::TestWithParam<bool> {};

// The opposite guide is shown first, so the second call must also hide the memo the first call
// showed.
TEST_P(HelpGuideChoice, ShowsExactlyOneMemo) {
    const bool english = GetParam();
    TFormHelp dialog;
    auto& memoEnglish = child<QPlainTextEdit>(dialog, "MemoENG");
    auto& memoPolish = child<QPlainTextEdit>(dialog, "MemoPL");
    dialog.showGuide(!english);
    dialog.showGuide(english);
    openAndActivate(dialog);

    EXPECT_EQ(memoEnglish.isVisible(), english);
    EXPECT_EQ(memoPolish.isVisible(), !english);
    EXPECT_EQ(dialog.englishGuideShown(), english);
    dialog.accept();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpGuideChoice, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "English" : "Polish"); });

struct ClientSize {
    int width;
    int height;
};

void PrintTo(const ClientSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

class HelpResizing : public ::testing::TestWithParam<ClientSize> {};

// After the resize and the queued events it causes, the memos keep their 10-pixel margins. At the
// design size 737 x 507 the memo is 719 x 441. At 40 x 30 it is 22 wide and, clamped, 0 high.
TEST_P(HelpResizing, MemoStretchesAndOkStaysCentredAtTheBottom) {
    const QSize client(GetParam().width, GetParam().height);
    TFormHelp dialog;
    openAndActivate(dialog);
    dialog.resize(client);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog.size(), client);

    // The form's design: client 737 x 507, memo at 10,10 719 x 441, OK at 333,463 75 x 25.
    const QRect wantMemo(10, 10, std::max(0, client.width() - 18), std::max(0, client.height() - 66));
    for (const char* name : {"MemoENG", "MemoPL"}) {
        const QRect memo = child<QPlainTextEdit>(dialog, name).geometry();
        EXPECT_EQ(memo, wantMemo) << name << " has " << describe(memo) << ", want " << describe(wantMemo);
    }
    const QRect button = child<QPushButton>(dialog, "Button1").geometry();
    // OK keeps its size and a 19-pixel gap below it: 507 - (463 + 25) = 19.
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_EQ(client.height() - (button.y() + button.height()), 19) << "distance to the bottom edge";
    // The centre keeps its fraction of the width, to the whole pixel.
    const double wantCentre = 370.5 * client.width() / 737.0;
    const double haveCentre = button.x() + button.width() / 2.0;
    EXPECT_LE(std::abs(haveCentre - wantCentre), 1.0)
        << "OK centred at " << haveCentre << ", want " << wantCentre;
    dialog.accept();
}

// The design size, two larger or smaller ones, and one too small for the memo.
INSTANTIATE_TEST_SUITE_P(Sizes, HelpResizing,
                         ::testing::Values(ClientSize{737, 507}, ClientSize{1200, 760}, ClientSize{420, 300},
                                           ClientSize{40, 30}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

struct GuideCase {
    bool english;
    const char* memo;
    const char* description;
    const char* heading;
    const char* notesHeading;
};

void PrintTo(const GuideCase& guide, std::ostream* out) {
    *out << guide.memo;
}

class UserGuide : public ::testing::TestWithParam<GuideCase> {
protected:
    // Split on '\n', so empty lines stay as empty entries.
    static QStringList lines(const QPlainTextEdit& memo) { return memo.toPlainText().split('\n'); }
};

TEST_P(UserGuide, OpensWithTitleDescriptionAndHeading) {
    const GuideCase& want = GetParam();
    TFormHelp dialog;
    const QStringList text = lines(child<QPlainTextEdit>(dialog, want.memo));
    ASSERT_GE(text.size(), 7);

    EXPECT_TRUE(text[0].isEmpty()) << str(text[0]);
    const QString indent(30, ' ');
    EXPECT_TRUE(text[1].startsWith(indent) && !text[1].at(30).isSpace())
        << "title not indented by 30: " << str(text[1]);
    for (const char* part : {"Vardelo", "v 1.3", "FREEWARE"}) {
        EXPECT_TRUE(text[1].contains(part)) << "no " << part << " in the title: " << str(text[1]);
    }
    EXPECT_TRUE(text[2].isEmpty()) << str(text[2]);
    EXPECT_EQ(str(text[3]), want.description);
    EXPECT_TRUE(text[4].isEmpty()) << str(text[4]);
    EXPECT_EQ(str(text[5]), want.heading);
    EXPECT_TRUE(text[6].isEmpty()) << str(text[6]);

    const qsizetype notes = text.indexOf(QString::fromUtf8(want.notesHeading));
    // indexOf gives -1 when the line is missing, so this also catches a missing heading.
    ASSERT_GE(notes, 2) << "no line reads \"" << want.notesHeading << "\"";
    EXPECT_TRUE(text[notes - 1].isEmpty() && text[notes - 2].isEmpty()) << "the notes follow two empty lines";
}

// Every line must be at most 80 characters with no tabs, must fit the memo's viewport at design
// size, and must be exactly as wide as that many spaces.
TEST_P(UserGuide, EveryLineFitsEightyFixedColumnsAndTheMemo) {
    const GuideCase& want = GetParam();
    TFormHelp dialog;
    dialog.showGuide(want.english);
    openAndActivate(dialog);
    const auto& memo = child<QPlainTextEdit>(dialog, want.memo);

    // The guide is laid out in columns with spaces: every character must take
    // the width of a space, the Polish letters too.
    const QFontMetricsF metrics(memo.font());
    const qreal column = metrics.horizontalAdvance(' ');
    for (const QString& line : lines(memo)) {
        EXPECT_LE(line.size(), 80) << str(line);
        EXPECT_FALSE(line.contains('\t')) << "tabs do not line up: " << str(line);
        // The tolerance is 0.01 pixel per character, so width lost to rounding grows with the
        // line's length.
        EXPECT_NEAR(metrics.horizontalAdvance(line), column * line.size(), 0.01 * line.size())
            << "not all characters are one column wide: " << str(line);
        EXPECT_LE(metrics.horizontalAdvance(line), memo.viewport()->width())
            << "cut off at design size: " << str(line);
    }
    dialog.accept();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, UserGuide,
                         ::testing::Values(GuideCase{true, "MemoENG", kEnglishAboutLine1, "USER GUIDE",
                                                     "Attention! This software:"},
                                           GuideCase{false, "MemoPL", kPolishAboutLine1, "INSTRUKCJA OBSŁUGI",
                                                     "Uwaga!"}),
                         [](const auto& info) {
                             return std::string(info.param.english ? "English" : "Polish");
                         });

}  // namespace
