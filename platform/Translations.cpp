#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

using namespace Qt::StringLiterals;

namespace mirelda::platform {

Language programLanguage(const QStringList& uiLanguages) {
    // Only the first language counts: "de:en" asks for German first, and German we have.
    // QLocale reads C and POSIX as the C locale, which is not English.
    if (!uiLanguages.isEmpty() && QLocale(uiLanguages.front()).language() == QLocale::English)
        return Language::English;
    return Language::German;
}

Translations::Translations(Language language) {
    switch (language) {
    case Language::German:
        install(m_qt, m_qt.load(QLocale(QLocale::German, QLocale::Germany), u"qtbase"_s, u"_"_s,
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        break;
    case Language::English:
        install(m_program, m_program.load(u":/i18n/mirelda_en.qm"_s));
        break;
    }
}

void Translations::install(QTranslator& translator, bool loaded) {
    if (!loaded || !QCoreApplication::installTranslator(&translator))
        m_complete = false;
}

} // namespace mirelda::platform
