#pragma once

#include "platform/picture.h"
#include "platform/singleinstance.h"

#include <QAbstractButton>
#include <QColor>
#include <QMainWindow>
#include <QString>

namespace controls {
class Slider;
class StaticText;
} // namespace controls

// The textures-and-shapes chooser: what fills slot Globali::textindex of the
// current row (a picture file, a built-in texture or nothing) and, for
// tiles, their shape. It is a movable modal window shown without waiting;
// every button makes one choice (snapshot, change, close, redraw), so the
// next use builds it afresh with the design values. Its texts follow the
// language of the moment it is built.
class Finmappe : public QMainWindow {
    Q_OBJECT
public:
    // A square button with a bevel, showing an icon, a caption or both. The
    // icon is the shared picture itself, drawn reduced to fit when larger.
    class BevelButton : public QAbstractButton {
    public:
        explicit BevelButton(QWidget *parent = nullptr);
        Picture picture() const { return m_picture; }
        void setPicture(const Picture &picture);
        QString caption() const { return m_caption; }
        void setCaption(const QString &caption);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        Picture m_picture;
        QString m_caption;
    };

    // A filled rectangle with rounded corners; the corner width and height
    // are the corner ellipse's semi-axes, held at half the side, as a
    // rounded tile's are.
    class RoundRectangle : public QWidget {
    public:
        explicit RoundRectangle(QWidget *parent = nullptr);
        QColor fillColor() const { return m_fill; }
        void setFillColor(const QColor &color);
        int borderWidth() const { return m_borderWidth; }
        QColor borderColor() const { return m_borderColor; }
        void setBorder(int width, const QColor &color);
        int cornerWidth() const { return m_cornerWidth; }
        int cornerHeight() const { return m_cornerHeight; }
        void setCornerWidth(int width);
        void setCornerHeight(int height);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QColor m_fill{Qt::white};
        int m_borderWidth = 1;
        QColor m_borderColor{Qt::black};
        int m_cornerWidth = 0;
        int m_cornerHeight = 0;
    };

    static constexpr int kButtons = 27;

    Finmappe();
    // Run by the single-instance holder once the window is built.
    void opening();
    void Event_Open();

    // 0 open a picture file, 1 to 22 the built-in textures, 23 no picture,
    // 24 to 26 the shapes rectangle, oval and rounded rectangle.
    BevelButton *BevelBut[kButtons] = {};
    controls::Slider *Slider1 = nullptr;
    controls::StaticText *StaticText1 = nullptr;
    RoundRectangle *RoundRectangle1 = nullptr;

    void BevelBut_Action(int index);
    void Slider1_ValueChanged();

protected:
    // Escape closes the chooser as its close button does, choosing nothing.
    void keyPressEvent(QKeyEvent *event) override;
};

// The single instance, created on first use.
Finmappe &finmappe();
platform::SingleInstance<Finmappe> &finmappeInstance();
