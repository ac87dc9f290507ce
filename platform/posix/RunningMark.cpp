#include "platform/RunningMark.h"

namespace orvanta::platform {

// No installer here asks whether the program runs.
RunningMark::RunningMark(const std::string& name) { static_cast<void>(name); }

RunningMark::~RunningMark() = default;

}  // namespace orvanta::platform
