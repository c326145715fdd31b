#pragma once

#include <cstdint>
#include <system_error>

namespace mirelda::signal {

// Windows' own error codes, kept as they are, so the log names the code Windows gave. Each
// compares equal to the C library's reason that means the same (std::errc), which is how
// the messages word it; one without such a reason is named by its code.
// (The declarations below exist on Windows alone; the name is known everywhere, so the
// messages, which are the same on every system, can tell such a code.)
inline constexpr char kWindowsCategoryName[] = "windows";
const std::error_category& windowsCategory();
std::error_code windowsError(unsigned long code);
// GetLastError() as such an error.
std::error_code lastWindowsError();

// Whether a directory entry with these attributes and this reparse tag stands for another place
// (a symbolic link, a junction, a mount point, a tag that could not be read), which the cache
// never follows nor takes for its own. OneDrive's placeholders (the cloud tags) carry a reparse
// point as well, but are the file or folder itself, however much of it is on the disk yet.
inline constexpr std::uint32_t kReparsePointAttribute = 0x400; // FILE_ATTRIBUTE_REPARSE_POINT
inline constexpr std::uint32_t kCloudTag = 0x9000001A;         // IO_REPARSE_TAG_CLOUD
inline constexpr std::uint32_t kCloudTagMask = 0x0000F000;     // its sixteen kinds, CLOUD_1...F
constexpr bool isCloudTag(std::uint32_t tag) {
    return (tag & ~kCloudTagMask) == kCloudTag;
}
constexpr bool isLinkEntry(std::uint32_t attributes, std::uint32_t tag) {
    return (attributes & kReparsePointAttribute) != 0 && !isCloudTag(tag);
}

} // namespace mirelda::signal
