#include "signal/ToneDirectory.h"

#include "signal/CacheRules.h"
#include "signal/Logging.h"

#include <QDir>

#include <emscripten/val.h>

#include <string>
#include <utility>

// The tone cache in the browser: its files live in the page's own storage (signal/ToneStore.js,
// IndexedDB behind a copy in memory), not in a file system. The program is the only one that
// writes there and one put is one transaction, so what the POSIX layer guards against (links,
// other accounts, torn writes, temporaries left by a killed writer) cannot arise: a file is
// there whole or not at all, and nothing is ever left to sweep.

namespace mirelda::signal {

namespace {

using emscripten::val;

val store() {
    return val::global("MireldaToneStore");
}

std::string keyOf(const QString& dir, const QString& name) {
    return (dir + u'/' + name).toStdString();
}

// Says in the log, once and whenever it changes, whether the tones outlive this visit.
void sayWhereKept() {
    static std::string said;
    const auto state = store().call<std::string>("state");
    if (state == said)
        return;
    said = state;
    if (state == "kept")
        qCInfo(lcCache) << "the tones are kept across visits in the browser's storage;"
                        << store().call<int>("count") << "there";
    else if (state == "memory")
        qCWarning(lcCache).noquote()
            << "the tones are kept in memory for this visit only; the browser's storage:"
            << QString::fromStdString(store().call<std::string>("reason"));
    else
        qCInfo(lcCache) << "the browser's storage is still being read";
}

class WebToneWrite final : public ToneWrite {
public:
    WebToneWrite(std::string key, QByteArray image)
        : m_key(std::move(key))
        , m_image(std::move(image)) {}

    std::error_code finish() override {
        if (m_done)
            return std::make_error_code(std::errc::bad_file_descriptor);
        m_done = true;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_image.constData());
        const auto serial = store().call<double>(
            "put", m_key, val(emscripten::typed_memory_view(m_image.size(), bytes)));
        m_written = FileIdentity{0, 0, m_image.size(), static_cast<std::int64_t>(serial), 0};
        sayWhereKept();
        return {};
    }
    std::optional<FileIdentity> written() const override { return m_written; }

private:
    std::string m_key;
    QByteArray m_image;
    bool m_done = false;
    std::optional<FileIdentity> m_written;
};

class WebToneDirectory final : public ToneDirectory {
public:
    explicit WebToneDirectory(QString path)
        : m_path(std::move(path)) {}

    const QString& path() const override { return m_path; }

    std::optional<FileIdentity> identity(const QString& name) const override {
        const std::string key = keyOf(m_path, name);
        const int size = store().call<int>("size", key);
        if (size < 0)
            return std::nullopt;
        return FileIdentity{0, 0, size,
                            static_cast<std::int64_t>(store().call<double>("serial", key)), 0};
    }

    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        const std::optional<FileIdentity> id = identity(name);
        if (!id || id->size != image.size())
            return std::nullopt;
        QByteArray content(image.size(), Qt::Uninitialized);
        auto* bytes = reinterpret_cast<unsigned char*>(content.data());
        if (!store().call<bool>("read", keyOf(m_path, name),
                                val(emscripten::typed_memory_view(content.size(), bytes))) ||
            content != image)
            return std::nullopt;
        return id;
    }

    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        error = {};
        return std::make_unique<WebToneWrite>(keyOf(m_path, name), image);
    }

    bool gone() const override { return false; }

    int sweep(std::chrono::seconds) override { return 0; }

private:
    QString m_path;
};

} // namespace

SystemPath userCacheDirPath() {
    // The program's own levels and nothing above them: the browser's storage is the page's
    // alone and has no folders; the name is the key's prefix, and what the log shows.
    return userCacheLevels().join(u'/');
}

OpenedDirectory openPrivateDirectory(const SystemPath& dir, int) {
    sayWhereKept();
    return {std::make_unique<WebToneDirectory>(QDir::cleanPath(dir.text())), {}, {}};
}

} // namespace mirelda::signal
