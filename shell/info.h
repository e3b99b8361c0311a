#pragma once

#include "platform/singleinstance.h"

#include <QMainWindow>

namespace controls {
class Canvas;
class PushButton;
class StaticText;
} // namespace controls

// The about box: the program's name and version, the credit line (a click
// writes a mail to us) and the icon (a click opens our web page). It keeps no
// state; OK closes it, and the next About command builds it afresh. Its
// controls are public so the menu command and the tests can reach them.
class Info : public QMainWindow {
    Q_OBJECT
public:
    Info();
    // Run by the single-instance holder once the window is built.
    void opening();

    controls::PushButton *PushButton1 = nullptr;
    controls::StaticText *StaticText1 = nullptr;
    controls::StaticText *StaticText2 = nullptr;
    controls::Canvas *Canvas1 = nullptr;

    void PushButton1_Action();
    void StaticText2_MouseExit();
    void StaticText2_MouseEnter();
    bool StaticText2_MouseDown(int x, int y);
    bool Canvas1_MouseDown(int x, int y);

    static QString mailLink();
    static QString webLink();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The single instance, created on first use.
Info &info();
platform::SingleInstance<Info> &infoInstance();
