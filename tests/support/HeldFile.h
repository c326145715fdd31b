#pragma once

#include <QDir>
#include <QString>

#include <windows.h>

#include <chrono>
#include <thread>

// Another program with a file open for reading, sharing reading and writing but not its
// removal or replacement, as a virus scanner, the indexer, OneDrive or a backup opens a fresh
// file; closed again after `hold`. Windows only: elsewhere an open file stops no rename.
class HeldFile {
public:
    HeldFile(const QString& file, std::chrono::milliseconds hold) {
        m_handle = CreateFileW(QDir::toNativeSeparators(file).toStdWString().c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE)
            m_thread = std::thread([this, hold] {
                std::this_thread::sleep_for(hold);
                CloseHandle(m_handle);
            });
    }
    ~HeldFile() {
        if (m_thread.joinable())
            m_thread.join();
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool holds() const { return m_thread.joinable(); }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::thread m_thread;
};
