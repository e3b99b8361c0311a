// The main control window's controls: design values and event bindings, in
// the order the design creates them (which is also their stacking and focus
// order).

#include "editor/start.h"

#include "core/builtinpictures.h"
#include "core/language.h"
#include "editor/controls.h"
#include "editor/listbox.h"

#include <optional>

using namespace controls;

namespace {

using Language::helpTag;
using Language::Text;

// Editing line k: border, height, three tile widths, offset.
struct LineDesign {
    // Called by createControls when the line's icon canvas is built, so the picture is made at
    // that moment.
    Picture (*icon)();
    const char *label;
    const char *field;
    // Maximum length of the edit field: 2 for the border (up to 20) and the offset (up to 99), 4
    // for the height and the three widths (up to 1000).
    int limit;
    // The slider's range and starting value; a typed value beyond this range is stored by the
    // field itself and leaves the slider where it was.
    int minimum, value, maximum;
    // Help tags of the colour swatch and the texture canvas; the offset line has neither, and its
    // swatch and texture canvas are hidden.
    std::optional<Text> swatchTag, textureTag;
};

// Indexed by line k, from 0 at the top to 5 at the bottom; widths 2 and 3 share the tags of width
// 1.
const LineDesign kLines[6] = {
    {ico1, "Border", "1", 2, 0, 2, 20, Text::TagBorderColour, Text::TagBorderTexture},
    {ico2, "Height", "200", 4, 10, 200, 1000, Text::TagRowColour, Text::TagRowTexture},
    {ico3, "Width123", "200", 4, 10, 200, 1000, Text::TagTileColour, Text::TagTileTexture},
    {ico4, "Width2", "200", 4, 10, 200, 1000, Text::TagTileColour, Text::TagTileTexture},
    {ico5, "Width3", "200", 4, 10, 200, 1000, Text::TagTileColour, Text::TagTileTexture},
    {ico6, "Offset%", "0", 2, 0, 0, 99, std::nullopt, std::nullopt},
};

int lineTop(int k)
{
    return 235 + 48 * k;
}

// One value for each member control that createControls builds, named as the member it fills.
enum class Piece {
    Rectangle1, StaticText2, sthelp, Canvasl, Rectsel, color_t, ListBox1, Sliderh, st_h, ef_h,
    StaticText1, iCanvas, patt, but_add, but_dup, but_del, but_cat
};

// index picks the element of a member array: line k for the per-line controls, 0 (left) or 1
// (right) for Canvasl and Rectsel, and 0 for single controls.
struct Step {
    Piece piece;
    int index;
};

// The lines' controls are interleaved rather than grouped, so reordering entries changes stacking
// and focus; every index lies in 0 to 5, because createControls reads kLines for every step.
const Step kOrder[] = {
    {Piece::Rectangle1, 0}, {Piece::StaticText2, 0}, {Piece::sthelp, 0},
    {Piece::Canvasl, 0}, {Piece::Canvasl, 1}, {Piece::Rectsel, 0}, {Piece::color_t, 0},
    {Piece::ListBox1, 0}, {Piece::Sliderh, 0}, {Piece::st_h, 0}, {Piece::ef_h, 0},
    {Piece::StaticText1, 0}, {Piece::Sliderh, 1}, {Piece::st_h, 1}, {Piece::ef_h, 1},
    {Piece::color_t, 2}, {Piece::Sliderh, 2}, {Piece::st_h, 2}, {Piece::ef_h, 2},
    {Piece::iCanvas, 0}, {Piece::iCanvas, 1}, {Piece::color_t, 3}, {Piece::Sliderh, 3},
    {Piece::st_h, 3}, {Piece::ef_h, 3}, {Piece::color_t, 4}, {Piece::Sliderh, 4},
    {Piece::st_h, 4}, {Piece::ef_h, 4}, {Piece::iCanvas, 2}, {Piece::iCanvas, 3},
    {Piece::iCanvas, 4}, {Piece::color_t, 1}, {Piece::color_t, 5}, {Piece::Sliderh, 5},
    {Piece::st_h, 5}, {Piece::ef_h, 5}, {Piece::iCanvas, 5},
    {Piece::patt, 0}, {Piece::patt, 1}, {Piece::patt, 2}, {Piece::patt, 3}, {Piece::patt, 4}, {Piece::patt, 5},
    {Piece::Rectsel, 1}, {Piece::but_add, 0}, {Piece::but_dup, 0}, {Piece::but_del, 0}, {Piece::but_cat, 0},
};

// A filled rectangle with a zero-width border, used for the top band and the two Rectsel markers.
Rectangle *band(QWidget *client, const QRect &place, const QColor &fill)
{
    auto *rectangle = new Rectangle(client);
    rectangle->setGeometry(place);
    rectangle->setFillColor(fill);
    rectangle->setBorder(0, Qt::black);
    return rectangle;
}

// Every label is centred vertically; alignment only sets the horizontal placement.
StaticText *text(QWidget *client, const QRect &place, const QString &content, const QFont &font,
                 const QColor &color, Qt::Alignment alignment, bool multiline)
{
    auto *label = new StaticText(client);
    label->setGeometry(place);
    label->setFont(font);
    label->setTextColor(color);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setMultiline(multiline);
    label->setText(content);
    return label;
}

// Every button sits at x 10, 200 wide and 20 high, in the same font; only the top and the caption
// differ.
PushButton *button(QWidget *client, int top, const char *caption, Text tag)
{
    auto *push = new PushButton(client);
    push->setGeometry(10, top, 200, 20);
    push->setFont(designFont(12, true));
    push->setCaption(QString::fromUtf8(caption));
    setHelpTag(push, helpTag(tag));
    return push;
}

Canvas *canvas(QWidget *client, const QRect &place, const Picture &backdrop)
{
    auto *surface = new Canvas(client);
    surface->setBackdrop(backdrop);
    surface->setGeometry(place);
    return surface;
}

} // namespace

// Walks kOrder once, creating each control, storing it in its member and connecting its signals to
// the Start handlers.
void Start::createControls(QWidget *client)
{
    const QColor red(255, 0, 0);
    for (const Step &step : kOrder) {
        const int k = step.index;
        const LineDesign &line = kLines[k];
        switch (step.piece) {
        case Piece::Rectangle1:
            // Yellow band across the top, 24 high, behind the "?" and the help text; it spans 0 to
            // 220, as far as the controls reach (Rectsel 1 also ends at 220).
            Rectangle1 = band(client, QRect(0, 0, 220, 24), QColor(255, 255, 102));
            break;
        case Piece::StaticText2:
            StaticText2 = text(client, QRect(10, 3, 14, 20), QStringLiteral("?"), designFont(24, true), red,
                               Qt::AlignHCenter, false);
            break;
        case Piece::sthelp:
            sthelp = text(client, QRect(30, 3, 160, 20), QString(), designFont(9, true), red, Qt::AlignHCenter, true);
            break;
        case Piece::Canvasl:
            // Two flag canvases below the last line: 0 at x 10 showing busa(), 1 at x 182 showing
            // bita().
            Canvasl[k] = canvas(client, QRect(k == 0 ? 10 : 182, 525, 28, 28), k == 0 ? busa() : bita());
            setHelpTag(Canvasl[k], Language::text(Text::FlagTag, k == 0));
            // k is captured by value, so each handler is told which flag raised the event.
            connect(Canvasl[k], &Canvas::mouseEnter, this, [this, k] { Canvasl_MouseEnter(k); });
            connect(Canvasl[k], &Canvas::mouseExit, this, [this, k] { Canvasl_MouseExit(k); });
            connect(Canvasl[k], &Canvas::mouseDown, this, [this, k](int x, int y) { Canvasl_MouseDown(k, x, y); });
            break;
        case Piece::Rectsel:
            // Narrow markers just outside the flags: marker 0 at 0–8, left of flag 0 (10–38), and
            // marker 1 at 212–220, right of flag 1 (182–210); both are hidden at start.
            Rectsel[k] = band(client, QRect(k == 0 ? 0 : 212, 525, 8, 28), QColor(0, 230, 230));
            Rectsel[k]->setVisible(false);
            break;
        case Piece::color_t:
            color_t[k] = new Rectangle(client);
            color_t[k]->setGeometry(166, lineTop(k), 20, 20);
            color_t[k]->setFillColor(QColor(153, 153, 153));
            color_t[k]->setBorder(2, QColor(0, 255, 255));
            // Swatches, sliders, labels, fields and texture canvases start disabled;
            // setEditingEnabled turns them all on while a row is selected.
            color_t[k]->setEnabled(false);
            if (line.swatchTag)
                setHelpTag(color_t[k], helpTag(*line.swatchTag));
            color_t[k]->setVisible(k != 5);
            connect(color_t[k], &Rectangle::mouseDown, this, [this, k](int x, int y) { color_t_MouseDown(k, x, y); });
            break;
        case Piece::ListBox1:
            ListBox1 = new ListBox(client);
            ListBox1->setGeometry(10, 142, 200, 87);
            ListBox1->setFont(designFont(12, true));
            setHelpTag(ListBox1, helpTag(Text::TagRowList));
            connect(ListBox1, &ListBox::change, this, &Start::ListBox1_Change);
            break;
        case Piece::Sliderh:
            Sliderh[k] = new Slider(client);
            // Each slider sits 25 below its line's top, under the label and the field, and ends 7
            // pixels before the next line.
            Sliderh[k]->setGeometry(10, lineTop(k) + 25, 200, 16);
            Sliderh[k]->setRange(line.minimum, line.maximum);
            Sliderh[k]->setValue(line.value);
            Sliderh[k]->setSteps(1, 20);
            Sliderh[k]->setEnabled(false);
            connect(Sliderh[k], &Slider::mouseEnter, this, [this, k] { Sliderh_MouseEnter(k); });
            connect(Sliderh[k], &Slider::mouseExit, this, [this, k] { Sliderh_MouseExit(k); });
            // Any value change, from a drag or from setValue by the program, runs
            // Sliderh_ValueChanged for this line, which stores the measure into the current row.
            connect(Sliderh[k], &Slider::valueChanged, this, [this, k] { Sliderh_ValueChanged(k); });
            break;
        case Piece::st_h: {
            // The last two labels stand one pixel above their lines.
            const int top = k >= 4 ? lineTop(k) - 1 : lineTop(k);
            st_h[k] = text(client, QRect(55, top, 65, 20), QString::fromUtf8(line.label), designFont(12),
                           Qt::black, Qt::AlignLeft, false);
            st_h[k]->setEnabled(false);
            break;
        }
        case Piece::ef_h: {
            ef_h[k] = new EditField(client);
            ef_h[k]->setGeometry(125, lineTop(k), 36, 20);
            ef_h[k]->setFont(designFont(12, true));
            ef_h[k]->setColors(Qt::black, QColor(255, 255, 255));
            ef_h[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ef_h[k]->setFrame(true);
            ef_h[k]->setMaxLength(line.limit);
            ef_h[k]->setConfirmsOnReturn(true);
            ef_h[k]->setText(QString::fromUtf8(line.field));
            ef_h[k]->setEnabled(false);
            connect(ef_h[k], &EditField::lostFocus, this, [this, k] { ef_h_LostFocus(k); });
            // Return and losing the focus both run ef_h_LostFocus, which returns at once when the
            // text is unmodified, so pressing Return and then leaving the field stores the value
            // once.
            connect(ef_h[k], &EditField::confirmed, this, [this, k] { ef_h_LostFocus(k); });
            break;
        }
        case Piece::StaticText1:
            // Caption between the flags, at x 50 to 170, with the texts of both languages joined
            // by a carriage return and shown on several lines.
            StaticText1 = text(client, QRect(50, 524, 120, 30),
                               Language::bothLanguages(Text::FlagsCaption, u"\r"),
                               designFont(9, true, true), Qt::black, Qt::AlignHCenter, true);
            break;
        case Piece::iCanvas:
            iCanvas[k] = canvas(client, QRect(10, lineTop(k), 40, 20), line.icon());
            break;
        case Piece::patt:
            // Texture canvas at x 190, right of the swatch at 166–186, starting with marble6() as
            // its picture.
            patt[k] = canvas(client, QRect(190, lineTop(k), 20, 20), marble6());
            patt[k]->setEnabled(false);
            if (line.textureTag)
                setHelpTag(patt[k], helpTag(*line.textureTag));
            patt[k]->setVisible(k != 5);
            connect(patt[k], &Canvas::mouseDown, this, [this, k](int x, int y) { patt_MouseDown(k, x, y); });
            break;
        case Piece::but_add:
            but_add = button(client, 57, "Add row", Text::TagAddRow);
            // Like but_cat, this button starts enabled: adding needs no selected row, because
            // esegui_add puts the new line at the top when none is selected.
            but_add->setDefault(true);
            connect(but_add, &PushButton::clicked, this, &Start::but_add_Action);
            break;
        case Piece::but_dup:
            but_dup = button(client, 85, "Duplicate row", Text::TagDuplicateRow);
            // Duplicate and Delete stay disabled until ListBox1_Change sees a selection.
            but_dup->setEnabled(false);
            connect(but_dup, &PushButton::clicked, this, &Start::but_dup_Action);
            break;
        case Piece::but_del:
            but_del = button(client, 113, "Delete row", Text::TagDeleteRow);
            but_del->setEnabled(false);
            connect(but_del, &PushButton::clicked, this, &Start::but_del_Action);
            break;
        case Piece::but_cat:
            // From the top: Catalog at 29, just below the band (0–24), then Add at 57, Duplicate
            // at 85 and Delete at 113, each 28 apart, and the list from 142.
            but_cat = button(client, 29, "Catalog", Text::TagBrowser);
            connect(but_cat, &PushButton::clicked, this, &Start::but_cat_Action);
            break;
        }
    }
}
