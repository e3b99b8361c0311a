#pragma once

#include "core/language.h"
#include "platform/errors.h"
#include "platform/picture.h"

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QSlider;

// The control kinds the program's windows are built from, on top of Qt
// widgets. Each keeps the values the program gives it exactly as given (a
// caption with its command-key sign, a text with carriage returns, a slider
// value beyond the range) and only adapts how they are shown.
namespace controls {

// A design font: size in pixels, as the designs are drawn on a 72-dpi screen.
QFont designFont(int pixelSize, bool bold = false, bool italic = false);

// The help tag is kept as given ("English/" CR "Italian") and shown as the
// control's tooltip with the carriage return as a line break.
void setHelpTag(QWidget *control, const QString &tag);
QString helpTag(const QWidget *control);

// Texts break lines with a carriage return; Qt breaks them at a line feed.
QString shownText(const QString &text);

// A control that must exist: a missing one raises NilObjectException.
template <class Control>
Control &need(Control *control, const char *name)
{
    if (!control)
        throw NilObjectException(name);
    return *control;
}

// A filled rectangle with an inner border. Click: mouseDown.
class Rectangle : public QWidget {
    Q_OBJECT
public:
    explicit Rectangle(QWidget *parent = nullptr);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    int borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(int width, const QColor &color);

signals:
    void mouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_fill{Qt::white};
    int m_borderWidth = 1;
    QColor m_borderColor{Qt::black};
};

// A drawing surface with a backdrop picture drawn at its top-left corner,
// unscaled. It never takes the keyboard focus.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);
    Picture backdrop() const { return m_backdrop; }
    void setBackdrop(const Picture &picture);
    // For backdrops that set every pixel opaquely (a rendered texture): they
    // are copied as they are, and nothing is painted beneath them.
    void setOpaqueBackdrop(bool opaque);

signals:
    void mouseEnter();
    void mouseExit();
    void mouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Picture m_backdrop;
    bool m_opaque = false;
};

// A push button whose caption may carry the command-key sign U+F8FF, which
// no Linux font draws: the caption is kept exactly and shown with the sign
// replaced by the platform's name for the command key.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    static QChar commandKeySign() { return QChar(Language::kCommandKeySign); }
    // "Ctrl+" here, the command symbol where the platform has one.
    static QString commandKeyName();

private:
    QString m_caption;
};

// The colour a text of the given colour is drawn in while its control is
// disabled: halfway to the background it stands on.
QColor dimmed(const QColor &text, const QColor &background);

// A label: one line, or several lines wrapped within its width. The text is
// kept exactly; carriage returns show as line breaks. Lines follow each
// other at the font's integer line spacing, so as many lines as the design
// gave room for (two 9-pixel lines in 20 pixels) show whole. Disabled, the
// text is drawn dimmed.
class StaticText : public QWidget {
    Q_OBJECT
public:
    explicit StaticText(QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    void setMultiline(bool multiline);
    bool isMultiline() const { return m_multiline; }

    // The lines as shown in the present width, and the rectangle their ink
    // covers (which must lie within the control, or the text is cut).
    QStringList shownLines() const;
    QRect inkRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Each shown line with the start of its baseline.
    QList<QPair<QString, QPoint>> placedLines() const;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_multiline = false;
};

// A one-line entry field that reports being left and confirmed. Its
// character limit holds back what the user types, never what the program
// shows: a measure read from a document may be longer than the limit, and
// cutting it on display would store the cut value when the field is left.
//
// The field is left once the keyboard focus lands on another control of its
// window, whatever held the focus in between: a menu or popup, another
// window, or the menu bar, which keeps the focus after a menu closed with
// Escape. A focus that only visits those and comes back leaves nothing.
// Ctrl+Z undoes the field's own typing, and with none goes on to the menus'
// Undo. Return and keypad Enter go on to the window's default button, unless
// the field is made to take them itself: it is then confirmed and keeps the
// focus.
class EditField : public QLineEdit {
    Q_OBJECT
public:
    explicit EditField(QWidget *parent = nullptr);
    ~EditField() override;
    // Text on background; disabled, the text is dimmed.
    void setColors(const QColor &text, const QColor &background);
    void setMaxLength(int limit);
    int maxLength() const { return m_limit; }
    void setConfirmsOnReturn(bool confirms) { m_confirmsOnReturn = confirms; }

signals:
    void lostFocus();
    void confirmed();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusMoved(QWidget *now);
    QMetaObject::Connection m_focusWatch;
    int m_limit = 32767;
    // Has had the focus since it was last left.
    bool m_holding = false;
    bool m_confirmsOnReturn = false;
};

// A horizontal slider that reports its value only when the user lets go (no
// live scrolling). The program may give it a value beyond its range: the
// slider then holds that value and its thumb stands at the nearer end, so a
// measure typed beyond the range survives being shown.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget *parent = nullptr);
    int value() const { return m_value; }
    // Raises valueChanged when the value differs, as a user's move does.
    void setValue(int value);
    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    void setSteps(int line, int page);
    // The Qt slider the user drags; its position is the value, clamped.
    QSlider *track() const { return m_track; }

signals:
    void valueChanged(int value);
    void mouseEnter();
    void mouseExit();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void trackMoved(int value);
    QSlider *m_track;
    int m_value = 0;
};

// Shows a picture, centred, or nothing. Click: mouseDown.
class ImageWell : public QWidget {
    Q_OBJECT
public:
    explicit ImageWell(QWidget *parent = nullptr);
    Picture image() const { return m_image; }
    void setImage(const Picture &picture);

signals:
    void mouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Picture m_image;
};

// A straight line between two points of the parent; the widget covers the
// line's bounding box widened by the pen.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QPoint from, QPoint to, QWidget *parent = nullptr);
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int lineWidth() const { return m_width; }
    void setLineWidth(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    QPoint m_from;
    QPoint m_to;
    QColor m_color{Qt::black};
    int m_width = 1;
};

} // namespace controls
