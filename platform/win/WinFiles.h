#pragma once

#include <string>

namespace orvanta::platform {

// IsFile of platform/Files.h for a path that is UTF-16 already.
bool IsFile(const std::wstring& path);

}  // namespace orvanta::platform
