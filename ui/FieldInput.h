#pragma once

#include <span>
#include <string>

class QLineEdit;

namespace orvanta::ui {

class Messages;

// The user's decimal separator, for every number text.
std::string DecimalSeparator();

// One field that 計　算 reads: test the text, store its value, then the sign.
struct FieldStep {
    QLineEdit* field;
    float* quantity;
    bool signTest;  // below 0 is refused (after the value is stored)
    const char* message;
};

// Runs the steps in order. The first refusal shows its message and ends the
// run with false; values stored before it stay stored.
bool StoreFields(Messages& messages, std::span<const FieldStep> steps);

// Shows each value in its field, as the program writes numbers.
void ShowValues(std::span<QLineEdit* const> fields, std::span<const float> values);

// Empties the fields, the disabled ones too.
void ClearFields(std::span<QLineEdit* const> fields);

}  // namespace orvanta::ui
