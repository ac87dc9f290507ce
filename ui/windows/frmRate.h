#pragma once

#include <cstdint>

#include "core/CalcState.h"
#include "ui/kit/CalcWindow.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace orvanta::ui {

class Messages;

// The rate window: the rate i at which two known values of a series agree,
// and the third value at that rate. Its option buttons are its own selectors
// of the state (RCat, RPay, RKnown); the main window's stay untouched.
class frmRate : public CalcWindow {
    Q_OBJECT
public:
    // What the buttons ask of the rest of the program.
    class Requests {
    public:
        // 計　算, once the inputs are stored in the state.
        virtual void RunRateCalculation() = 0;
        virtual void ShowRateHelp() = 0;

    protected:
        ~Requests() = default;
    };

    frmRate(core::CalcState& state, Messages& messages, Requests& requests);

    // Opening: the option buttons as the state's selectors say, then every
    // field from the state.
    void Prepare();

private:
    struct Ui : Buttons {
        QGroupBox *fraCatR, *fraPayR, *fraKnown;
        QRadioButton *optEquR, *optDefR, *optRatR, *optEndR, *optBegR, *optPM, *optPS, *optMS;
        QLabel *lblP, *lblM, *lblS, *lbli, *lbln, *lblh;
        QLineEdit *txtP, *txtM, *txtS, *txti, *txtn, *txth;
    };
    static const ControlRow<Ui> kRows[];
    static const FieldRow<Ui> kFields[];
    // The window's own selectors, and each option button with the one it writes and its code.
    enum class Selector { Cat, Pay, Known };
    static const OptionRow<Ui, Selector> kOptions[];
    static std::int16_t Read(const core::CalcState& state, Selector selector);
    static void Write(core::CalcState& state, Selector selector, std::int16_t code);

    void Solve() override { m_requests.RunRateCalculation(); }
    QString CaseLine() const override;
    void Help() override { m_requests.ShowRateHelp(); }

    Requests& m_requests;
    const Ui m_ui;
};

}  // namespace orvanta::ui
