/*
 * Turns typed text, stored values and spin button presses into numbers of one value type, 64-bit
 * integer or double, and applies the configured bounds. Parsing does not apply those bounds:
 * TryTextToValue and PrepareTextValue can give a number outside them, which ValidateValue then
 * clamps or reports. StepValue converts its start value and hands it to StepInt or StepFloat,
 * which deal with a start outside the bounds first, then add the increment and apply the bounds
 * kind. Stepping and validation both take their limits from InternalMinValue and InternalMaxValue,
 * so they agree on rounded integer bounds. The rules methods are const and read the settings
 * afresh on each call, so a changed setting counts from the next call.
 */
#include "toolkit/editors/cxSpinEditValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditControl.h"

namespace cx {

namespace {

constexpr double MaxFloatValue = 1.7e308;
constexpr std::int64_t MinInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t MaxInt = std::numeric_limits<std::int64_t>::max();
using Int128 = __int128;

bool IsForward(TcxSpinEditButton button)
{
    return button == sebForward || button == sebFastForward;
}

// A double in the 64-bit range, rounded half to even; beyond it, the nearer limit.
std::int64_t SaturatedInt(double d)
{
    const double r = std::nearbyint(d);
    if (std::isnan(r))
        return 0;
    // The literal becomes 2^63 as a double, one more than MaxInt, so >= is needed: casting 2^63
    // itself to int64 would be undefined.
    if (r >= 9223372036854775807.0)
        return MaxInt;
    if (r <= -9223372036854775808.0)
        return MinInt;
    return static_cast<std::int64_t>(r);
}

} // namespace

TcxSpinEditValueType cxSpinResolveValueType(bool assigned, TcxSpinEditValueType stored, bool hasProvider,
                                            bool providerIsFloat)
{
    if (assigned)
        return stored;
    if (hasProvider)
        return providerIsFloat ? vtFloat : vtInt;
    return vtFloat;
}

bool TcxSpinEditValueRules::IsMinValueDefined() const
{
    // With just one flag set, that flag decides. With Min = 10 assigned and Max left at 0, the
    // minimum is 10 and there is no maximum. With both or neither set, the numbers decide, so 0
    // and 0 mean unbounded even when both are assigned.
    if (MinValueAssigned != MaxValueAssigned)
        return MinValueAssigned;
    return MaxValue > MinValue;
}

bool TcxSpinEditValueRules::IsMaxValueDefined() const
{
    if (MinValueAssigned != MaxValueAssigned)
        return MaxValueAssigned;
    return MaxValue > MinValue;
}

TcxSpinBoundsCheckingKind TcxSpinEditValueRules::GetBoundsCheckingKind() const
{
    // Circular wins over ExtendValueUpToBound when both are set.
    if (Circular)
        return bckCircular;
    return ExtendValueUpToBound ? bckExtendToBound : bckDoNotExceed;
}

double TcxSpinEditValueRules::GetIncrement(TcxSpinEditButton button) const
{
    switch (button) {
    case sebBackward: return -Increment;
    case sebForward: return Increment;
    case sebFastBackward: return -LargeIncrement;
    case sebFastForward: return LargeIncrement;
    }
    // Reached by a button value outside the four enumerators, which the switch lets fall through.
    throw EdxException("TcxCustomSpinEditProperties.GetIncrement fails");
}

Variant TcxSpinEditValueRules::GetMaxMinValueForCurrentValueType(bool min) const
{
    if (ValueType == vtInt)
        return Variant(min ? MinInt : MaxInt);
    return Variant(min ? -MaxFloatValue : MaxFloatValue);
}

double TcxSpinEditValueRules::DoubleAsValueType(TcxSpinEditValueType type, double d)
{
    // The result stays a double even for vtInt, and unlike SaturatedInt it is not limited to the
    // 64-bit range.
    return type == vtInt ? std::nearbyint(d) : d;
}

bool TcxSpinEditValueRules::IsValueBoundsValid(long double value) const
{
    // NaN fails both comparisons in either branch, so it counts as out of range.
    if (ValueType == vtInt)
        return value >= -9223372036854775808.0L && value <= 9223372036854775807.0L;
    return value >= -MaxFloatValue && value <= MaxFloatValue;
}

// A bound set is held as a double: in the value type it is what a value of that number would be.
Variant TcxSpinEditValueRules::InternalMaxValue() const
{
    if (!IsMaxValueDefined())
        return GetMaxMinValueForCurrentValueType(false);
    // For vtInt the bound is rounded as well as converted: a MaxValue of 2.5 gives an effective
    // maximum of 2.
    return VarToCurrentValueType(Variant(MaxValue));
}

Variant TcxSpinEditValueRules::InternalMinValue() const
{
    if (!IsMinValueDefined())
        return GetMaxMinValueForCurrentValueType(true);
    return VarToCurrentValueType(Variant(MinValue));
}

namespace {

// A sign and digits alone: a number whose only fault can be its size. Such a text beyond the
// value type's range reads as the range's end, so that it is clamped like any number past the
// bounds instead of being refused as no number.
int SignOfDigitRun(const std::string& text)
{
    std::size_t i = 0;
    int sign = 1;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        sign = text[0] == '-' ? -1 : 1;
        i = 1;
    }
    // An empty text or a lone sign has no digits and is not a number.
    if (i == text.size())
        return 0;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return sign;
}

// A whole number written with an exponent (1e3, -25E+2): a sign, digits, the exponent's letter, an
// optional "+" and digits. Its value when it is a whole number of the 64-bit range.
bool TryIntExponentForm(const std::string& text, std::int64_t& value)
{
    const std::size_t letter = text.find_first_of("eE");
    if (letter == std::string::npos)
        return false;
    std::int64_t mantissa = 0;
    if (!TryStrToInt64(text.substr(0, letter), mantissa))
        return false;
    std::size_t i = letter + 1;
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i == text.size())
        return false;
    int exponent = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // The cap keeps a long row of exponent digits from overflowing int. It loses nothing,
        // since a nonzero mantissa times 10^100 is far outside 64 bits anyway.
        exponent = std::min(exponent * 10 + (text[i] - '0'), 100);
    }
    Int128 v = mantissa;
    // For -25E+2 the mantissa -25 is multiplied twice, giving -2500. Checking the range after each
    // multiplication keeps v well within 128 bits, and a zero mantissa ends the loop at once.
    for (int k = 0; k < exponent && v != 0; ++k) {
        v *= 10;
        if (v > Int128(MaxInt) || v < Int128(MinInt))
            return false;
    }
    value = std::int64_t(v);
    return true;
}

} // namespace

bool TcxSpinEditValueRules::TryTextToValue(const std::string& text, Variant& value) const
{
    // A failed parse leaves value Null, so callers cannot count on its former content.
    value = Variant::MakeNull();
    const int digitRun = SignOfDigitRun(text);
    if (ValueType == vtInt) {
        std::int64_t i = 0;
        if (!TryStrToInt64(text, i) && !TryIntExponentForm(text, i)) {
            if (digitRun == 0)
                return false;
            // A run such as 99999999999999999999 becomes MaxInt here, while 1e30 has been refused
            // above because it is not digits alone.
            i = digitRun < 0 ? MinInt : MaxInt;
        }
        value = Variant(i);
        return true;
    }
    double d = 0;
    const bool parsed = TryStrToFloat(text, d);
    // Digits alone that are too large become the float limit, but the same size written with an
    // exponent is refused below.
    if (digitRun != 0 && (!parsed || !IsValueBoundsValid(d))) {
        value = Variant(digitRun < 0 ? -MaxFloatValue : MaxFloatValue);
        return true;
    }
    if (!parsed || !IsValueBoundsValid(d))
        return false;
    value = Variant(d);
    return true;
}

Variant TcxSpinEditValueRules::CheckValueBounds(const Variant& value) const
{
    // Non-numeric values, Null among them, pass through unchanged. A bound that replaces the value
    // is returned as the raw double, so the caller converts it to the value type, as ZeroInBounds
    // does.
    if (!VarIsNumeric(value))
        return value;
    const double v = value.ToDouble();
    if (IsMinValueDefined() && v < MinValue)
        return Variant(MinValue);
    if (IsMaxValueDefined() && v > MaxValue)
        return Variant(MaxValue);
    return value;
}

Variant TcxSpinEditValueRules::VarToCurrentValueType(const Variant& value) const
{
    if (ValueType == vtInt) {
        if (VarIsFloat(value))
            return Variant(SaturatedInt(value.ToDouble()));
        // Values that are not floats skip the double conversion, which would lose digits of
        // integers beyond 2^53.
        return Variant(value.ToInt64());
    }
    return Variant(value.ToDouble());
}

Variant TcxSpinEditValueRules::SetVariantType(const Variant& value) const
{
    // Null stays Null here, which PrepareTextValue relies on for empty text; PrepareValue turns it
    // into 0 instead.
    return VarIsNumeric(value) ? VarToCurrentValueType(value) : value;
}

Variant TcxSpinEditValueRules::PrepareValue(const Variant& value) const
{
    if (value.IsNull() || value.IsEmpty())
        return VarToCurrentValueType(Variant(0));
    return VarToCurrentValueType(value);
}

bool TcxSpinEditValueRules::IsEditValueValid(Variant& editValue) const
{
    bool valid = false;
    Variant parsed;
    // Numbers are checked through their text, just like strings, so under vtInt a fraction such as
    // 2.5 is invalid rather than rounded. Null, empty and date values skip the parse and are
    // accepted below.
    if ((VarIsStr(editValue) || (VarIsNumeric(editValue) && VarType(editValue) != varDate)) &&
        TryTextToValue(Trim(editValue.ToString()), parsed)) {
        editValue = parsed;
        valid = true;
    } else
        valid = !VarIsStr(editValue) &&
                (editValue.IsNull() || editValue.IsEmpty() || VarType(editValue) == varDate);
    if (!valid)
        return false;
    try {
        // On success the caller's variant is rewritten in the value type: Null or empty becomes 0,
        // even when 0 lies outside the bounds.
        editValue = SetVariantType(PrepareValue(editValue));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

namespace {
enum class OutsideStep { Inside, Stepped, Refused };

// A value outside the bounds steps onto the bound it heads for, or wraps in a circular range;
// Inside (also for NaN) leaves the ordinary step to the caller.
template <class T>
OutsideStep StepFromOutside(T v, T min, T max, bool forward, TcxSpinBoundsCheckingKind kind, T& result)
{
    if (!(v < min || v > max))
        return OutsideStep::Inside;
    const bool below = v < min;
    // With bounds 0 to 10, a start of 15 stepped backward lands on 10 whatever the increment.
    // Stepped forward it wraps to 0 if circular and is refused otherwise, also for
    // bckExtendToBound.
    if (forward == below)
        result = below ? min : max;
    else if (kind == bckCircular)
        result = below ? max : min;
    else
        return OutsideStep::Refused;
    return OutsideStep::Stepped;
}
} // namespace

bool TcxSpinEditValueRules::StepInt(std::int64_t v, TcxSpinEditButton button, std::int64_t& result) const
{
    const std::int64_t min = InternalMinValue().ToInt64();
    const std::int64_t max = InternalMaxValue().ToInt64();
    const TcxSpinBoundsCheckingKind kind = GetBoundsCheckingKind();
    const bool forward = IsForward(button);
    if (const OutsideStep o = StepFromOutside(v, min, max, forward, kind, result); o != OutsideStep::Inside)
        return o == OutsideStep::Stepped;
    // 128 bits hold every sum and every range of 64-bit values exactly.
    const Int128 sum = Int128(v) + SaturatedInt(GetIncrement(button));
    if (sum >= min && sum <= max) {
        result = static_cast<std::int64_t>(sum);
        return true;
    }
    if (kind == bckDoNotExceed)
        return false;
    if (kind == bckExtendToBound) {
        // At the bound itself this still succeeds: 10 plus 1 with a maximum of 10 gives 10 again.
        result = sum < min ? min : max;
        return true;
    }
    // Both ends belong to the range, hence the + 1. From 0 to 9 the period is 10, so 8 + 5 = 13
    // wraps to 3. The period is at least 1 because two defined bounds need Max > Min, and rounding
    // cannot reverse their order.
    const Int128 period = Int128(max) - min + 1;
    Int128 offset = (sum - min) % period;
    // The remainder takes the sign of sum - min. For 2 - 10 = -8 in the range 0 to 9 it is -8, and
    // adding the period gives 2.
    if (offset < 0)
        offset += period;
    result = static_cast<std::int64_t>(min + offset);
    return true;
}

bool TcxSpinEditValueRules::StepFloat(long double v, TcxSpinEditButton button, long double& result) const
{
    const long double min = InternalMinValue().ToDouble();
    const long double max = InternalMaxValue().ToDouble();
    const TcxSpinBoundsCheckingKind kind = GetBoundsCheckingKind();
    const bool forward = IsForward(button);
    if (const OutsideStep o = StepFromOutside(v, min, max, forward, kind, result); o != OutsideStep::Inside)
        return o == OutsideStep::Stepped;
    const long double d = GetIncrement(button);
    // A NaN sum would fail every comparison below and come out as the maximum under
    // bckExtendToBound, so the step is refused first.
    if (std::isnan(d))
        return false;
    const long double sum = v + d;
    if (sum >= min && sum <= max) {
        result = sum;
        return true;
    }
    if (kind == bckDoNotExceed)
        return false;
    if (kind == bckExtendToBound) {
        result = sum < min ? min : max;
        return true;
    }
    // One past an end is the other end; a landing between Max and Max + 1 takes the end the
    // step was heading for.
    const long double period = max - min + 1;
    long double offset = std::fmod(sum - min, period);
    if (offset < 0)
        offset += period;
    result = min + offset;
    // With bounds 0 to 10 the period is 11. Stepping 9.5 forward by 1 gives 10.5, past the
    // maximum, so the result is 0. Stepping 0.5 back by 1 gives -0.5, which wraps to 10.5 and
    // becomes 10.
    if (result > max)
        result = forward ? min : max;
    return true;
}

bool TcxSpinEditValueRules::StepValue(const Variant& value, TcxSpinEditButton button, Variant& result) const
{
    // A value that is not a number starts from zero in bounds and is still stepped: Null with a
    // minimum of 5 goes forward by 1 to 6.
    const Variant v = SetVariantType(VarIsNumeric(value) ? value : ZeroInBounds());
    if (ValueType == vtInt) {
        std::int64_t r = 0;
        if (!StepInt(v.ToInt64(), button, r))
            return false;
        result = Variant(r);
        return true;
    }
    long double r = 0;
    if (!StepFloat(v.ToDouble(), button, r))
        return false;
    // Narrowing to double cannot push the result past a bound, as the bounds are doubles
    // themselves.
    result = Variant(static_cast<double>(r));
    return true;
}

bool TcxSpinEditValueRules::ValidateValue(Variant& value, bool exceptionOnInvalidInput, std::string& errorText) const
{
    if (value.IsNull() || value.IsEmpty())
        value = ZeroInBounds();
    value = SetVariantType(value);
    const double v = value.ToDouble();
    const Variant min = InternalMinValue(), max = InternalMaxValue();
    // Integers are compared as integers because neighbours beyond 2^53 can share one double.
    const bool below = ValueType == vtInt ? value.ToInt64() < min.ToInt64() : v < min.ToDouble();
    const bool above = ValueType == vtInt ? value.ToInt64() > max.ToInt64() : v > max.ToDouble();
    if (!exceptionOnInvalidInput) {
        // Clamping is not an error, so this path answers false. In the other mode the
        // out-of-bounds value stays in place beside the error text.
        if (below)
            value = min;
        else if (above)
            value = max;
        return false;
    }
    if (below || above) {
        errorText = cxGetResourceString(&cxSEditValueOutOfBounds);
        return true;
    }
    return false;
}

bool TcxSpinEditValueRules::PrepareTextValue(const std::string& text, const Variant& internalValue, bool raise,
                                             bool exceptionOnInvalidInput, bool defaultRequired,
                                             const TcxSpinTextValueHook& hook, Variant& value,
                                             std::string& errorText) const
{
    errorText.clear();
    if (text.empty()) {
        value = defaultRequired ? ZeroInBounds() : Variant::MakeNull();
        value = SetVariantType(value);
        return true;
    }
    // A failed parse has already set value to Null, so internalValue must not refer to the same
    // variant, or the fallback at the end would be lost.
    if (TryTextToValue(text, value)) {
        value = SetVariantType(value);
        return true;
    }
    // Starts as true, so a hook that does nothing leaves the text invalid.
    bool error = true;
    if (hook) {
        Variant supplied;
        try {
            hook(text, supplied, errorText, error);
        } catch (const Exception& e) {
            if (raise)
                throw;
            errorText = e.Message;
            return false;
        }
        if (!error) {
            value = SetVariantType(supplied);
            return true;
        }
    }
    // A message from the hook takes precedence over the standard one. It is settled before the
    // throw so that the exception carries it.
    if (errorText.empty())
        errorText = cxGetResourceString(&cxSSpinEditInvalidNumericValue);
    if (raise && exceptionOnInvalidInput)
        throw EcxEditError(errorText);
    // Without ExceptionOnInvalidInput the text falls back on the value silently: no error to tell.
    if (!exceptionOnInvalidInput)
        errorText.clear();
    value = SetVariantType(internalValue);
    return false;
}

} // namespace cx
