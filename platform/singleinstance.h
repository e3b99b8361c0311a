#pragma once

#include <QPointer>

namespace platform {

// Holder of a window's single instance. The first use of any kind creates the
// window from its design and runs its opening code; a window that closed
// itself (Qt::WA_DeleteOnClose) is gone, and the next use creates it afresh.
// W must provide a default constructor and a void opening() member.
template <class W>
class SingleInstance {
public:
    W &get()
    {
        if (!m_window) {
            m_window = new W();
            m_window->opening();
        }
        return *m_window;
    }
    W *peek() const { return m_window.data(); }
    bool exists() const { return !m_window.isNull(); }
    // For tests and shutdown: destroys the instance now.
    void destroy() { delete m_window.data(); }

private:
    QPointer<W> m_window;
};

} // namespace platform
