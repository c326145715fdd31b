/*
 * Turns Windows error codes into std::error_code values that keep the raw number yet compare equal
 * to portable std::errc reasons. lastWindowsError() passes the calling thread's last error to
 * windowsError(), which pairs it with the single category object. The standard library then calls
 * back into that category, for text or for a comparison.
 */
#include "signal/WindowsFiles.h"

#include <windows.h>

#include <string>

namespace mirelda::signal {

namespace {

class WindowsCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return kWindowsCategoryName; }

    // For the log: the code, and Windows' own words for it (English where Windows has them).
    std::string message(int value) const override {
        std::string text = "Windows error " + std::to_string(value);
        char* words = nullptr;
        // The system's text may hold inserts such as %1; no arguments are passed for them, so they
        // must stay unexpanded.
        const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                            FORMAT_MESSAGE_IGNORE_INSERTS;
        DWORD n = 0;
        // Language 0 leaves the choice to Windows and is tried only when US English yields
        // nothing.
        for (const DWORD language : {DWORD(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), DWORD(0)})
            if ((n = FormatMessageA(flags, nullptr, DWORD(value), language,
                                    reinterpret_cast<char*>(&words), 0, nullptr)) != 0)
                break;
        if (n != 0 && words) {
            std::string said(words, n);
            // System messages end in a line break: code 5 becomes "Windows error 5: Access is
            // denied." on one line.
            while (!said.empty() &&
                   (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
                said.pop_back();
            text += ": " + said;
        }
        // FormatMessageA allocated the buffer, so it is released here; null, when both tries
        // failed, is accepted.
        LocalFree(words);
        return text;
    }

    // Runs when a code is compared with a std::errc: 32, a sharing violation, equals
    // device_or_resource_busy while value() stays 32.
    std::error_condition default_error_condition(int value) const noexcept override {
        switch (DWORD(value)) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_NETWORK_ACCESS_DENIED:
            return std::errc::permission_denied;
        case ERROR_WRITE_PROTECT:
            return std::errc::read_only_file_system;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::errc::no_space_on_device;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return std::errc::no_such_file_or_directory;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::errc::file_exists;
        case ERROR_DIRECTORY:
            return std::errc::not_a_directory;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return std::errc::device_or_resource_busy;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return std::errc::filename_too_long;
        case ERROR_TOO_MANY_OPEN_FILES:
            return std::errc::too_many_files_open;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return std::errc::not_enough_memory;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_IO_DEVICE:
            return std::errc::io_error;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
            return std::errc::no_such_device;
        case ERROR_NOT_SAME_DEVICE:
            return std::errc::cross_device_link;
        case ERROR_INVALID_PARAMETER:
            return std::errc::invalid_argument;
        default:
            // Keeps this category, so an unmapped code equals no std::errc value.
            return {value, *this};
        }
    }
};

} // namespace

const std::error_category& windowsCategory() {
    // Categories compare by address, so every error must share this one object.
    static const WindowsCategory category;
    return category;
}

std::error_code windowsError(unsigned long code) {
    return {int(code), windowsCategory()};
}

// Call it straight after the failing call, before another API call overwrites the code.
std::error_code lastWindowsError() {
    return windowsError(GetLastError());
}

} // namespace mirelda::signal
