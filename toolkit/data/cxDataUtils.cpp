/*
 * Builds the currency format and the week start from the locale's settings, and holds the binding
 * setters that react to change. Both setters compare first, so DataSetChange and
 * VisualControlChanged run only on a real change and already see the new value.
 */
#include "toolkit/data/cxDataUtils.h"

#include <cmath>

#include "platform/rtl/Locale.h"
#include "toolkit/data/cxTextSearch.h"

namespace cx {

std::string DefaultCurrencyDisplayFormat()
{
    const TFormatSettings& fs = FormatSettings();
    std::string number = ",0." + std::string(fs.CurrencyDecimals, '0');
    std::string symbol;
    for (char c : fs.CurrencyString) {
        // Separators in the symbol are quoted so that the format takes them as text: with two
        // decimals and CurrencyFormat 3, the symbol kr. gives ,0.00 kr'.'
        if (c == ',' || c == '.')
            symbol += std::string("'") + c + "'";
        else
            symbol += c;
    }
    if (symbol.empty())
        return number;
    switch (fs.CurrencyFormat) {
    case 0: return symbol + number;
    case 1: return number + symbol;
    case 2: return symbol + " " + number;
    case 3: return number + " " + symbol;
    default: return number;
    }
}

TDateTime GetStartDateOfWeek(TDateTime date)
{
    int s = GetStartOfWeek();
    int d = DayOfWeek(date) - 1;
    // With s 1 and d 0 the week began six days back: -7 + (1 - 0).
    return s > d ? DateOf(date) - 7 + (s - d) : DateOf(date) - (d - s);
}

bool DataCompareText(const std::string& s1, const std::string& s2, bool partial)
{
    return TcxTextMatcher(s2, partial).Matches(s1);
}

// ---------------------------------------------------------------------------------------------
TcxCustomDataBinding::TcxCustomDataBinding(TComponent* owner, TComponent* dataComponent)
    : dataComponent_(dataComponent), owner_(owner)
{
}

void TcxCustomDataBinding::SetReadOnly(bool value)
{
    if (readOnly_ != value) {
        readOnly_ = value;
        DataSetChange();
    }
}

void TcxCustomDataBinding::SetVisualControl(TComponent* value)
{
    if (visualControl_ != value) {
        visualControl_ = value;
        VisualControlChanged();
    }
}

} // namespace cx
