/*
 * The widgets the windows are built from, each wrapping a Qt widget or painting itself, plus
 * helpers for fonts, help tags and carriage-return texts. Values are stored as the program gives
 * them and converted only when shown or painted. Clicks and hovers come out as signals. The edit
 * field watches the application's focus changes to report being left. The slider holds a value of
 * its own apart from its inner Qt slider's clamped position.
 */
#include "editor/controls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSlider>
#include <QTextLayout>
#include <QValidator>
#include <QVariant>

namespace controls {

namespace {
// The dynamic property that keeps the tag, so helpTag reads back exactly what setHelpTag stored,
// carriage return included.
const char *const kHelpTagProperty = "zellaroHelpTag";
}

QFont designFont(int pixelSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void setHelpTag(QWidget *control, const QString &tag)
{
    control->setProperty(kHelpTagProperty, tag);
    control->setToolTip(shownText(tag));
}

QString helpTag(const QWidget *control)
{
    return control->property(kHelpTagProperty).toString();
}

QString shownText(const QString &text)
{
    QString shown = text;
    // Each carriage return becomes a line feed; line feeds already present stay as they are.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// --- Rectangle

Rectangle::Rectangle(QWidget *parent) : QWidget(parent) {}

void Rectangle::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void Rectangle::setBorder(int width, const QColor &color)
{
    // A negative width becomes 0, which skips the border fill and leaves the fill covering the
    // whole rectangle.
    m_borderWidth = qMax(0, width);
    m_borderColor = color;
    update();
}

void Rectangle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The border lies inside the rectangle's bounds, the fill within it.
    const QRect whole = rect();
    if (m_borderWidth > 0)
        painter.fillRect(whole, m_borderColor);
    // The fill is inset by the border width on every side: a 20 by 10 rectangle with a 1-pixel
    // border gets an 18 by 8 fill.
    painter.fillRect(whole.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth), m_fill);
}

void Rectangle::mousePressEvent(QMouseEvent *event)
{
    // Widget coordinates, rounded to whole pixels.
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}

// --- Canvas

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const Picture &picture)
{
    m_backdrop = picture;
    update();
}

void Canvas::setOpaqueBackdrop(bool opaque)
{
    m_opaque = opaque;
    // Qt then neither clears the canvas nor paints the window beneath it
    // before each repaint: at a slider's pace that is a whole picture's
    // worth of pixels written twice for nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
}

void Canvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Not opaque: the picture is drawn over what Qt has already painted beneath it.
    if (!m_opaque) {
        if (m_backdrop)
            painter.drawImage(QPoint(0, 0), *m_backdrop);
        return;
    }
    // With no backdrop, nothing is covered, so the whole exposed area is filled with the window
    // colour.
    const QRect covered = m_backdrop ? m_backdrop->rect() : QRect();
    // Where the window's minimum makes the canvas larger than the picture.
    for (const QRect &bare : QRegion(event->rect()).subtracted(covered))
        painter.fillRect(bare, palette().window());
    if (!m_backdrop)
        return;
    const QRect shown = event->rect() & covered;
    const QImage &picture = *m_backdrop;
    // Any other format is drawn as it is, blending where the picture has alpha.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        painter.drawImage(shown.topLeft(), picture, shown);
        return;
    }
    // Every alpha is opaque, so the same pixels read as RGB32 are the same
    // colours; drawn so, each line is copied instead of blended pixel by pixel.
    const QImage opaqueView(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                            QImage::Format_RGB32);
    painter.drawImage(shown.topLeft(), opaqueView, shown);
}

void Canvas::enterEvent(QEnterEvent *)
{
    emit mouseEnter();
}

void Canvas::leaveEvent(QEvent *)
{
    emit mouseExit();
}

void Canvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}

// --- PushButton

PushButton::PushButton(QWidget *parent) : QPushButton(parent) {}

void PushButton::setCaption(const QString &caption)
{
    m_caption = caption;
    QString shown = caption;
    // The sign is swapped for the key name before ampersands are doubled.
    shown.replace(commandKeySign(), commandKeyName());
    // A caption is not a mnemonic: an ampersand stands for itself.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(shown);
}

QString PushButton::commandKeyName()
{
    // NativeText gives, for example, "Ctrl+A"; chopping the last character leaves "Ctrl+".
    QString name = QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText);
    name.chop(1);
    return name;
}

// --- StaticText

QColor dimmed(const QColor &text, const QColor &background)
{
    // Each channel is the integer mean: black text on a white background gives 127, 127, 127,
    // fully opaque.
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

StaticText::StaticText(QWidget *parent) : QWidget(parent) {}

void StaticText::setText(const QString &text)
{
    m_text = text;
    // sizeHint depends on the text, so layouts must ask for it again.
    updateGeometry();
    update();
}

void StaticText::setTextColor(const QColor &color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, color);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, color);
    // The dimmed colour uses the window colour the palette holds now; a background changed later
    // does not recompute it.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, dimmed(color, colours.color(QPalette::Window)));
    setPalette(colours);
}

QColor StaticText::textColor() const
{
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void StaticText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void StaticText::setMultiline(bool multiline)
{
    m_multiline = multiline;
    updateGeometry();
    update();
}

QStringList StaticText::shownLines() const
{
    QStringList lines;
    // Paragraphs are split at carriage returns; two returns in a row give an empty line, and an
    // empty text gives one empty line.
    for (const QString &paragraph : m_text.split(QLatin1Char('\r'))) {
        // Single-line mode keeps each paragraph as one line, even when it is wider than the
        // control.
        if (!m_multiline || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font());
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Lines wrap at the control's present width, so the shown lines change when it is
            // resized.
            line.setLineWidth(width());
            // Trimming drops the spaces left at each break.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

QSize StaticText::sizeHint() const
{
    int widest = 0;
    for (const QString &line : m_text.split(QLatin1Char('\r')))
        widest = qMax(widest, fontMetrics().horizontalAdvance(line));
    // The hint ignores wrapping: the widest paragraph, and one line spacing per paragraph, so "a"
    // CR "b" asks for two lines.
    return QSize(widest, int(m_text.count(QLatin1Char('\r')) + 1) * fontMetrics().lineSpacing());
}

QList<QPair<QString, QPoint>> StaticText::placedLines() const
{
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = shownLines();
    const int pitch = metrics.lineSpacing();
    const int block = int(lines.size()) * pitch;
    int top = 0;
    // A block taller than the control gives a negative top, and the lines above the control are
    // cut.
    if (m_alignment & Qt::AlignBottom)
        top = height() - block;
    else if (m_alignment & Qt::AlignVCenter)
        top = (height() - block) / 2;

    QList<QPair<QString, QPoint>> placed;
    for (const QString &line : lines) {
        const int advance = metrics.horizontalAdvance(line);
        int left = 0;
        if (m_alignment & Qt::AlignRight)
            left = width() - advance;
        else if (m_alignment & Qt::AlignHCenter)
            left = (width() - advance) / 2;
        // The point is the baseline's start, one ascent below the line's top.
        placed.append({line, QPoint(left, top + metrics.ascent())});
        top += pitch;
    }
    return placed;
}

QRect StaticText::inkRect() const
{
    QRect ink;
    for (const auto &[line, baseline] : placedLines())
        ink |= fontMetrics().tightBoundingRect(line).translated(baseline);
    return ink;
}

void StaticText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The text colour follows the enabled and active state, matching the groups that setTextColor
    // fills.
    const QPalette::ColorGroup group =
        !isEnabled() ? QPalette::Disabled : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    painter.setPen(palette().color(group, QPalette::WindowText));
    for (const auto &[line, baseline] : placedLines())
        painter.drawText(baseline, line);
}

// --- EditField

namespace {
// Typing and pasting go through the validator; setText() does not.
class LengthLimit : public QValidator {
public:
    // The limit is read through a reference to the field's own value, so setMaxLength takes effect
    // with no new validator.
    LengthLimit(const int &limit, QObject *parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString &input, int &) const override
    {
        // Too long an input is rejected whole, not cut to the limit.
        return input.size() <= m_limit ? Acceptable : Invalid;
    }

private:
    const int &m_limit;
};
} // namespace

EditField::EditField(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new LengthLimit(m_limit, this));
    // Where the focus goes is known only once it has arrived: a focus-out
    // alone may be a visit to a menu that the menu bar then keeps.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_focusWatch = connect(application, &QApplication::focusChanged, this,
                               [this](QWidget *, QWidget *now) { focusMoved(now); });
}

// The focus moves while QWidget's destructor hides the field, after this
// part of it is gone; the watch must not outlive it.
EditField::~EditField()
{
    disconnect(m_focusWatch);
}

void EditField::setColors(const QColor &text, const QColor &background)
{
    QPalette colours = palette();
    // The background is the same in every state; only the text is dimmed when disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Base, background);
    colours.setColor(QPalette::Active, QPalette::Text, text);
    colours.setColor(QPalette::Inactive, QPalette::Text, text);
    colours.setColor(QPalette::Disabled, QPalette::Text, dimmed(text, background));
    setPalette(colours);
}

void EditField::setMaxLength(int limit)
{
    m_limit = qMax(0, limit);
}

bool EditField::event(QEvent *event)
{
    // The line edit claims Ctrl+Z even with nothing of its own to undo; the
    // key then goes on as the shortcut of the menus' Undo.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo) &&
        !isUndoAvailable()) {
        // Ignoring the override and returning false lets the key reach the shortcut system instead
        // of the line edit.
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void EditField::focusInEvent(QFocusEvent *event)
{
    // Set on every focus-in and cleared only in focusMoved, so one departure gives one lostFocus.
    m_holding = true;
    QLineEdit::focusInEvent(event);
}

void EditField::focusMoved(QWidget *now)
{
    // Nothing is reported when the focus leaves the application, comes back to this field, or
    // lands in another window.
    if (!m_holding || !now || now == this || now->window() != window())
        return;
    // The parent chain is walked so that focus resting on the menu bar or any widget inside it
    // counts as a visit.
    for (const QWidget *w = now; w; w = w->parentWidget()) {
        if (qobject_cast<const QMenuBar *>(w))
            return;
    }
    m_holding = false;
    emit lostFocus();
}

void EditField::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and keypad Enter confirm.
    if (m_confirmsOnReturn && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Taken here: the window's default button must not answer it too.
        event->accept();
        emit confirmed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- Slider

Slider::Slider(QWidget *parent) : QWidget(parent), m_track(new QSlider(Qt::Horizontal, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_track);
    // With tracking off, the Qt slider reports a drag only when the thumb is released.
    m_track->setTracking(false);
    m_track->setValue(m_value);
    // Keyboard focus given to this widget goes to the Qt slider itself.
    setFocusProxy(m_track);
    connect(m_track, &QSlider::valueChanged, this, &Slider::trackMoved);
}

void Slider::setValue(int value)
{
    if (value == m_value)
        return;
    // The value is stored unclamped; only the thumb is clamped to the range.
    m_value = value;
    {
        // Blocked so that the thumb's own signal does not bring a second valueChanged through
        // trackMoved.
        const QSignalBlocker quiet(m_track);
        m_track->setValue(value);
    }
    emit valueChanged(m_value);
}

void Slider::setRange(int minimum, int maximum)
{
    // QSlider clamps and reports its value on a range change; blocked, m_value stays, e.g. 1500
    // with range 10 to 1000 keeps 1500 and puts the thumb at 1000.
    const QSignalBlocker quiet(m_track);
    m_track->setRange(minimum, maximum);
    m_track->setValue(m_value);
}

int Slider::minimum() const
{
    return m_track->minimum();
}

int Slider::maximum() const
{
    return m_track->maximum();
}

void Slider::setSteps(int line, int page)
{
    m_track->setSingleStep(line);
    m_track->setPageStep(page);
}

void Slider::trackMoved(int value)
{
    // A release on the value already held raises nothing.
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void Slider::enterEvent(QEnterEvent *)
{
    emit mouseEnter();
}

void Slider::leaveEvent(QEvent *)
{
    emit mouseExit();
}

// --- ImageWell

ImageWell::ImageWell(QWidget *parent) : QWidget(parent) {}

void ImageWell::setImage(const Picture &picture)
{
    m_image = picture;
    update();
}

void ImageWell::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    QPainter painter(this);
    // A picture larger than the well gets a negative corner and is cut equally on both sides.
    const QPoint corner((width() - m_image->width()) / 2, (height() - m_image->height()) / 2);
    painter.drawImage(corner, *m_image);
}

void ImageWell::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}

// --- Line

Line::Line(QPoint from, QPoint to, QWidget *parent) : QWidget(parent), m_from(from), m_to(to)
{
    // Clicks fall through the line to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
}

void Line::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Line::setLineWidth(int width)
{
    m_width = qMax(1, width);
    place();
    update();
}

void Line::place()
{
    // The pen's extra width is split around the line: width 3 takes 1 pixel before and 1 after,
    // width 4 takes 1 before and 2 after.
    const int before = (m_width - 1) / 2;
    const int after = m_width / 2;
    // Normalizing allows the endpoints in any order.
    setGeometry(QRect(m_from, m_to).normalized().adjusted(-before, -before, after, after));
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The endpoints are in the parent's coordinates, so the painter is shifted by the widget's
    // position to draw them in place.
    painter.translate(-pos());
    painter.setPen(QPen(m_color, m_width));
    painter.drawLine(m_from, m_to);
}

} // namespace controls
