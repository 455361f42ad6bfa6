/*
 * Implements the main window. The constructor builds the form, attaches the helpers for label
 * fitting, row colours, anchoring, drop routing and the batch host, and connects the buttons,
 * shortcuts and list selection; it then runs FormCreate, which places the window, loads the stored
 * settings and captions the Desktop option. The first show applies the stored language, and
 * closing saves the settings. Drops and command-line paths are posted to the event loop and then
 * handed with the batch host to drop_event, which reads the options through batch_options. The
 * settings store and the language switch reach the controls through option_button and text_widget,
 * which map enum values to widgets.
 */
#include "Unit1.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <array>
#include <utility>

#include "UnitHelp.h"
#include "UnitOProgramie.h"
#include "batch/drop_event.h"
#include "batch/folder_number.h"
#include "lang/language_switch.h"
#include "platform/desktop_folder.h"
#include "settings/settings_store.h"
#include "settings/window_placement.h"
#include "ui/anchors.h"
#include "ui/application.h"
#include "ui/dropped_paths.h"
#include "ui/file_drop.h"
#include "ui/file_list.h"
#include "ui/form_font.h"
#include "ui/preview_source.h"
#include "ui/preview_view.h"
#include "ui/qt_strings.h"
#include "ui/status_colours.h"
#include "ui/window_batch_host.h"
#include "ui/window_sizes.h"
#include "ui_Unit1.h"

namespace vardelo {

namespace {

// The start-up position before any stored one loads, and the fallback when a stored position would
// leave the title bar off every screen.
constexpr QPoint kDefaultPosition{10, 50};

// A Wayland compositor places every window itself and never tells the program
// where; what Qt reports there is no position of the window.
bool compositor_places_windows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The size options in the order of the form, with what each selects.
struct SizeChoice {
    OptionControl control;
    SizeOption size;
};
// batch_options walks this in form order and keeps the last checked entry. If settings left
// ResSize2 and ResSize4 both checked, the result is VeryLarge; if none is checked, it stays None.
constexpr std::array<SizeChoice, 6> kSizeChoices{{
    {OptionControl::ResSize1, SizeOption::Small},
    {OptionControl::ResSize2, SizeOption::Medium},
    {OptionControl::ResSize3, SizeOption::Large},
    {OptionControl::ResSize4, SizeOption::VeryLarge},
    {OptionControl::ResSizeO, SizeOption::Original},
    {OptionControl::ResSizeU, SizeOption::Custom},
}};

// The list column whose heading a text target names; -1 for other targets.
int heading_column(TextTarget target) {
    // Targets without a case give -1, so text and set_text go on to the About lines and
    // text_widget instead.
    switch (target) {
        case TextTarget::Column0: return 0;
        case TextTarget::Column1: return 1;
        case TextTarget::Column2: return 2;
        case TextTarget::Column3: return 3;
        case TextTarget::Column4: return 4;
        case TextTarget::Column5: return 5;
        case TextTarget::Column7: return 7;
        case TextTarget::Column8: return 8;
        default: return -1;
    }
}

// Buttons are tried first, then group boxes, then labels. Any other widget, such as the Help
// dialog, gives its window title. set_caption follows the same order, so a target is read and
// written through the same property.
QString caption_of(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    return widget.windowTitle();
}

void set_caption(QWidget& widget, const QString& caption) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        group->setTitle(caption);
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setText(caption);
    } else {
        widget.setWindowTitle(caption);
    }
}

}  // namespace

// The order of steps matters: setupUi must run before anything touches ui_, and FormCreate runs
// last, after every helper and connection exists.
TFormPelvora::TFormPelvora(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFormPelvora>()) {
    ui_->setupUi(this);
    setFont(design_font(font()));
    for (QLabel* label : {ui_->LabelQualInfo, ui_->LabelUG1, ui_->LabelUG2, ui_->LabelUG3, ui_->LabelUG4}) {
        fitted_labels_.add(*label);
    }
    // A single fit for the design font; set_text fits the labels again whenever a label's text
    // changes.
    fitted_labels_.fit();
    set_up_file_list(*ui_->ListViewFiles);
    // The delegate gets no Qt parent, so only the unique_ptr member frees it. It is given words_
    // so that row colours can follow the current words.
    status_colours_ = std::make_unique<StatusColourDelegate>(words_, nullptr);
    ui_->ListViewFiles->setItemDelegate(status_colours_.get());
    name_column_fitter_ = std::make_unique<NameColumnFitter>(*ui_->ListViewFiles);
    window_anchors_ = std::make_unique<AnchorLayout>(*this);
    instructions_anchors_ = std::make_unique<AnchorLayout>(*ui_->PanelInstrukcja);
    // Adds the list's actions to the window itself, so their shortcuts fire while the window has
    // focus.
    addActions(ui_->ActionList1->actions());
    file_drop_routing_ = std::make_unique<FileDropRouting>(*this);
    // The options are passed as a callback rather than a snapshot, so they are read from the
    // controls whenever the host calls it.
    batch_host_ = std::make_unique<WindowBatchHost>(
        BatchWidgets{*this, *ui_->ListViewFiles, *ui_->ImagePreview, *ui_->LabelCount, *ui_->ProgressBar,
                     *ui_->RadioButtonDirCurrent, *ui_->ButtonClose, *ui_->PanelInstrukcja},
        [this] { return batch_options(); }, words_, run_);
    connect_handlers();
    // A failure during start-up is reported, and the window is still constructed and can be shown.
    try {
        FormCreate();
    } catch (...) {
        show_current_exception();
    }
}

TFormPelvora::~TFormPelvora() {
    // The children outlive this object's members while QWidget tears them
    // down; no signal of theirs may reach a handler any more.
    QObject::disconnect(ui_->ListViewFiles->selectionModel(), nullptr, this, nullptr);
}

void TFormPelvora::connect_handlers() {
    connect(ui_->ButtonOProgramie, &QPushButton::clicked, this, &TFormPelvora::ButtonOProgramieClick);
    connect(ui_->ButtonClose, &QPushButton::clicked, this, &TFormPelvora::ButtonCloseClick);
    connect(ui_->ButtonLang, &QPushButton::clicked, this, &TFormPelvora::ButtonLangClick);
    connect(ui_->ButtonHelp, &QPushButton::clicked, this, &TFormPelvora::ButtonHelpClick);
    // The two actions reuse the Help and Close handlers, so their shortcuts behave exactly like
    // those buttons.
    connect(ui_->Action1, &QAction::triggered, this, &TFormPelvora::ButtonHelpClick);
    connect(ui_->Action2, &QAction::triggered, this, &TFormPelvora::ButtonCloseClick);
    // A change of selection drives the preview through ListViewFilesChange.
    connect(ui_->ListViewFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormPelvora::ListViewFilesChange);
}

void TFormPelvora::attach_dialogs(TFormOProgramie& about, TFormHelp& help) {
    // The dialogs are held through QPointer, so a dialog destroyed first leaves a null pointer,
    // and every use below checks for it.
    about_ = &about;
    help_ = &help;
}

void TFormPelvora::set_folder_opener(std::function<void(const std::string& path)> opener) {
    batch_host_->set_folder_opener(std::move(opener));
}

BatchHost& TFormPelvora::batch_host() { return *batch_host_; }

const RunValues& TFormPelvora::run_values() const { return run_; }

// ---- Start-up and close ----

void TFormPelvora::FormCreate() {
    // place_at also records placed_position_. Even when nothing stored loads, window_left and
    // window_top then have a position to save.
    place_at(kDefaultPosition);
    run_.output_folder.clear();
    run_.next_row_index = 0;
    setAcceptDrops(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Loading may change the position through set_window_left and set_window_top, and the language
    // through set_language_flag.
    load_stored_settings();
    // The language flag is final only after loading, and caption_desktop_option below uses this
    // folder prefix.
    words_.folder = words_of_language(language_flag_);
    // Narrows the window to its minimum width, which is the compact layout, and keeps the height.
    resize(minimumWidth(), height());
    // Only from here on does the panel follow all four edges, so the narrowing
    // above leaves it at its design size.
    window_anchors_->set_anchors(*ui_->PanelInstrukcja, Anchors{true, true, true, true});
    caption_desktop_option();
}

// A store that cannot be read is reported, but the window still takes its
// compact layout and its Desktop caption: skipping those would leave the
// instructions over the list for the whole run.
void TFormPelvora::load_stored_settings() {
    try {
        load_settings(*this);
    } catch (...) {
        show_current_exception();
    }
    // Runs whether loading succeeded or not, since a stored position may already have been
    // applied.
    keep_title_bar_reachable();
}

// A position stored for a monitor that is gone would put the window where the
// user can never grab it.
void TFormPelvora::keep_title_bar_reachable() {
    // The outer frame is estimated as the window's position plus its size plus kDesignFrameSize.
    const QRect frame(pos(), size() + kDesignFrameSize);
    std::vector<ScreenRect> screens;
    // The screens' geometries are copied into the plain ScreenRect that title_bar_reachable takes.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens.push_back(ScreenRect{area.x(), area.y(), area.width(), area.height()});
    }
    if (!title_bar_reachable(ScreenRect{frame.x(), frame.y(), frame.width(), frame.height()}, screens)) {
        // For example, a stored position on a monitor that is no longer present sends the window
        // back to (10, 50).
        place_at(kDefaultPosition);
    }
}

// Where a compositor places the window, the position to save is the one the
// program last chose: the window's own would overwrite the stored position
// with a meaningless one at every close.
void TFormPelvora::place_at(QPoint position) {
    // The position is recorded before the move, so window_left and window_top can report it under
    // a compositor that ignores the move.
    placed_position_ = position;
    move(position);
}

void TFormPelvora::caption_desktop_option() {
    const std::string& prefix = words_.folder.folder_prefix;
    // Finds the first free number for the prefix in the Desktop folder. The option then reads as
    // marker, prefix and number, computed once at start-up.
    const std::int64_t number = first_free_folder_number(desktop_folder(), prefix);
    ui_->RadioButtonDirPulpit->setText(
        text_to_qstring(words_.folder.desktop_marker + prefix + folder_number_text(number)));
}

void TFormPelvora::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event every time the window is shown, not only the first time; FormShow
    // guards against the repeats.
    FormShow();
}

void TFormPelvora::FormShow() {
    if (shown_before_) return;
    shown_before_ = true;
    // Applies the language loaded by FormCreate. The dialogs were attached before the first show,
    // so their texts change too.
    switch_language(language_flag_);
}

void TFormPelvora::closeEvent(QCloseEvent* event) {
    FormClose();
    // The close is always accepted, whatever happened while saving.
    event->accept();
}

// The user must always be able to quit: a store that cannot be written is
// reported and the window closes all the same.
void TFormPelvora::FormClose() {
    try {
        save_settings(*this);
    } catch (...) {
        show_current_exception();
    }
}

// ---- Buttons and shortcuts ----

void TFormPelvora::ButtonOProgramieClick() {
    // exec is modal. When the dialog is gone, the click does nothing.
    if (about_) about_->exec();
}

void TFormPelvora::ButtonHelpClick() {
    if (help_) help_->exec();
}

void TFormPelvora::ButtonCloseClick() { close(); }

// other_language_flag gives the flag of the other language, so each click toggles between the two.
void TFormPelvora::ButtonLangClick() { switch_language(other_language_flag(language_flag_)); }

// The list's colours follow the current words, so its rows are drawn anew.
void TFormPelvora::switch_language(std::int32_t flag) {
    apply_language(flag, *this);
    ui_->ListViewFiles->viewport()->update();
}

// ---- Drops ----

void TFormPelvora::dragEnterEvent(QDragEnterEvent* event) {
    // Ignoring a drag that accept_file_drop turns down refuses the drop, both on entering and on
    // every move.
    if (!accept_file_drop(*event)) event->ignore();
}

void TFormPelvora::dragMoveEvent(QDragMoveEvent* event) {
    if (!accept_file_drop(*event)) event->ignore();
}

void TFormPelvora::dropEvent(QDropEvent* event) {
    if (!accept_file_drop(*event)) {
        event->ignore();
        return;
    }
    // Only local paths are taken from the drop data, and they are queued rather than run here.
    queue_drop(dropped_local_paths(*event->mimeData()));
}

// Command-line paths take the same queued route, so they behave exactly like a drop.
void TFormPelvora::drop_paths(std::vector<std::string> paths) { queue_drop(std::move(paths)); }

// The batch must not run inside the drag-and-drop exchange: the file manager
// would wait for the whole batch before it is released.
void TFormPelvora::queue_drop(std::vector<std::string> paths) {
    // This window is the context object, so Qt discards the posted call if the window is destroyed
    // first. The lambda owns the moved vector until the call runs.
    QMetaObject::invokeMethod(
        this, [this, paths = std::move(paths)] { run_drop(paths); }, Qt::QueuedConnection);
}

void TFormPelvora::run_drop(const std::vector<std::string>& paths) { drop_event(*batch_host_, paths); }

// ---- The preview of the selected row ----

void TFormPelvora::ListViewFilesChange() {
    // Only the first selected row is previewed. An empty selection leaves the preview untouched.
    const QModelIndexList selected = ui_->ListViewFiles->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const std::string status = cell_text(selected.first(), Cell::Status);
    // Rows in any other status, such as failed ones, clear the preview.
    if (status != words_.waiting_status && status != words_.done_status) {
        ui_->ImagePreview->clear();
        return;
    }
    // A source that is gone or broken leaves the preview as it was, silently.
    try {
        std::optional<Bitmap> source =
            load_preview_source(cell_text(selected.first(), Cell::Path), batch_host_->screen_has_palette());
        if (source) ui_->ImagePreview->set_bitmap(std::move(*source));
    } catch (...) {
    }
}

// ---- The options ----

BatchOptions TFormPelvora::batch_options() const {
    // When no size option is checked, the size stays None.
    BatchOptions options;
    options.size = SizeOption::None;
    for (const SizeChoice& choice : kSizeChoices) {
        if (option_button(choice.control).isChecked()) options.size = choice.size;
    }
    options.custom_size_text = qstring_to_text(ui_->EditResSize->text());
    // All three states are copied as they are, so several may be true, or none.
    options.quality_checked = {ui_->RadioButtonCompres1->isChecked(), ui_->RadioButtonCompres2->isChecked(),
                               ui_->RadioButtonCompres3->isChecked()};
    options.place_beside_source = ui_->RadioButtonDirCurrent->isChecked();
    options.open_folder_after = ui_->CheckBoxOpenDir->isChecked();
    return options;
}

QAbstractButton& TFormPelvora::option_button(OptionControl control) const {
    switch (control) {
        case OptionControl::ResSize1: return *ui_->RadioButtonResSize1;
        case OptionControl::ResSize2: return *ui_->RadioButtonResSize2;
        case OptionControl::ResSize3: return *ui_->RadioButtonResSize3;
        case OptionControl::ResSize4: return *ui_->RadioButtonResSize4;
        case OptionControl::ResSizeO: return *ui_->RadioButtonResSizeO;
        case OptionControl::ResSizeU: return *ui_->RadioButtonResSizeU;
        case OptionControl::Compres1: return *ui_->RadioButtonCompres1;
        case OptionControl::Compres2: return *ui_->RadioButtonCompres2;
        case OptionControl::Compres3: return *ui_->RadioButtonCompres3;
        case OptionControl::DirCurrent: return *ui_->RadioButtonDirCurrent;
        case OptionControl::DirPulpit: return *ui_->RadioButtonDirPulpit;
        case OptionControl::OpenDir: return *ui_->CheckBoxOpenDir;
    }
    // Reached only when control holds a value that no case names.
    throw std::invalid_argument("unknown option control");
}

// ---- SettingsTarget ----

bool TFormPelvora::is_checked(OptionControl control) const { return option_button(control).isChecked(); }

void TFormPelvora::set_checked(OptionControl control, bool checked) {
    QAbstractButton& button = option_button(control);
    // Checking a button, or clearing a button that is not exclusive, needs no special handling.
    if (checked || !button.autoExclusive()) {
        button.setChecked(checked);
        return;
    }
    // Qt keeps one radio button of a group checked; the store may clear them all.
    button.setAutoExclusive(false);
    button.setChecked(false);
    // Exclusivity is switched back on, so user clicks keep the group to one choice.
    button.setAutoExclusive(true);
}

std::string TFormPelvora::custom_size_text() const { return qstring_to_text(ui_->EditResSize->text()); }

void TFormPelvora::set_custom_size_text(const std::string& text) { ui_->EditResSize->setText(text_to_qstring(text)); }

// Under Wayland, the reported position is the one the program last chose; elsewhere it is the
// window's real position.
std::int32_t TFormPelvora::window_left() const { return compositor_places_windows() ? placed_position_.x() : x(); }

std::int32_t TFormPelvora::window_top() const { return compositor_places_windows() ? placed_position_.y() : y(); }

// The other coordinate comes from placed_position_. Loading left and then top therefore builds the
// point in two steps, each of which moves the window.
void TFormPelvora::set_window_left(std::int32_t left) { place_at(QPoint(left, placed_position_.y())); }

void TFormPelvora::set_window_top(std::int32_t top) { place_at(QPoint(placed_position_.x(), top)); }

bool TFormPelvora::window_maximised() const { return isMaximized(); }

std::int32_t TFormPelvora::language_flag() const { return language_flag_; }

void TFormPelvora::set_language_flag(std::int32_t flag) { language_flag_ = flag; }

// ---- LanguageTarget ----

QWidget* TFormPelvora::text_widget(TextTarget target) const {
    // Column headings and the About lines are handled before this lookup in text and set_text.
    // HelpCaption gives null until the dialogs are attached.
    switch (target) {
        case TextTarget::ButtonLang: return ui_->ButtonLang;
        case TextTarget::GroupBoxSize: return ui_->GroupBoxSize;
        case TextTarget::ResSize1: return ui_->RadioButtonResSize1;
        case TextTarget::ResSize2: return ui_->RadioButtonResSize2;
        case TextTarget::ResSize3: return ui_->RadioButtonResSize3;
        case TextTarget::ResSize4: return ui_->RadioButtonResSize4;
        case TextTarget::ResSizeO: return ui_->RadioButtonResSizeO;
        case TextTarget::ResSizeU: return ui_->RadioButtonResSizeU;
        case TextTarget::GroupBoxQuality: return ui_->GroupBoxQuality;
        case TextTarget::LabelQualInfo: return ui_->LabelQualInfo;
        case TextTarget::Compres1: return ui_->RadioButtonCompres1;
        case TextTarget::Compres2: return ui_->RadioButtonCompres2;
        case TextTarget::Compres3: return ui_->RadioButtonCompres3;
        case TextTarget::CheckBoxOpenDir: return ui_->CheckBoxOpenDir;
        case TextTarget::GroupBoxDirectory: return ui_->GroupBoxDirectory;
        case TextTarget::DirCurrent: return ui_->RadioButtonDirCurrent;
        case TextTarget::DirPulpit: return ui_->RadioButtonDirPulpit;
        case TextTarget::ButtonOProgramie: return ui_->ButtonOProgramie;
        case TextTarget::ButtonHelp: return ui_->ButtonHelp;
        case TextTarget::LabelUG1: return ui_->LabelUG1;
        case TextTarget::LabelUG2: return ui_->LabelUG2;
        case TextTarget::LabelUG3: return ui_->LabelUG3;
        case TextTarget::LabelUG4: return ui_->LabelUG4;
        case TextTarget::HelpCaption: return help_;
        default: return nullptr;
    }
}

std::string TFormPelvora::text(TextTarget target) const {
    if (const int column = heading_column(target); column >= 0) {
        return qstring_to_text(ui_->ListViewFiles->horizontalHeaderItem(column)->text());
    }
    // Without the About dialog, both About lines read as empty.
    if (target == TextTarget::LabelAbout1) return about_ ? qstring_to_text(about_->aboutText1()) : std::string();
    if (target == TextTarget::LabelAbout2) return about_ ? qstring_to_text(about_->aboutText2()) : std::string();
    const QWidget* widget = text_widget(target);
    // A target with no widget reads as an empty string, and set_text ignores it.
    return widget ? qstring_to_text(caption_of(*widget)) : std::string();
}

void TFormPelvora::set_text(TextTarget target, const std::string& text) {
    const QString caption = text_to_qstring(text);
    if (const int column = heading_column(target); column >= 0) {
        ui_->ListViewFiles->horizontalHeaderItem(column)->setText(caption);
    } else if (target == TextTarget::LabelAbout1) {
        // The other line is read back and passed through unchanged, because setAboutTexts sets and
        // refits both lines together.
        if (about_) about_->setAboutTexts(caption, about_->aboutText2());
    } else if (target == TextTarget::LabelAbout2) {
        if (about_) about_->setAboutTexts(about_->aboutText1(), caption);
    } else if (QWidget* widget = text_widget(target)) {
        set_caption(*widget, caption);
        // New label text may be longer, so every registered label is fitted again. Other widgets
        // skip this step.
        if (qobject_cast<QLabel*>(widget)) fitted_labels_.fit();
    }
}

void TFormPelvora::show_help_guide(bool english) {
    if (help_) help_->showGuide(english);
}

CurrentWords& TFormPelvora::current_words() { return words_; }

}  // namespace vardelo
