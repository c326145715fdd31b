#pragma once

#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace mirelda::platform {

enum class Language { German, English };

// The language of the windows for a user whose interface languages are `uiLanguages`, the
// preferred one first: English when that one is English, German for every other language
// and for C/POSIX, so that nobody who had the German window loses it.
Language programLanguage(const QStringList& uiLanguages = QLocale::system().uiLanguages());

// The program's texts and Qt's own (standard buttons, context menus) in one language, so a
// window never mixes two. Installed into the running application for as long as this object
// lives. The program's texts are written in German, so German needs only Qt's German texts
// from the system; English needs the program's own translation, compiled in, and nothing
// of Qt's.
class Translations {
public:
    explicit Translations(Language language);
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // False when a translation the language needs could not be loaded: Qt's German texts
    // are missing when qt6-translations-l10n is not installed, and the program's English
    // only in a broken build. The texts concerned then stay as written.
    bool complete() const { return m_complete; }

private:
    void install(QTranslator& translator, bool loaded);

    QTranslator m_program;
    QTranslator m_qt;
    bool m_complete = true;
};

} // namespace mirelda::platform
