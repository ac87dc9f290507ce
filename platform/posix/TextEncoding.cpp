#include "platform/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace orvanta::platform {

std::optional<std::string> Cp932ToUtf8(std::string_view bytes)
{
    // glibc's converter; its CP932 is the Windows code page, not plain Shift_JIS, so that the
    // NEC and IBM extensions a spreadsheet may write decode as on Windows.
    const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string text;
    // A CP932 character takes one or two bytes and at most three in UTF-8.
    text.resize(bytes.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno != E2BIG) {
            ok = false;  // EILSEQ or EINVAL: not CP932, or cut inside a character
            break;
        }
        const std::size_t written = text.size() - outLeft;
        text.resize(text.size() * 2);
        out = text.data() + written;
        outLeft = text.size() - written;
    }
    iconv_close(converter);
    if (!ok) {
        return std::nullopt;
    }
    text.resize(text.size() - outLeft);
    return text;
}

}  // namespace orvanta::platform
