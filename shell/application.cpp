#include "shell/application.h"

#include "core/builtinpictures.h"
#include "core/language.h"
#include "platform/services.h"

#include <QIcon>
#include <QPixmap>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name is also the display name (message boxes are titled with it)
    // and names the per-user data folder. It is not set as a display name of
    // its own: Qt would then append it to every window title.
    setApplicationName(QStringLiteral("Zellaro"));
    // Ties the windows to the installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral("zellaro"));
    if (const Picture icon = icona())
        setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &exception) {
        escaped(&exception);
    } catch (...) {
        escaped(nullptr);
    }
    return false;
}

void Application::escaped(const std::exception *exception)
{
    // A second exception, raised while the report is shown, only ends the run.
    if (m_reporting) {
        QCoreApplication::exit(1);
        return;
    }
    m_reporting = true;
    reportUnhandled(exception);
    m_reporting = false;
}

void Application::reportUnhandled(const std::exception *exception)
{
    QString text = Language::text(Language::Text::UnexpectedError);
    if (exception && *exception->what())
        text += QLatin1Char('\r') + QString::fromLocal8Bit(exception->what());
    platform::services().messageBox(text);
    QCoreApplication::exit(1);
}
