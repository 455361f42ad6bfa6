#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace vardelo {

// The application object. No exception may cross Qt's event loop: whatever a
// handler throws ends in the exception display, and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the error box, so that tests can record what would be shown.
    void set_exception_display(std::function<void(const QString& message)> display);
    void show_exception(const QString& message) const;

private:
    std::function<void(const QString& message)> display_;
};

// The standard exception display: an error box titled with the application's
// title and the exception's message as its text. An exception that is not a
// std::exception shows an empty message. Call it from a catch block.
void show_current_exception();

// The same for a message already taken from an exception.
void show_exception_message(const QString& message);

}  // namespace vardelo
