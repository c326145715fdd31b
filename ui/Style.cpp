/*
 * Turns a small table of text styles into fonts and palette colours on widgets. A style reaches a
 * widget in two ways, by enum value through applyStyle or by name through the event filter of
 * NamedStyles, and both end in applyLook with a row of the same table. Fonts come from pixelFont,
 * which registers the bundled faces on its first call, so the application object has to exist
 * before any of this is used.
 */
#include "ui/Style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace mirelda::ui {

namespace {

struct FontStyle {
    int pixelSize;
    bool bold;
    bool italic;
    bool underline;
    std::optional<QColor> color; // none: the font's size and weight alone
    bool black = false;          // on a black background
};

struct NamedStyle {
    const char* name;
    Style style;
    FontStyle look;
};

// Rows are found by value or by exact, case-sensitive name, so their order is free except that the
// first is the fallback of fontStyleOf.
const NamedStyle kStyles[] = {
    {"Base", Style::Base, {11, false, false, false, Qt::black}},
    {"A", Style::A, {11, false, true, false, kNavy}},
    {"B", Style::B, {11, false, true, false, Qt::white}},
    {"K", Style::K, {11, false, false, false, Qt::black}},
    {"G", Style::G, {12, false, true, false, kMaroon}},
    {"H", Style::H, {12, false, true, false, Qt::white}},
    {"N", Style::N, {12, false, false, false, kNavy}},
    {"E", Style::E, {13, false, false, false, Qt::black}},
    {"F", Style::F, {19, true, false, false, Qt::black}},
    {"S", Style::S, {37, true, false, false, Qt::black}},
    {"M", Style::M, {13, true, false, false, Qt::black}},
    {"Title", Style::Title, {21, true, false, false, kNavy}},
    {"Link", Style::Link, {13, true, false, true, kNavy}},
    {"CheckBox", Style::CheckBox, {12, false, false, false, Qt::white}},
    {"Deviation", Style::Deviation, {13, true, false, false, kMaroon}},
    {"Direction", Style::Direction, {13, true, false, false, Qt::black}},
    {"Speed", Style::Speed, {37, true, false, false, Qt::white}},
    {"Panel", Style::Panel, {12, false, true, false, Qt::white, true}},
    {"Dialog", Style::Dialog, {11, false, false, false, std::nullopt}},
    {"Number", Style::Number, {21, true, false, false, std::nullopt}},
    {"Comma", Style::Comma, {48, true, false, false, std::nullopt}},
};

const FontStyle& fontStyleOf(Style style) {
    for (const NamedStyle& named : kStyles) {
        if (named.style == style)
            return named.look;
    }
    // Reached only for an enum value without a row, which then looks like Base.
    return kStyles[0].look;
}

void applyLook(QWidget* widget, const FontStyle& look) {
    // Without a colour the palette stays untouched, and the italic, underline and black fields of
    // the row are ignored.
    if (!look.color) {
        widget->setFont(pixelFont(look.pixelSize, look.bold));
        return;
    }
    // For example, "Link" gives 13 px bold, then underline, then navy text; "Panel" gives 12 px
    // italic white and also the black background.
    QFont font = pixelFont(look.pixelSize, look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    widget->setFont(font);
    setTextColor(widget, *look.color);
    if (look.black)
        paintBlack(widget);
}

// Where the program carries the layout's font (Windows, which may lack it), it is known by
// its family name like an installed one from the first font asked for on.
bool addCarriedFonts() {
    const QDir fonts(u":/fonts"_s, u"*.ttf"_s);
    // A missing or empty directory yields no entries, so nothing is registered.
    for (const QString& face : fonts.entryList())
        QFontDatabase::addApplicationFont(fonts.filePath(face));
    // The constant result exists so that a static variable can be initialised by this call.
    return true;
}

} // namespace

QFont pixelFont(int pixelSize, bool bold) {
    // The static initialiser runs once, before the first QFont below asks for the family.
    [[maybe_unused]] static const bool added = addCarriedFonts();
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void applyApplicationStyle() {
    QApplication::setStyle(u"Fusion"_s);
    QApplication::setFont(pixelFont(11));
}

void applyStyle(QWidget* widget, Style style) {
    applyLook(widget, fontStyleOf(style));
}

NamedStyles::NamedStyles() {
    // A filter on the application object sees events of the other objects in its thread before
    // they do, so no widget needs its own hookup.
    QCoreApplication::instance()->installEventFilter(this);
}

NamedStyles::~NamedStyles() {
    // The application must still exist here, so this object has to be destroyed first.
    QCoreApplication::instance()->removeEventFilter(this);
}

bool NamedStyles::eventFilter(QObject* watched, QEvent* event) {
    // The type test comes first because the cast to the property event is valid only after it.
    if (event->type() != QEvent::DynamicPropertyChange || !watched->isWidgetType() ||
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() != "textStyle")
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString wanted = widget->property("textStyle").toString();
    for (const NamedStyle& named : kStyles) {
        if (wanted == QLatin1StringView(named.name)) {
            applyLook(widget, named.look);
            // False even after a match, so the widget still receives the event itself.
            return false;
        }
    }
    // An unknown name leaves font and palette as they were.
    qWarning("%s: no text style named \"%s\"", qPrintable(widget->objectName()),
             qPrintable(wanted));
    return false;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // The Disabled group is left out, so disabled controls keep their greyed text.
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
    // A child widget does not normally fill its own background, so the Window colour alone might
    // not show.
    widget->setAutoFillBackground(true);
}

void darkCheckMark(QWidget* widget) {
    // The style draws the caption in WindowText but the tick and the dot in Text, which the
    // panel's white would make a pale mark on white.
    QPalette palette = widget->palette();
    // Call this after the style is applied: setTextColor also writes the Text role and would undo
    // the black mark.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    widget->setPalette(palette);
}

} // namespace mirelda::ui
