#pragma once

#include "signal/CachePlace.h"
#include "signal/ToneDirectory.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <system_error>

// The tone cache's directory as the tests use it: opened the way the program opens the place
// beside itself (one level of its own), and a tone written through it at once, on the calling
// thread, as the writer's thread would.

inline std::unique_ptr<mirelda::signal::ToneDirectory> openToneDirectory(const QString& dir) {
    return mirelda::signal::openPrivateDirectory(dir, 1).directory;
}

inline mirelda::signal::CachePlace placeAt(const QString& dir) {
    return {dir, [dir] { return mirelda::signal::openPrivateDirectory(dir, 1); }};
}

inline std::error_code writeTone(mirelda::signal::ToneDirectory& dir, const QString& name,
                                 const QByteArray& image) {
    std::error_code error;
    const std::unique_ptr<mirelda::signal::ToneWrite> write = dir.beginWrite(name, image, error);
    return write ? write->finish() : error;
}
