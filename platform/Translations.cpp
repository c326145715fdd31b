#include "platform/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

using namespace Qt::StringLiterals;

namespace mirelda::platform {

namespace {

// Where the build puts the program's translations, and Qt's own where it compiles them in
// (where the system has no place for them).
const QString kResources = u":/i18n"_s;
const QString kProgramPrefix = u"mirelda_"_s;

QString programTexts(Language language) {
    return kResources + u'/' + kProgramPrefix + language.code() + u".qm"_s;
}

} // namespace

const Language Language::German{QLocale::German};
const Language Language::English{QLocale::English};

QList<Language> programLanguages() {
    QList<Language> languages{Language::German};
    const QStringList files =
        QDir(kResources).entryList({kProgramPrefix + u"*.qm"_s}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString code = QFileInfo(file).completeBaseName().mid(kProgramPrefix.size());
        if (const QLocale::Language language = QLocale::codeToLanguage(code);
            language != QLocale::AnyLanguage && language != QLocale::German)
            languages << Language(language);
    }
    return languages;
}

Language programLanguage(const QStringList& uiLanguages) {
    // Only the first language counts: "de:en" asks for German first, and German we have.
    // QLocale reads C and POSIX as the C locale, which is no language of ours.
    if (uiLanguages.isEmpty())
        return Language::German;
    const Language first(QLocale(uiLanguages.front()).language());
    // One look at the resources for that one language: listing them all costs more at start.
    return first == Language::German || QFile::exists(programTexts(first)) ? first
                                                                           : Language::German;
}

bool loadProgramTexts(QTranslator& translator, Language language) {
    return language != Language::German && translator.load(programTexts(language));
}

Translations::Translations(Language language) {
    if (language != Language::German)
        install(m_program, loadProgramTexts(m_program, language));
    if (language != Language::English) {
        const QLocale locale(language.language());
        // The system's first: that is where they are wherever it has a place for them, and
        // each look in the resources costs as much as one on disk, a dozen names in vain.
        install(m_qt, m_qt.load(locale, u"qtbase"_s, u"_"_s,
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
                          m_qt.load(locale, u"qtbase"_s, u"_"_s, kResources));
    }
}

void Translations::install(QTranslator& translator, bool loaded) {
    if (!loaded || !QCoreApplication::installTranslator(&translator))
        m_complete = false;
}

} // namespace mirelda::platform
