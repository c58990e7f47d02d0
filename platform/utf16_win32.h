#pragma once
// Conversions between the UTF-8 text the program works in and the UTF-16 text of the Windows
// interfaces. Only the Windows implementations include this.

#include <windows.h>

#include <cerrno>
#include <new>
#include <string>

namespace platform::detail {

// UTF-8 to UTF-16. 0, or EINVAL for text that is not UTF-8, ENOMEM when memory runs out;
// never throws, so that clean-up paths may use it.
inline int to_utf16(const std::string& text, std::wstring& wide) {
    try {
        wide.clear();
        if (text.empty()) {
            return 0;
        }
        const int size = static_cast<int>(text.size());
        const int length =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
        if (length <= 0) {
            return EINVAL;
        }
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. May throw std::bad_alloc.
inline std::string to_utf8(const wchar_t* wide) {
    std::string text;
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return text;
    }
    text.resize(static_cast<std::size_t>(length)); // with the terminator
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

} // namespace platform::detail
