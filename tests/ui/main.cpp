// The widget tests run headless, inside the program's own application object,
// so that exceptions from handlers take the same road as in the program.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A safety net under the tests' own temporary homes: nothing here may ever
    // read or write the real user's settings or Desktop.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    testing::InitGoogleTest(&argc, argv);
    vardelo::Application application(argc, argv);
    application.setApplicationName(QStringLiteral("Vardelo"));
    vardelo::Application::setQuitOnLastWindowClosed(false);
    // A test that expects an error box installs its own recorder; any other
    // error box would wait for a click that never comes.
    application.set_exception_display([](const QString& message) {
        ADD_FAILURE() << "unexpected error box: \"" << message.toStdString() << "\"";
    });
    return RUN_ALL_TESTS();
}
