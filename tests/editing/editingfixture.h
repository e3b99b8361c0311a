#pragma once

// The main control window as the running program has it once started: the
// document's row list is the window's list, the redraw goes to the real
// texture window, the application object answers the menus, and the desktop
// is scripted with the application's folder in a temporary folder.

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/rowlist.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "programstart.h"
#include "shell/app.h"
#include "shell/menubar.h"
#include "testfiles.h"

#include <QAction>
#include <QFile>
#include <QtTest>
#include <memory>

namespace editing {

inline QString appFile(const FakeServices &services, const char *name)
{
    return services.path(QString::fromLatin1(name));
}

// An empty document, no snapshot, no slider hovered.
inline void resetDocument(const FakeServices &services)
{
    Globali::nuovonuovo();
    Globali::lingua = 1;
    Globali::zoom = 1;
    start().tiro = 0;
    QFile::remove(appFile(services, Globali::kUndoFile));
}

// Row r of a fixture document: every measure, colour and shape differs from
// row to row, so a row copied to the wrong place shows.
inline Globali::Row fixtureRow(int r)
{
    Globali::Row row = Globali::newRowFields();
    row[0] = 3 + r;
    row[1] = 100 + 10 * r;
    row[2] = 20 + r;
    row[3] = 30 + r;
    row[4] = 40 + r;
    row[5] = 10 + r;
    for (int s = 0; s < Globali::kSlots; ++s) {
        row[size_t(3 * s + 6)] = 10 * r + s;
        row[size_t(3 * s + 7)] = 100 + 10 * r + s;
        row[size_t(3 * s + 8)] = 200 + 10 * r + s;
    }
    row[21] = r;
    row[22] = 1;
    row[23] = 50 + r;
    return row;
}

// Built-in texture of row r, slot s: rows differ in their pictures, and row
// 1's border has none.
inline int fixtureTexture(int r, int s)
{
    return (r == 1 && s == 0) ? 0 : (5 * r + s) % 22 + 1;
}

// Loads a document of n fixture rows as the reader would: tables, pictures
// with their references, one line per row; no line selected.
inline void loadRows(int n)
{
    ListBox &list = *start().ListBox1;
    list.removeAll();
    Globali::resizeRows(n);
    for (int r = 0; r < n; ++r) {
        Globali::dati[size_t(r)] = fixtureRow(r);
        for (int s = 0; s < Globali::kSlots; ++s) {
            const int t = fixtureTexture(r, s);
            if (t == 0)
                continue;
            Globali::mappa[size_t(r)][size_t(s)] = Globali::texture[size_t(t)];
            Globali::fmappa[size_t(r)][size_t(s)] = Globali::kBuiltinPrefix + QString::number(t);
        }
        list.addLine(Globali::rowLine(Globali::dati[size_t(r)][1]));
    }
    Globali::qdati = n - 1;
}

// The document as the writer would store it now.
inline QByteArray documentNow()
{
    return DocumentFile::write(Globali::dati, Globali::fmappa, Globali::qdati);
}

inline QByteArray snapshotNow(const FakeServices &services)
{
    return fixture::fileContents(appFile(services, Globali::kUndoFile));
}

inline QStringList lines()
{
    QStringList texts;
    for (int i = 0; i < start().ListBox1->count(); ++i)
        texts << start().ListBox1->lineText(i);
    return texts;
}

inline QAction *menuItem(const char *name)
{
    return MenuBar1::get().item(QString::fromLatin1(name));
}

// The mouse entering and leaving a control, as the window system reports it.
inline void hover(QWidget *control)
{
    const QPointF inside(control->width() / 2.0, control->height() / 2.0);
    QEnterEvent enter(inside, control->mapTo(control->window(), inside), control->mapToGlobal(inside));
    QCoreApplication::sendEvent(control, &enter);
}

inline void leave(QWidget *control)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(control, &event);
}

// A click into a control, which takes the keyboard focus as a user's does.
inline void clickInto(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QTRY_VERIFY(control->hasFocus());
}

// Typing over a field's whole text.
inline void typeOver(controls::EditField *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

// The texture window as the renderer reaches it, counting the redraws: each
// hands the window one new picture.
class CountingView : public TextureView {
public:
    CountingView() { Globali::setTextureViewProvider([this]() -> TextureView & { return *this; }); }
    ~CountingView() override
    {
        Globali::setTextureViewProvider([]() -> TextureView & { return fintexture(); });
    }
    CountingView(const CountingView &) = delete;
    CountingView &operator=(const CountingView &) = delete;

    void showView() override { fintexture().showView(); }
    void hideView() override { fintexture().hideView(); }
    void setViewTitle(const QString &title) override { fintexture().setViewTitle(title); }
    void setViewWidth(int width) override { fintexture().setViewWidth(width); }
    void setViewHeight(int height) override { fintexture().setViewHeight(height); }
    void setViewBackdrop(const Picture &picture) override
    {
        ++redraws;
        fintexture().setViewBackdrop(picture);
    }

    int redraws = 0;
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace editing
