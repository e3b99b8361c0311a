#pragma once

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/documentfile.h"
#include "core/filetypes.h"
#include "core/globali.h"
#include "editor/fintexture.h"
#include "editor/listbox.h"
#include "editor/start.h"
#include "fakeservices.h"
#include "menuchoice.h"
#include "programstart.h"
#include "shell/app.h"
#include "shell/menubar.h"
#include "testfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QStringList>
#include <memory>

// The application as the menu commands meet it: the program started afresh
// for each test, its real windows, and a scripted desktop whose application
// folder is a temporary folder; the document is empty, in control mode.
class CommandsFixture {
public:
    void setUp()
    {
        app = startProgram();
        Globali::nuovonuovo();
        start().show();
    }

    void tearDown()
    {
        // The catalogue window, made at the start, would keep the folder it
        // resolved for the next start.
        if (Browser *window = browserInstance().peek())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        services.forget();
        for (const char *name : {"zellaroprfs.txt", "zellaroundo.kq4", "zellarotemp.kq4", "zellaro.lock"})
            QFile::remove(appFile(name));
    }

    QString appFile(const QString &name) const { return services.path(name); }

    static bool choose(const char *name) { return chooseMenuItem(name); }

    static QAction *item(const char *name) { return MenuBar1::get().item(QString::fromLatin1(name)); }

    // Writes the document into the application's folder and opens it through
    // File > Open; false when the command was not available.
    bool openThroughMenu(const QString &fileName, const QByteArray &bytes)
    {
        if (!writeFile(appFile(fileName), bytes))
            return false;
        services.openPaths.push_back(appFile(fileName));
        return choose("FileOpen");
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

        static QStringList rowLines()
    {
        QStringList lines;
        for (int i = 0; i < Globali::rowList().count(); ++i)
            lines << Globali::rowList().lineText(i);
        return lines;
    }

    // The texture window's title for the current name at 100 %.
    static QString title(const QString &name, int width, int height)
    {
        return name + QStringLiteral("  (100%) - ") + QString::number(width) + QLatin1Char('x')
               + QString::number(height) + QStringLiteral(" pixels");
    }

    FakeServices services;
    std::unique_ptr<App> app;
};

// A texture document without border whose rows are `heights` high and whose
// tiles are 48 pixels wide, so it renders at 144 by the sum of the heights.
// Every row has its own colours and tile shapes, and row 0's first tile shows
// built-in texture 5.
inline QByteArray textureDocument(const QList<int> &heights)
{
    std::vector<Globali::Row> rows;
    std::vector<Globali::RowRefs> refs;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        Globali::Row row = Globali::newRowFields();
        row[0] = 0;
        row[1] = heights.at(i);
        row[2] = row[3] = row[4] = 48;
        const int shade = int(200 - 40 * i);
        for (int field : {12, 16, 20})
            row[size_t(field)] = shade;
        row[22] = 1;
        row[23] = 25;
        rows.push_back(row);
        refs.push_back(Globali::RowRefs{});
    }
    if (!refs.empty())
        refs[0][2] = Globali::kBuiltinPrefix + QStringLiteral("5");
    return DocumentFile::write(rows, refs, int(rows.size()) - 1);
}
