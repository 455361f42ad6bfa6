#pragma once

#include <QObject>
#include <optional>

class QDropEvent;
class QWidget;

namespace vardelo {

// The action the window performs for a drag that offers these actions: a
// copy when one is offered, else a link. Both leave the sources alone. A
// drag that offers only a move is refused, because a file manager deletes
// the sources of a move that succeeded.
std::optional<Qt::DropAction> file_drop_action(Qt::DropActions offered);

// Accepts a drag enter, move or drop that carries local files with the
// action above; returns false, leaving the event alone, for any other drag.
bool accept_file_drop(QDropEvent& event);

// Makes a drag of files anywhere on a window the window's own drag. A child
// that takes drops for itself, such as an edit box, would otherwise insert
// the files' URLs as text (GTK file managers offer text/plain beside the
// file list) and no row would be made. Drags that carry no local files still
// reach the child as before.
class FileDropRouting final : public QObject {
public:
    // Watches every child of the window that exists now; the window's
    // controls all come from its form, so none is added later.
    explicit FileDropRouting(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vardelo
