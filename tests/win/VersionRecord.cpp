// Prints the named texts of a program's version record, as Windows reads them
// for Explorer's properties: one "name=text" line each, in UTF-8, from the
// record's first language. Ends with 1 when the file has no record, 2 when a
// text is missing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/WinText.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 1;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    if (size == 0) return 1;
    std::vector<unsigned char> record(size);
    if (!GetFileVersionInfoW(argv[1], 0, size, record.data())) return 1;

    struct Language {
        WORD language;
        WORD codePage;
    };
    Language* languages = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&languages), &length) ||
        length < sizeof(Language))
        return 1;
    wchar_t block[64];
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", languages[0].language,
                  languages[0].codePage);

    int status = 0;
    for (int i = 2; i < argc; ++i) {
        wchar_t* text = nullptr;
        UINT chars = 0;
        std::string line = orvanta::platform::WideToUtf8(argv[i]) + "=";
        if (VerQueryValueW(record.data(), (std::wstring(block) + argv[i]).c_str(),
                           reinterpret_cast<void**>(&text), &chars) &&
            chars > 0) {
            line += orvanta::platform::WideToUtf8(std::wstring(text, chars - 1));
        } else {
            status = 2;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return status;
}
