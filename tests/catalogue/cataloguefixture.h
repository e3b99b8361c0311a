#pragma once

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "catalogue/winstore.h"
#include "core/builtinpictures.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "rowfields.h"
#include "core/renderer.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "programstart.h"
#include "shell/app.h"
#include "shell/menubar.h"
#include "testfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

// The program as the catalogue sees it, started afresh: the application
// object, the main control window with its row list, the texture window, a
// scripted desktop whose application folder is a fresh temporary folder, and
// an empty catalogue folder "cat" inside it.
namespace fixture {

inline QByteArray document(const std::vector<Globali::Row> &rows, std::vector<Globali::RowRefs> refs = {})
{
    refs.resize(rows.size());
    return DocumentFile::write(rows, refs, int(rows.size()) - 1);
}

// A document of n rows whose heights tell it apart.
inline QByteArray rowsOfHeight(int n, int height)
{
    std::vector<Globali::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(row(2, height + i, 30, 40, 50, 10));
    return document(rows);
}

inline QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

inline bool checked(const char *item)
{
    return MenuBar1::get().item(QString::fromLatin1(item))->isChecked();
}

inline bool enabled(const char *item)
{
    return MenuBar1::get().item(QString::fromLatin1(item))->isEnabled();
}

// Lets the windows that closed themselves go, as the event loop would.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Session {
public:
    Session()
    {
        app = startProgram();
        QDir(services.appFolder()).mkdir(QStringLiteral("cat"));
        modbrowser::cartpa = catalogue();
        // The language switch made the catalogue window on the folder of the
        // preferences; each test opens it afresh on its own folder.
        if (Browser *window = browserInstance().peek())
            window->close();
        settle();
        start().ListBox1->removeAll();
        start().show();
    }

    ~Session()
    {
        if (Winstore *dialog = winstoreInstance().peek())
            dialog->close();
        if (Browser *window = browserInstance().peek())
            window->close();
        settle();
        if (fintextureInstance().exists())
            fintexture().hideView();
        start().ListBox1->removeAll();
        app.reset();
    }

    QString catalogue() const { return services.path(QStringLiteral("cat")); }
    QString entry(const QString &name) const { return catalogue() + QLatin1Char('/') + name; }
    QString snapshot() const { return services.path(QStringLiteral("zellarotemp.kq4")); }

    // Makes the user's document the one in the file's bytes, as File > Open
    // would (the row list is filled, nothing is selected).
    void openDocument(const QByteArray &bytes)
    {
        const QString path = services.path(QStringLiteral("user.kq4"));
        fixture::writeFile(path, bytes);
        Globali::apri_presentazione(platform::FolderItem::fromPath(path));
        Globali::nometexture = QStringLiteral("user");
        Globali::visualizza(true);
    }

    // n entries e01.kq4 ... of heights 100 + k, so each tells its number.
    void addEntries(int n)
    {
        for (int k = 1; k <= n; ++k)
            fixture::writeFile(entry(QStringLiteral("e%1.kq4").arg(k, 2, 10, QLatin1Char('0'))), rowsOfHeight(1, 100 + k));
    }

    FakeServices services;
    std::unique_ptr<App> app;
};

inline void click(QWidget *control)
{
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

} // namespace fixture
