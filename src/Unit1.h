#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/run_values.h"
#include "lang/current_words.h"
#include "lang/language_target.h"
#include "settings/settings_target.h"
#include "ui/fitted_labels.h"

namespace Ui {
class TFormPelvora;
}

class QAbstractButton;
class TFormHelp;
class TFormOProgramie;

namespace vardelo {

class AnchorLayout;
class BatchHost;
class FileDropRouting;
class PreviewView;
class NameColumnFitter;
class StatusColourDelegate;
class WindowBatchHost;

// The main window: the option controls, the file list, the preview and the
// progress display. Dropped files and folders go to the batch engine; the
// settings store and the language switch work on it through their interfaces.
class TFormPelvora : public QWidget, public SettingsTarget, public LanguageTarget {
    Q_OBJECT
public:
    explicit TFormPelvora(QWidget* parent = nullptr);
    ~TFormPelvora() override;

    // The dialogs are created after this window, and must exist before its
    // first show: that show applies the language to their texts too.
    void attach_dialogs(TFormOProgramie& about, TFormHelp& help);

    // Takes the paths in exactly as a drop of them onto the window, once the
    // event loop runs; the paths given on the command line come this way.
    void drop_paths(std::vector<std::string> paths);

    // Replaces the desktop's "open" for the output folder, for tests.
    void set_folder_opener(std::function<void(const std::string& path)> opener);

    BatchHost& batch_host();
    const RunValues& run_values() const;
    const CurrentWords& words() const { return words_; }
    BatchOptions batch_options() const;

    // SettingsTarget
    bool is_checked(OptionControl control) const override;
    void set_checked(OptionControl control, bool checked) override;
    std::string custom_size_text() const override;
    void set_custom_size_text(const std::string& text) override;
    std::int32_t window_left() const override;
    std::int32_t window_top() const override;
    void set_window_left(std::int32_t left) override;
    void set_window_top(std::int32_t top) override;
    bool window_maximised() const override;
    std::int32_t language_flag() const override;
    void set_language_flag(std::int32_t flag) override;

    // LanguageTarget
    std::string text(TextTarget target) const override;
    void set_text(TextTarget target, const std::string& text) override;
    void show_help_guide(bool english) override;
    CurrentWords& current_words() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void ButtonOProgramieClick();
    void ButtonCloseClick();
    void ButtonLangClick();
    void ButtonHelpClick();
    void ListViewFilesChange();

    void connect_handlers();
    void load_stored_settings();
    void keep_title_bar_reachable();
    void caption_desktop_option();
    void place_at(QPoint position);
    void switch_language(std::int32_t flag);
    // The batch runs from the event loop, after the drag-and-drop exchange has
    // returned.
    void queue_drop(std::vector<std::string> paths);
    void run_drop(const std::vector<std::string>& paths);

    QAbstractButton& option_button(OptionControl control) const;
    QWidget* text_widget(TextTarget target) const;

    std::unique_ptr<Ui::TFormPelvora> ui_;
    std::unique_ptr<AnchorLayout> window_anchors_;
    std::unique_ptr<AnchorLayout> instructions_anchors_;
    std::unique_ptr<StatusColourDelegate> status_colours_;
    std::unique_ptr<NameColumnFitter> name_column_fitter_;
    std::unique_ptr<WindowBatchHost> batch_host_;
    std::unique_ptr<FileDropRouting> file_drop_routing_;
    FittedLabels fitted_labels_;
    QPointer<TFormOProgramie> about_;
    QPointer<TFormHelp> help_;

    RunValues run_;
    std::int32_t language_flag_ = 0;
    CurrentWords words_;
    // The position the program last gave the window.
    QPoint placed_position_;
    // Only the first show applies the stored language.
    bool shown_before_ = false;
};

}  // namespace vardelo
