#include "ui/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "ui/dropped_paths.h"

namespace vardelo {

namespace {

bool carries_local_files(const QDropEvent& event) {
    return event.mimeData() && !dropped_local_paths(*event.mimeData()).empty();
}

}  // namespace

std::optional<Qt::DropAction> file_drop_action(Qt::DropActions offered) {
    if (offered & Qt::CopyAction) return Qt::CopyAction;
    if (offered & Qt::LinkAction) return Qt::LinkAction;
    return std::nullopt;
}

bool accept_file_drop(QDropEvent& event) {
    const std::optional<Qt::DropAction> action = file_drop_action(event.possibleActions());
    if (!action || !carries_local_files(event)) return false;
    event.setDropAction(*action);
    event.accept();
    return true;
}

FileDropRouting::FileDropRouting(QWidget& window) {
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Dialogs are children of the window too, but they are windows of
        // their own with their own drops.
        if (child->window() == &window) child->installEventFilter(this);
    }
}

// Qt offers a drag entering a control to that control first and, while it is
// refused, to each parent in turn; the one that accepts it receives the rest
// of the drag and the drop. Refusing files in every child makes that the
// window.
bool FileDropRouting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::DragEnter) return QObject::eventFilter(watched, event);
    auto& enter = static_cast<QDragEnterEvent&>(*event);
    if (!carries_local_files(enter)) return QObject::eventFilter(watched, event);
    enter.ignore();
    return true;
}

}  // namespace vardelo
