/*
 * Builds a chooser of 27 bevel buttons, a slider and a rounded-corner preview, placing and
 * dressing each button from its index through the helpers above. A click runs BevelBut_Action: it
 * takes an undo snapshot, asks for a picture file if the button is Open, writes one choice into
 * slot textindex of row puntatore if that slot still exists, then closes and redraws. The slider
 * only reshapes the preview; its value is read again when the rounded-rectangle button is clicked.
 * The constructor sets English texts, and Event_Open replaces them with the current language's
 * before the window shows.
 */
#include "editor/finmappe.h"

#include "core/builtinpictures.h"
#include "core/globali.h"
#include "core/language.h"
#include "core/painter.h"
#include "core/renderer.h"
#include "core/rows.h"
#include "core/undo.h"
#include "editor/controls.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/window.h"
#include "shell/menubar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

using namespace controls;

namespace {

constexpr int kOpen = 0;
constexpr int kLastTexture = 22;
constexpr int kRemove = 23;
constexpr int kRect = 24;
constexpr int kOval = 25;
constexpr int kRoundRect = 26;

// The buttons stand on a grid of six columns: the textures in index order,
// "Open.." after them and the three shapes on a fifth row.
QPoint buttonPlace(int index)
{
    // Open takes grid place 24 and the shapes move up one place, so place 1 is the top-left cell.
    // Index 1 gives (5, 5); Remove (23) gives column 4, row 3, that is (265, 200); Open gives
    // (330, 200); Rect (24) gives place 25, that is (5, 265).
    const int place = index == kOpen ? 24 : (index <= kRemove ? index : index + 1);
    return QPoint(5 + 65 * ((place - 1) % 6), 5 + 65 * ((place - 1) / 6));
}

// Open and Remove get an empty picture, so BevelButton centres their caption in the whole button.
Picture buttonPicture(int index)
{
    switch (index) {
    case kOpen:
    case kRemove:
        return {};
    case kRect:
        return forma3();
    case kOval:
        return forma2();
    case kRoundRect:
        return forma1();
    default:
        return BuiltinPictures::textureNumber(index);
    }
}

// Texture buttons carry no caption, so their font only matters if one is given later.
QFont buttonFont(int index)
{
    if (index == kOpen || index == kRemove)
        return designFont(12, true);
    if (index >= kRect)
        return designFont(9, true);
    QFont system = QGuiApplication::font();
    system.setPixelSize(12);
    return system;
}

QString buttonCaption(int index)
{
    switch (index) {
    case kOpen: return QStringLiteral("Open..");
    case kRemove: return QStringLiteral("Remove");
    case kRect: return QStringLiteral("Rect");
    case kOval: return QStringLiteral("Oval");
    case kRoundRect: return QStringLiteral("RRect");
    default: return {};
    }
}

// The shape a shape button gives, or -1 for any other button.
int shapeCode(int index, int sliderValue)
{
    switch (index) {
    case kRect: return 0;
    case kOval: return 1;
    // The rounded rectangle's code is the slider value. The range of 2 to 100 set in the
    // constructor keeps it apart from the codes 0 and 1 of Rect and Oval.
    case kRoundRect: return sliderValue;
    default: return -1;
    }
}

} // namespace

// --- BevelButton

Finmappe::BevelButton::BevelButton(QWidget *parent) : QAbstractButton(parent) {}

void Finmappe::BevelButton::setPicture(const Picture &picture)
{
    m_picture = picture;
    update();
}

void Finmappe::BevelButton::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

// The caption stands below the icon, or in the middle without one.
void Finmappe::BevelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // Sunken only while the button is held down, raised otherwise.
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    QRect inside = rect().adjusted(3, 3, -3, -3);
    QRect captionArea = inside;
    const bool hasPicture = m_picture && !m_picture->isNull();
    if (hasPicture && !m_caption.isEmpty()) {
        const int lineHeight = fontMetrics().height();
        // The caption takes the bottom text line and the icon the rest. For a 60 by 60 button,
        // inside runs from 3 to 56; with a 15-pixel line the caption starts at 42 and the icon
        // area ends at 41.
        captionArea.setTop(inside.bottom() - lineHeight + 1);
        inside.setBottom(captionArea.top() - 1);
    }
    if (hasPicture) {
        QSize size = m_picture->size();
        // Pictures are only ever reduced, keeping their aspect ratio; a smaller one keeps its size
        // and is centred.
        if (size.width() > inside.width() || size.height() > inside.height())
            size.scale(inside.size(), Qt::KeepAspectRatio);
        QRect place(QPoint(0, 0), size);
        place.moveCenter(inside.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, *m_picture);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(captionArea, Qt::AlignCenter, m_caption);
    }
}

// --- RoundRectangle

Finmappe::RoundRectangle::RoundRectangle(QWidget *parent) : QWidget(parent) {}

void Finmappe::RoundRectangle::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void Finmappe::RoundRectangle::setBorder(int width, const QColor &color)
{
    m_borderWidth = qMax(0, width);
    m_borderColor = color;
    update();
}

void Finmappe::RoundRectangle::setCornerWidth(int width)
{
    m_cornerWidth = width;
    update();
}

void Finmappe::RoundRectangle::setCornerHeight(int height)
{
    m_cornerHeight = height;
    update();
}

// Drawn by the tile painter's rule, so the preview is the shape a tile gets.
void Finmappe::RoundRectangle::paintEvent(QPaintEvent *)
{
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    // The border is held to half the shorter side, so the inner rectangle never gets a negative
    // size. At 75 by 36 with a border of 20, b is 18 and the inner height is 0.
    const int b = qMin(m_borderWidth, qMin(width(), height()) / 2);
    if (b > 0)
        fillRoundedRect(shape, 0, 0, width(), height(), m_cornerWidth, m_cornerHeight, m_borderColor.rgb());
    // The fill is drawn over the border shape, inset by b with its corner axes shrunk by b, so
    // only a ring of border colour stays visible.
    fillRoundedRect(shape, b, b, width() - 2 * b, height() - 2 * b, m_cornerWidth - b, m_cornerHeight - b,
                    m_fill.rgb());
    QPainter(this).drawImage(0, 0, shape);
}

// --- Finmappe

Finmappe::Finmappe()
{
    // Deleted on close, so the next finmappe() builds a fresh window with the design values.
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar1::get().attachTo(this);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    platform::applyDesign(this, {.frame = platform::FrameKind::MovableModal,
                                 .title = QStringLiteral("Texture"),
                                 .size = QSize(395, 330),
                                 .closeButton = true});

    for (int n = 0; n < kButtons; ++n) {
        BevelBut[n] = new BevelButton(client);
        BevelBut[n]->setGeometry(QRect(buttonPlace(n), QSize(60, 60)));
        BevelBut[n]->setFont(buttonFont(n));
        BevelBut[n]->setPicture(buttonPicture(n));
        BevelBut[n]->setCaption(buttonCaption(n));
        // Each lambda captures its own n, so one handler serves every button.
        connect(BevelBut[n], &BevelButton::clicked, this, [this, n] { BevelBut_Action(n); });
    }

    Slider1 = new Slider(client);
    Slider1->setGeometry(205, 308, 180, 16);
    Slider1->setRange(2, 100);
    Slider1->setSteps(1, 20);
    Slider1->setValue(50);

    StaticText1 = new StaticText(client);
    StaticText1->setGeometry(207, 269, 85, 28);
    StaticText1->setFont(designFont(12, true));
    StaticText1->setTextColor(Qt::black);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText1->setMultiline(true);
    StaticText1->setText(QStringLiteral("Rounded corners"));

    RoundRectangle1 = new RoundRectangle(client);
    RoundRectangle1->setGeometry(310, 265, 75, 36);
    RoundRectangle1->setFillColor(QColor(0, 128, 128));
    RoundRectangle1->setBorder(0, Qt::black);
    RoundRectangle1->setCornerWidth(16);
    RoundRectangle1->setCornerHeight(16);

    // Bound after the design value is set: the preview keeps its design
    // corners until the user first moves the slider.
    connect(Slider1, &Slider::valueChanged, this, &Finmappe::Slider1_ValueChanged);
}

void Finmappe::opening()
{
    Event_Open();
    show();
}

void Finmappe::Event_Open()
{
    using Language::Text;
    setWindowTitle(Language::text(Text::ChooserTitle));
    BevelBut[kRemove]->setCaption(Language::text(Text::ChooserRemove));
    BevelBut[kOpen]->setCaption(Language::text(Text::ChooserOpen));
    StaticText1->setText(Language::text(Text::ChooserRoundedCorners));
}

void Finmappe::BevelBut_Action(int index)
{
    Globali::undoreg();
    // Asked before the model is touched: the dialog runs an event loop of
    // its own.
    std::optional<platform::FolderItem> file;
    if (index == kOpen)
        file = platform::services().openPicture(Language::text(Language::Text::ChooserPictureFiles),
                                                Language::text(Language::Text::ChooserAllFiles));

    // Row and slot are read only after the file dialog returns, since the menu bar may have
    // changed them meanwhile.
    const int p = Globali::puntatore;
    const int s = Globali::textindex;
    // The menu bar stays usable while the chooser is shown, so the row may be
    // gone by now (Delete row, New); then there is nothing left to change.
    if (Globali::slotExists(p, s)) {
        Globali::SlotChoice choice;
        if (index == kOpen) {
            // A cancelled dialog leaves choice default-constructed, and that value still goes to
            // assignSlot.
            if (file)
                choice = Globali::SlotChoice::fill(file->openAsPicture(), file->pathBytes());
        } else if (index <= kLastTexture) {
            // A built-in texture is stored under kBuiltinPrefix followed by its index, not a file
            // path.
            choice = Globali::SlotChoice::fill(Globali::texture[size_t(index)],
                                               Globali::kBuiltinPrefix + platform::Str(index));
        } else if (index == kRemove) {
            choice = Globali::SlotChoice::clear();
        } else if (const int code = shapeCode(index, Slider1->value()); code >= 0) {
            choice = Globali::SlotChoice::tileShape(code);
        }
        Globali::assignSlot(p, s, choice);
    }

    // Closing deletes the window; the redraw comes after, so it shows the changed slot.
    close();
    Globali::visualizza(true);
}

void Finmappe::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The preview's corners are measured from its shorter side, its height, as
// a rounded tile's are.
void Finmappe::Slider1_ValueChanged()
{
    // The corner is the slider's share of the preview height. At height 36, a value of 50 gives
    // 18, half the side, and 100 gives 36.
    const int corner = platform::toInteger(double(RoundRectangle1->height()) / 100.0 * double(Slider1->value()));
    RoundRectangle1->setCornerHeight(corner);
    RoundRectangle1->setCornerWidth(corner);
}

platform::SingleInstance<Finmappe> &finmappeInstance()
{
    // Created on the first call and shared by every later one.
    static platform::SingleInstance<Finmappe> holder;
    return holder;
}

Finmappe &finmappe()
{
    return finmappeInstance().get();
}
