#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

class QWidget;

namespace mirelda::ui {

inline const QColor kNavy{0, 0, 128};
inline const QColor kMaroon{128, 0, 0};

// The font styles of the layout. Letters are the layout's own style names; the
// others are the few controls with a font of their own.
enum class Style {
    Base,      // the window: 11 px regular
    A,         // 11 px italic navy
    B,         // 11 px italic white
    K,         // 11 px regular black
    G,         // 12 px italic maroon
    H,         // 12 px italic white
    N,         // 12 px regular navy
    E,         // 13 px regular black
    F,         // 19 px bold black
    S,         // 37 px bold black
    M,         // 13 px bold black
    Title,     // 21 px bold navy
    Link,      // 13 px bold underlined navy
    CheckBox,  // 12 px regular white
    Deviation, // 13 px bold maroon
    Direction, // 13 px bold black
    Speed,     // 37 px bold white
    Panel,     // H on a black background: the gauge panel
    // The dialogs set the size and weight only and keep their colours.
    Dialog, // 11 px regular
    Number, // 21 px bold
    Comma,  // 48 px bold
};

// Liberation Sans by pixel height: metric-compatible with the faces the layout was
// measured for, so every text fits its fixed control on any DPI setting.
QFont pixelFont(int pixelSize, bool bold = false);

// The program's look: Fusion style and the base font of the windows.
void applyApplicationStyle();

// One of the layout's styles: its font and its text colour.
void applyStyle(QWidget* widget, Style style);
// The layout files (.ui) name each control's style in its property "textStyle", by the names
// above ("A", "Title"): they can hold a font's size in points only, and ours are in pixels.
// While one of these lives, every widget gets the style it names the moment it is named,
// which a layout's setupUi does before it makes the widget's children: a style given to a
// filled container would travel down to every child, at a cost the start-up can feel.
class NamedStyles : public QObject {
public:
    NamedStyles();
    ~NamedStyles() override;
    NamedStyles(const NamedStyles&) = delete;
    NamedStyles& operator=(const NamedStyles&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
void setTextColor(QWidget* widget, const QColor& color);
void paintBlack(QWidget* widget);
// A check box or radio button on a dark panel: its caption stays in the text colour, its
// mark turns black on the white indicator so that the checked state can be seen.
void darkCheckMark(QWidget* widget);

} // namespace mirelda::ui
