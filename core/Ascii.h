#pragma once

// Character tests of the core's text readers: plain ASCII only, whatever the
// locale says, since full-width forms are folded before these are asked.
namespace orvanta::core {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace orvanta::core
