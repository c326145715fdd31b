#include "signal/ToneDirectory.h"

#include <QHash>

#include <utility>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

namespace {

// The browser's tone cache for now: the files of this visit, in memory. Each file written
// gets a new number, so a replaced file is told from what it was.
class MemoryDirectory final : public ToneDirectory {
public:
    explicit MemoryDirectory(QString path)
        : m_path(std::move(path)) {}

    const QString& path() const override { return m_path; }

    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        const auto it = m_files.find(name);
        if (it == m_files.end() || it->bytes != image)
            return std::nullopt;
        return it->identity;
    }

    std::optional<FileIdentity> identity(const QString& name) const override {
        const auto it = m_files.find(name);
        if (it == m_files.end())
            return std::nullopt;
        return it->identity;
    }

    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        error.clear();
        return std::make_unique<Write>(*this, name, image);
    }

    bool gone() const override { return false; }

    int sweep(std::chrono::seconds /*minAge*/) override { return 0; }

private:
    struct File {
        QByteArray bytes;
        FileIdentity identity;
    };

    class Write final : public ToneWrite {
    public:
        Write(MemoryDirectory& dir, QString name, QByteArray image)
            : m_dir(dir)
            , m_name(std::move(name))
            , m_image(std::move(image)) {}

        std::error_code finish() override {
            FileIdentity id;
            id.inode = ++m_dir.m_written;
            id.size = m_image.size();
            m_dir.m_files.insert(m_name, File{m_image, id});
            m_written = id;
            return {};
        }

        std::optional<FileIdentity> written() const override { return m_written; }

    private:
        MemoryDirectory& m_dir;
        QString m_name;
        QByteArray m_image;
        std::optional<FileIdentity> m_written;
    };

    QString m_path;
    QHash<QString, File> m_files;
    std::uint64_t m_written = 0;
};

} // namespace

QString userCacheDirPath() {
    return u"/mirelda/Sound"_s;
}

OpenedDirectory openPrivateDirectory(const QString& dir, int /*ownLevels*/) {
    return OpenedDirectory{std::make_unique<MemoryDirectory>(dir), QString(), {}};
}

} // namespace mirelda::signal
