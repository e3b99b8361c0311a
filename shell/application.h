#pragma once

#include <QApplication>

#include <exception>

// The Qt application of a run, with the unhandled-exception report: an
// exception that escapes an event handler is caught here, where Qt hands every
// event over, since none may travel through Qt's event loop. The report tells
// the user and ends the run with a failure status.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the report for an exception (none: of an unknown kind) and, when
    // the event loop runs, makes it return 1.
    static void reportUnhandled(const std::exception *exception);

private:
    void escaped(const std::exception *exception);
    bool m_reporting = false;
};
