#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace mirelda::platform {

// A language the windows speak: German, the language the program is written in, or one of
// the translations compiled in (translations/mirelda_<code>.ts, each named in CMake's
// MIRELDA_TS). A new language is its .ts file and that line; nothing here changes.
class Language {
public:
    static const Language German;
    static const Language English;

    constexpr Language()
        : Language(QLocale::German) {}
    constexpr explicit Language(QLocale::Language language)
        : m_language(language) {}

    QLocale::Language language() const { return m_language; }
    // The ISO 639 code: "de", "en".
    QString code() const { return QLocale::languageToCode(m_language); }
    friend bool operator==(Language, Language) = default;

private:
    QLocale::Language m_language;
};

// German and every translation compiled in, German first.
QList<Language> programLanguages();

// The language of the windows for a user whose interface languages are `uiLanguages`, the
// preferred one first: that one when the program has it, German for every other language and
// for C/POSIX, so that nobody who had the German window loses it.
Language programLanguage(const QStringList& uiLanguages = QLocale::system().uiLanguages());

// Loads the program's own texts in `language` into `translator`; false for German, whose texts
// are the sources, and where the translation is missing.
bool loadProgramTexts(QTranslator& translator, Language language);

// The program's texts and Qt's own (standard buttons, context menus) in one language, so a
// window never mixes two. Installed into the running application for as long as this object
// lives. The program's texts are written in German and Qt's in English: each needs the
// other's translation, the program's compiled in, Qt's from the system (or compiled in,
// where the system has no place for them).
class Translations {
public:
    explicit Translations(Language language);
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // False when a translation the language needs could not be loaded: Qt's texts are missing
    // when qt6-translations-l10n is not installed, and the program's only in a broken build.
    // The texts concerned then stay as written.
    bool complete() const { return m_complete; }

private:
    void install(QTranslator& translator, bool loaded);

    QTranslator m_program;
    QTranslator m_qt;
    bool m_complete = true;
};

} // namespace mirelda::platform
