#include "editor/controls.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QValidator>
#include <QVariant>

namespace controls {

namespace {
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
    painter.fillRect(whole.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth), m_fill);
}

void Rectangle::mousePressEvent(QMouseEvent *event)
{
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

void Canvas::paintEvent(QPaintEvent *)
{
    if (!m_backdrop)
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *m_backdrop);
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
    shown.replace(commandKeySign(), commandKeyName());
    // A caption is not a mnemonic: an ampersand stands for itself.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(shown);
}

QString PushButton::commandKeyName()
{
    QString name = QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText);
    name.chop(1);
    return name;
}

// --- StaticText

StaticText::StaticText(QWidget *parent) : QWidget(parent), m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setContentsMargins(0, 0, 0, 0);
}

void StaticText::setText(const QString &text)
{
    m_text = text;
    m_label->setText(shownText(text));
}

void StaticText::setTextColor(const QColor &color)
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
}

QColor StaticText::textColor() const
{
    return m_label->palette().color(QPalette::WindowText);
}

void StaticText::setAlignment(Qt::Alignment alignment)
{
    m_label->setAlignment(alignment);
}

Qt::Alignment StaticText::alignment() const
{
    return m_label->alignment();
}

void StaticText::setMultiline(bool multiline)
{
    m_label->setWordWrap(multiline);
}

bool StaticText::isMultiline() const
{
    return m_label->wordWrap();
}

// --- EditField

namespace {
// Typing and pasting go through the validator; setText() does not.
class LengthLimit : public QValidator {
public:
    LengthLimit(const int &limit, QObject *parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString &input, int &) const override
    {
        return input.size() <= m_limit ? Acceptable : Invalid;
    }

private:
    const int &m_limit;
};
} // namespace

EditField::EditField(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new LengthLimit(m_limit, this));
}

void EditField::setMaxLength(int limit)
{
    m_limit = qMax(0, limit);
}

void EditField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
}

// --- Slider

Slider::Slider(QWidget *parent) : QWidget(parent), m_track(new QSlider(Qt::Horizontal, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_track);
    m_track->setTracking(false);
    m_track->setValue(m_value);
    setFocusProxy(m_track);
    connect(m_track, &QSlider::valueChanged, this, &Slider::trackMoved);
}

void Slider::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    {
        const QSignalBlocker quiet(m_track);
        m_track->setValue(value);
    }
    emit valueChanged(m_value);
}

void Slider::setRange(int minimum, int maximum)
{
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
    const int before = (m_width - 1) / 2;
    const int after = m_width / 2;
    setGeometry(QRect(m_from, m_to).normalized().adjusted(-before, -before, after, after));
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(-pos());
    painter.setPen(QPen(m_color, m_width));
    painter.drawLine(m_from, m_to);
}

} // namespace controls
