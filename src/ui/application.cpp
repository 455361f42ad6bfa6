/*
 * Routes any exception that escapes an event handler through notify to a display that can be
 * replaced and defaults to an error box. The free functions reach the same display from a catch
 * block. They fall back to the box when the running application is not an Application.
 */
#include "ui/application.h"

#include <QMessageBox>
#include <exception>
#include <utility>

namespace vardelo {

namespace {

void show_error_box(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), message);
}

QString message_of_current_exception() {
    try {
        // Rethrowing the exception in flight is valid only inside a catch block. An exception that
        // is not a std::exception yields an empty message.
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QString();
    }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv), display_(show_error_box) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        show_exception(message_of_current_exception());
        // The event is reported as unhandled.
        return false;
    }
}

void Application::set_exception_display(std::function<void(const QString& message)> display) {
    display_ = std::move(display);
}

void Application::show_exception(const QString& message) const {
    // The display itself must not throw into the event loop either.
    try {
        display_(message);
    } catch (...) {
    }
}

void show_exception_message(const QString& message) {
    if (const auto* application = qobject_cast<Application*>(QCoreApplication::instance())) {
        application->show_exception(message);
    } else {
        show_error_box(message);
    }
}

void show_current_exception() { show_exception_message(message_of_current_exception()); }

}  // namespace vardelo
