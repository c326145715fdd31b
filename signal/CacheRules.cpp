/*
 * Builds the names of the tone cache as plain text, touching no file. Directory paths are joined
 * from the levels below a base. A temporary's name is made of the tone file's name, the process id
 * and a shared count, and isTemporaryName recognises that same form, so the two must change
 * together.
 */
#include "signal/CacheRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <atomic>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

namespace {

// Temporaries are named apart within this process by this count; the writer thread and a
// test may both draw from it.
std::atomic<unsigned> g_temporaryCount{0};

} // namespace

QString toneDirName() {
    return u"Sound"_s;
}

QString toneFileName(std::int32_t frequency) {
    return QString::number(frequency) + u".wav"_s;
}

QStringList userCacheLevels(CacheSystem system) {
    return {system == CacheSystem::Windows ? u"Mirelda"_s : u"mirelda"_s, toneDirName()};
}

QString userCacheDir(const QString& base, CacheSystem system) {
    return QDir::cleanPath(base + u'/' + userCacheLevels(system).join(u'/'));
}

QString temporaryName(const QString& name, std::int64_t pid, unsigned n) {
    return u'.' + name + u'.' + QString::number(pid) + u'-' + QString::number(n) + u".tmp"_s;
}

bool isTemporaryName(const QString& entry) {
    // ".440.wav.1234-0.tmp" matches; ".440.wav.tmp" fits the wildcard but fails here for want of
    // the numbers.
    static const QRegularExpression kPattern(uR"(^\..+\.wav\.\d+-\d+\.tmp$)"_s);
    return kPattern.match(entry).hasMatch();
}

QString temporaryWildcard() {
    return u".*.tmp"_s;
}

TemporaryNames::TemporaryNames(const QString& name)
    : m_name(name)
    , m_pid(QCoreApplication::applicationPid()) {}

std::optional<QString> TemporaryNames::next() {
    if (m_left <= 0)
        return std::nullopt;
    --m_left;
    // fetch_add returns the count as it was before adding, in one atomic step, so two threads draw
    // different numbers.
    return temporaryName(m_name, m_pid, g_temporaryCount.fetch_add(1));
}

} // namespace mirelda::signal
