#include "platform/PulseLibrary.h"

#include <QLibrary>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace mirelda::platform {

namespace {

// Fills the table; the library stays loaded for the rest of the process, since
// threads and callbacks of it may still run while objects are torn down.
bool resolve(PulseLibrary& table, QString* error) {
    static QLibrary library(u"pulse"_s, 0);
    if (!library.load()) {
        *error = library.errorString();
        return false;
    }
#define MIRELDA_PULSE_RESOLVE(name)                                                                \
    table.name = reinterpret_cast<decltype(table.name)>(library.resolve(#name));                   \
    if (!table.name) {                                                                             \
        *error = library.errorString();                                                            \
        return false;                                                                              \
    }
    MIRELDA_PULSE_FUNCTIONS(MIRELDA_PULSE_RESOLVE)
#undef MIRELDA_PULSE_RESOLVE
    return true;
}

} // namespace

const PulseLibrary* PulseLibrary::load(QString* error) {
    static QMutex mutex;
    static PulseLibrary table;
    static bool loaded = false;
    const QMutexLocker lock(&mutex);
    if (!loaded)
        loaded = resolve(table, error);
    return loaded ? &table : nullptr;
}

} // namespace mirelda::platform
