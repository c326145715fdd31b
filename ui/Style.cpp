/*
 * Turns a named layout style into a widget's font and text colour, and adjusts palettes for dark
 * panels. A style is looked up in one table, its font is built through pixelFont and set on the
 * widget, and its colour goes into the widget's palette. The palette helpers each change a copy of
 * the current palette and set it back, so they build on one another and the last one to write a
 * role wins.
 */
#include "ui/Style.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace mirelda::ui {

namespace {

// A QFont holds no colour, so the colour travels beside the font values and ends up in the
// palette.
struct FontStyle {
    int pixelSize;
    bool bold;
    bool italic;
    bool underline;
    QColor color;
};

FontStyle fontStyleOf(Style style) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Without a default case, a compiler that checks enum switches can report a new style that has
    // no look yet.
    switch (style) {
    case Style::Base:
        return {11, false, false, false, black};
    case Style::A:
        return {11, false, true, false, kNavy};
    case Style::B:
        return {11, false, true, false, white};
    case Style::K:
        return {11, false, false, false, black};
    case Style::G:
        return {12, false, true, false, kMaroon};
    case Style::H:
        return {12, false, true, false, white};
    case Style::N:
        return {12, false, false, false, kNavy};
    case Style::E:
        return {13, false, false, false, black};
    case Style::F:
        return {19, true, false, false, black};
    case Style::S:
        return {37, true, false, false, black};
    case Style::M:
        return {13, true, false, false, black};
    case Style::Title:
        return {21, true, false, false, kNavy};
    case Style::Link:
        return {13, true, false, true, kNavy};
    case Style::CheckBox:
        return {12, false, false, false, white};
    case Style::Deviation:
        return {13, true, false, false, kMaroon};
    case Style::Direction:
        return {13, true, false, false, black};
    case Style::Speed:
        return {37, true, false, false, white};
    }
    // Reached only by a value outside the enumerators, which then looks like Base.
    return {11, false, false, false, black};
}

// Where the program carries the layout's font (Windows, which may lack it), it is known by
// its family name like an installed one from the first font asked for on.
bool addCarriedFonts() {
    const QDir fonts(u":/fonts"_s, u"*.ttf"_s);
    for (const QString& face : fonts.entryList())
        QFontDatabase::addApplicationFont(fonts.filePath(face));
    // The result only gives pixelFont a value to initialise its static with; an empty font folder
    // is no error.
    return true;
}

} // namespace

QFont pixelFont(int pixelSize, bool bold) {
    // A local static runs its initialiser once, at the first call. Loading fonts needs the
    // application object, so no font may be requested before that exists.
    [[maybe_unused]] static const bool added = addCarriedFonts();
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void applyApplicationStyle() {
    // Fusion draws from the palette, where native styles may ignore the colours set below.
    QApplication::setStyle(u"Fusion"_s);
    QApplication::setFont(pixelFont(11));
}

void applyStyle(QWidget* widget, Style style) {
    const FontStyle look = fontStyleOf(style);
    QFont font = pixelFont(look.pixelSize, look.bold);
    // Set even when false, so that a widget changed from Link to Base loses its underline and
    // takes none from its parent.
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    widget->setFont(font);
    setTextColor(widget, look.color);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Which role a control draws its text in depends on its kind, so all three get the colour. The
    // Disabled group is left alone and keeps its own look.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

void paintBlack(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    // A child widget does not fill its background by default; without this the black would not be
    // painted.
    widget->setAutoFillBackground(true);
}

// Call it after applyStyle or setTextColor, since both write the Text role too: CheckBox first
// makes it white, then this makes it black while WindowText stays white.
void darkCheckMark(QWidget* widget) {
    // The style draws the caption in WindowText but the tick and the dot in Text, which the
    // panel's white would make a pale mark on white.
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    widget->setPalette(palette);
}

} // namespace mirelda::ui
