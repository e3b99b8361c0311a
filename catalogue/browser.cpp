#include "catalogue/browser.h"

#include "catalogue/modbrowser.h"
#include "catalogue/modeswitch.h"
#include "catalogue/winstore.h"
#include "core/documentfile.h"
#include "core/globali.h"
#include "core/language.h"
#include "core/renderer.h"
#include "editor/controls.h"
#include "editor/start.h"
#include "platform/folderitem.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/menubar.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>

using namespace controls;

namespace {

using Language::helpTag;
using Language::Text;

PushButton *button(QWidget *client, const QRect &place, const char *caption, int pixelSize, bool enabled)
{
    auto *push = new PushButton(client);
    push->setGeometry(place);
    push->setFont(designFont(pixelSize, true));
    push->setCaption(QString::fromUtf8(caption));
    push->setAutoDefault(false);
    push->setEnabled(enabled);
    return push;
}

StaticText *text(QWidget *client, const QRect &place, const QString &content, int pixelSize, const QColor &color,
                 bool multiline)
{
    auto *label = new StaticText(client);
    label->setGeometry(place);
    label->setFont(designFont(pixelSize, true));
    label->setTextColor(color);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setMultiline(multiline);
    label->setText(content);
    return label;
}

// The copy of the entry's old content that a save which did not finish
// kept, reached by its own bytes; none for an entry that is a link, whose
// document and its copy stay where they are.
std::optional<platform::FolderItem> keptCopyOf(const platform::FolderItem &entry)
{
    const QByteArray path = platform::nativePath(entry.pathBytes());
    if (platform::linkChain(path).size() > 1)
        return std::nullopt;
    const std::optional<QByteArray> copy =
        platform::FileWriter::keptCopy(path, QFile::encodeName(Globali::keepFolder()));
    return copy ? platform::FolderItem::fromSystemPath(*copy) : std::nullopt;
}

} // namespace

Browser::Browser()
{
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar1::get().attachTo(this);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    platform::applyDesign(this, {.frame = platform::FrameKind::Floating,
                                 .title = QStringLiteral("Browser"),
                                 .size = QSize(220, 555)});

    createControls(client);
}

void Browser::createControls(QWidget *client)
{
    const QColor red(255, 0, 0);

    Rectangle1 = new Rectangle(client);
    Rectangle1->setGeometry(0, 0, 220, 24);
    Rectangle1->setFillColor(QColor(255, 255, 102));
    Rectangle1->setBorder(0, Qt::black);
    StaticText2 = text(client, QRect(13, 3, 14, 20), QStringLiteral("?"), 24, red, false);
    sthelp = text(client, QRect(33, 3, 160, 20), QString(), 9, red, true);

    but_con = button(client, QRect(10, 29, 200, 20), "Control", 12, true);
    setHelpTag(but_con, helpTag(Text::TagBackToControl));
    but_bro[0] = button(client, QRect(10, 57, 90, 20), "<", 18, false);
    setHelpTag(but_bro[0], helpTag(Text::TagPrevious));
    but_app = button(client, QRect(10, 85, 200, 20), "Edit this texture", 12, false);
    setHelpTag(but_app, helpTag(Text::TagEdit));
    but_bro[1] = button(client, QRect(120, 57, 90, 20), ">", 18, false);
    setHelpTag(but_bro[1], helpTag(Text::TagNext));

    Line1 = new Line(QPoint(110, 60), QPoint(110, 74), client);
    Line1->setColor(QColor(126, 126, 126));
    Line1->setLineWidth(1);

    // Odd wells on the left, even on the right, four rows of two.
    for (int j = 1; j <= 8; ++j) {
        iwell[j] = new ImageWell(client);
        iwell[j]->setGeometry(j % 2 == 1 ? 10 : 114, 227 + 82 * ((j - 1) / 2), 96, 72);
    }

    but_sav = button(client, QRect(10, 141, 200, 20), "Add current texture", 12, false);
    setHelpTag(but_sav, helpTag(Text::TagAdd));
    but_fol = button(client, QRect(10, 169, 200, 20), "Select texture folder", 12, true);
    setHelpTag(but_fol, helpTag(Text::TagFolder));
    testo_folder = text(client, QRect(10, 198, 200, 20), QString(), 9, QColor(0, 64, 128), true);
    but_rem = button(client, QRect(10, 113, 200, 20), "Delete this texture", 12, false);
    setHelpTag(but_rem, helpTag(Text::TagDelete));

    connect(but_con, &QPushButton::clicked, this, &Browser::but_con_Action);
    for (int i = 0; i < 2; ++i)
        connect(but_bro[i], &QPushButton::clicked, this, [this, i] { but_bro_Action(i); });
    connect(but_app, &QPushButton::clicked, this, &Browser::but_app_Action);
    for (int j = 1; j <= 8; ++j)
        connect(iwell[j], &ImageWell::mouseDown, this, [this, j](int x, int y) { iwell_MouseDown(j, x, y); });
    connect(but_sav, &QPushButton::clicked, this, &Browser::but_sav_Action);
    connect(but_fol, &QPushButton::clicked, this, &Browser::but_fol_Action);
    connect(but_rem, &QPushButton::clicked, this, &Browser::but_rem_Action);
}

void Browser::opening()
{
    Event_Open();
}

void Browser::applyTexts(bool english)
{
    setWindowTitle(Language::text(Text::BrowserTitle, english));
    need(but_con, "browser.but_con").setCaption(Language::text(Text::BrowserControl, english));
    need(but_app, "browser.but_app").setCaption(Language::text(Text::BrowserEdit, english));
    need(but_rem, "browser.but_rem").setCaption(Language::text(Text::BrowserDelete, english));
    need(but_sav, "browser.but_sav").setCaption(Language::text(Text::BrowserAdd, english));
    need(but_fol, "browser.but_fol").setCaption(Language::text(Text::BrowserFolder, english));
}

void Browser::Event_Open()
{
    platform::setClientPosition(this, 2, 40);
    applyTexts(Language::isEnglish());
    requestMenuEnabling();
    resolveFolder();
    showFolderStatus();
}

void Browser::resolveFolder()
{
    // A stored path that now names a file is no catalogue either.
    const std::optional<platform::FolderItem> stored = platform::FolderItem::fromPath(modbrowser::cartpa);
    if (stored && stored->exists() && stored->isFolder()) {
        modbrowser::cartella = *stored;
    } else {
        modbrowser::cartella = platform::FolderItem::inAppFolder(QStringLiteral("Browser"));
        if (!modbrowser::cartella.isFolder() && !modbrowser::cartella.createAsFolder())
            modbrowser::report(Language::Text::FolderNotCreated);
    }
    modbrowser::cartpa = modbrowser::cartella.absolutePath();
}

void Browser::showFolderStatus()
{
    StaticText &status = need(testo_folder, "browser.testo_folder");
    status.setText(fittedStatusLine(modbrowser::cartpa, textureCount(modbrowser::cartella), status.font(),
                                    status.width(), kStatusLines));
}

void Browser::but_con_Action()
{
    esegui_con();
}

void Browser::esegui_con()
{
    modeswitch::leaveCatalogue(modeswitch::Exit::GiveTextureBack);
}

void Browser::but_app_Action()
{
    modeswitch::leaveCatalogue(modeswitch::Exit::KeepDocument);
}

void Browser::but_bro_Action(int index)
{
    if (index == 0) {
        modbrowser::qpoint -= 8;
        need(but_bro[1], "browser.but_bro(1)").setEnabled(true);
    } else {
        modbrowser::qpoint += 8;
        need(but_bro[0], "browser.but_bro(0)").setEnabled(true);
    }
    if (modbrowser::qpoint == 1)
        need(but_bro[0], "browser.but_bro(0)").setEnabled(false);
    if (modbrowser::qbrow < modbrowser::qpoint + 8)
        need(but_bro[1], "browser.but_bro(1)").setEnabled(false);
    modbrowser::refreparziale(modbrowser::qpoint);
}

bool Browser::iwell_MouseDown(int index, int, int)
{
    const int k = modbrowser::qpoint + index - 1;
    if (index < 1 || index > 8 || k < 1 || k > modbrowser::qbrow)
        return false;
    // The folder may have changed since the rescan: a position that no
    // longer holds that entry opens nothing.
    const std::optional<platform::FolderItem> item =
        modbrowser::entryAt(modbrowser::qitem.at(size_t(k)), modbrowser::entryNames.at(size_t(k)));
    if (!item)
        return false;
    modbrowser::qelimina = modbrowser::qitem[size_t(k)];
    modbrowser::selectedName = item->name();

    Globali::apri_presentazione(*item);
    Globali::nameDocumentAfter(*item);
    Globali::visualizza(true);
    need(but_app, "browser.but_app").setEnabled(true);
    need(but_rem, "browser.but_rem").setEnabled(true);
    need(sthelp, "browser.sthelp")
        .setText(Language::text(Language::Text::BrowserChosenHelp));
    // As File > Open tells it: the entry may be torn, its whole old content
    // in the copy.
    if (const std::optional<QString> notice = Globali::keptCopyNotice(*item))
        platform::services().messageBox(*notice);
    return false;
}

void Browser::but_sav_Action()
{
    winstore().show();
}

void Browser::but_fol_Action()
{
    const std::optional<platform::FolderItem> chosen = platform::services().selectFolder(modbrowser::cartpa);
    if (chosen && chosen->isFolder()) {
        modbrowser::cartella = *chosen;
        modbrowser::cartpa = chosen->absolutePath();
        showFolderStatus();
    }
    // Also after a cancelled choice.
    modbrowser::refrethumb();
}

void Browser::but_rem_Action()
{
    // Only the entry that was clicked: should the folder have changed from
    // outside, whatever now stands at its position is left alone.
    if (modbrowser::qelimina > 0) {
        const auto item = modbrowser::entryAt(modbrowser::qelimina, modbrowser::selectedName);
        // Left behind, a copy kept by a save that did not finish would stop
        // every later store under the name, unseen; yet it may hold the
        // entry's only whole content. The user is told where it is, and
        // both go only if the user agrees: the copy first, so that an entry
        // whose copy stays stays too, in sight.
        const std::optional<platform::FolderItem> copy = item ? keptCopyOf(*item) : std::nullopt;
        if (copy
            && !platform::services().confirm(
                Language::text(Text::DeleteWithKeptCopy).arg(item->name(), copy->absolutePath())))
            return;
        if (item && ((copy && !item->removeKeptCopy(Globali::keepFolder())) || !item->remove()))
            modbrowser::report(Language::Text::NotDeleted);
    }
    Globali::nuovonuovo();
    modbrowser::refrethumb();
    showFolderStatus();
}

QString catalogueStatusLine(const QString &path, int textures)
{
    return path + QStringLiteral("  ***  ") + platform::Str(textures) + QStringLiteral(" texture(s)");
}

QString fittedStatusLine(const QString &path, int textures, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    const QString full = catalogueStatusLine(path, textures);
    const QString count = full.mid(path.size());
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRect room(0, 0, width, 1 << 20);
    // The height that many lines take, measured as the label will lay them.
    const QString sample = QStringList(lines, QStringLiteral("x")).join(QLatin1Char('\n'));
    const int linesHeight = metrics.boundingRect(room, flags, sample).height();
    auto fits = [&](const QString &text) {
        const QRect needed = metrics.boundingRect(room, flags, text);
        return needed.width() <= width && needed.height() <= linesHeight;
    };
    if (fits(full))
        return full;
    // The widest shortening of the path that still leaves room for the count.
    int shortest = 0;
    int longest = metrics.horizontalAdvance(path);
    while (shortest < longest) {
        const int middle = shortest + (longest - shortest + 1) / 2;
        if (fits(metrics.elidedText(path, Qt::ElideMiddle, middle) + count))
            shortest = middle;
        else
            longest = middle - 1;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, shortest) + count;
}

int textureCount(const platform::FolderItem &folder)
{
    int textures = 0;
    for (const platform::FolderItem &item : folder.items()) {
        if (modbrowser::isEntry(item))
            ++textures;
    }
    return textures;
}

platform::SingleInstance<Browser> &browserInstance()
{
    static platform::SingleInstance<Browser> holder;
    return holder;
}

Browser &browser()
{
    return browserInstance().get();
}

void Browser::closeEvent(QCloseEvent *event)
{
    // No close button: the window manager's close is refused too. The program
    // closes the window itself on leaving the catalogue.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
