#pragma once

#include <QString>

#include <functional>

namespace orvanta::ui::test {

// Runs `fault`, which must end the program with a fatal message, where that
// end cannot take the test program with it, and checks that it did end so and
// that its message contains `message`. On POSIX the fault runs in a forked
// child; Windows has no fork, so there it runs in a second start of this test
// program for the current test function and data row only.
void ExpectFatal(const std::function<void()>& fault, const QString& message);

}  // namespace orvanta::ui::test
