#include "catalogue/winstore.h"

#include "catalogue/browser.h"
#include "catalogue/modbrowser.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/language.h"
#include "editor/controls.h"
#include "platform/services.h"
#include "platform/window.h"

#include <QKeyEvent>

using namespace controls;

namespace {

enum class NameCheck { Accepted, Empty, Invalid, Duplicated };

// The typed name becomes a file name inside the catalogue folder: nothing in
// it may lead elsewhere or break the name.
bool isSafeName(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0) || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return false;
    }
    return true;
}

NameCheck checkName(const QString &typed, const QString &fileName)
{
    if (typed.isEmpty())
        return NameCheck::Empty;
    // The program's own files are no entries, and one stored over would be
    // lost at the next edit or at quit, or would stop the program: asked
    // before the names in the folder, so a link at the name to one of them
    // is refused as such.
    if (!isSafeName(typed) || modbrowser::writesOverOwnFile(modbrowser::cartella.child(fileName)))
        return NameCheck::Invalid;
    // Case is ignored, so that no existing item is written over where the
    // folder's file system ignores it; asking the file system as well covers
    // whatever else it takes for the same name.
    for (const platform::FolderItem &item : modbrowser::cartella.items()) {
        if (item.name().compare(fileName, Qt::CaseInsensitive) == 0)
            return NameCheck::Duplicated;
    }
    if (modbrowser::cartella.child(fileName).exists())
        return NameCheck::Duplicated;
    return NameCheck::Accepted;
}

} // namespace

Winstore::Winstore()
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    platform::applyDesign(this, {.frame = platform::FrameKind::MovableModal,
                                 .title = QStringLiteral("Save current.."),
                                 .size = QSize(300, 80),
                                 .closeButton = true,
                                 .maximiseButton = true,
                                 .resizable = true});

    createControls(client);
}

void Winstore::createControls(QWidget *client)
{
    ef_h = new EditField(client);
    ef_h->setGeometry(106, 14, 180, 20);
    ef_h->setFont(designFont(12, true));
    ef_h->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = ef_h->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    ef_h->setPalette(colours);
    ef_h->setFrame(true);
    ef_h->setMaxLength(30);
    ef_h->setText(QStringLiteral("Texture"));

    st_h = new StaticText(client);
    st_h->setGeometry(14, 14, 80, 20);
    st_h->setFont(designFont(12, false));
    st_h->setTextColor(Qt::black);
    st_h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st_h->setMultiline(false);
    st_h->setText(Language::bothLanguages(Language::Text::StoreName, u" / "));
    st_h->setEnabled(false);

    const char *const captions[2] = {"Cancel", "Save"};
    for (int i = 0; i < 2; ++i) {
        but_nome[i] = new PushButton(client);
        but_nome[i]->setGeometry(i == 0 ? 14 : 156, 50, 130, 20);
        but_nome[i]->setFont(designFont(12, true));
        but_nome[i]->setCaption(QString::fromLatin1(captions[i]));
        but_nome[i]->setAutoDefault(false);
        connect(but_nome[i], &QPushButton::clicked, this, [this, i] { but_nome_Action(i); });
    }
    but_nome[1]->setDefault(true);
}

void Winstore::opening()
{
    Event_Open();
    show();
    ef_h->setFocus();
    // Typing replaces the proposed name rather than extending it.
    ef_h->selectAll();
}

void Winstore::Event_Open()
{
    using Language::Text;
    setWindowTitle(Language::text(Text::StoreTitle));
    need(st_h, "winstore.st_h").setText(Language::text(Text::StoreName));
    need(but_nome[0], "winstore.but_nome(0)").setCaption(Language::text(Text::StoreCancel));
    need(but_nome[1], "winstore.but_nome(1)").setCaption(Language::text(Text::StoreAdd));
}

void Winstore::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        need(but_nome[1], "winstore.but_nome(1)").click();
        return;
    case Qt::Key_Escape:
        need(but_nome[0], "winstore.but_nome(0)").click();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void Winstore::but_nome_Action(int index)
{
    if (index == 0 || store())
        close();
}

bool Winstore::store()
{
    using Language::Text;
    const QString typed = need(ef_h, "winstore.ef_h").text();
    const QString fileName = typed + QStringLiteral(".kq4");

    switch (checkName(typed, fileName)) {
    case NameCheck::Empty:
        platform::services().beep();
        return false;
    case NameCheck::Invalid:
        modbrowser::report(Text::InvalidName);
        platform::services().beep();
        return false;
    case NameCheck::Duplicated:
        modbrowser::report(Text::DuplicatedName);
        platform::services().beep();
        return false;
    case NameCheck::Accepted:
        break;
    }

    // Without the snapshot there is no texture of the user's to store, and
    // nothing has changed: the dialog simply goes.
    if (!modbrowser::readTempSnapshot()) {
        modbrowser::report(Text::SnapshotUnreadable);
        platform::services().beep();
        return true;
    }
    // A copy that an earlier save left at the name is named, as Save names it.
    const platform::FileWriter::Result written = Globali::salva_presentazione(modbrowser::cartella.child(fileName));
    if (!written)
        platform::services().messageBox(Globali::failedWriteMessage(written, Text::NotStored));
    // Stored or not, the document is now the snapshot and no longer the
    // entry that was clicked: rescanning leaves no entry selected.
    modbrowser::refrethumb();
    browser().showFolderStatus();
    return true;
}

platform::SingleInstance<Winstore> &winstoreInstance()
{
    static platform::SingleInstance<Winstore> holder;
    return holder;
}

Winstore &winstore()
{
    return winstoreInstance().get();
}
