#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <climits>

namespace fixture {

// Waits until the event loop has handled everything queued so far: posted
// events, queued calls and the widgets' pending repaints. A marker queued
// behind them all, at the lowest priority, tells when. Whatever a step has
// set going has then happened, so a test can check that nothing more did.
inline bool waitForQueuedEvents(int timeoutMs = 5000)
{
    class Marker : public QObject {
    public:
        bool arrived = false;
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            arrived = true;
            return true;
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), INT_MIN);
    return QTest::qWaitFor([&marker] { return marker.arrived; }, timeoutMs);
}

} // namespace fixture
