// The currency editor: number parsing, display and edit values, typed decimals, the value within
// its bounds, the filter helper and the unit's start-up.
#include "toolkit/editors/cxCurrencyEdit.h"

#include <cmath>

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxNumericChars.h"

namespace cx {

namespace {
// A zero parsed from a mantissa with a non-zero digit is a number below the smallest double.
bool IsUnderflow(const std::string& text, double d)
{
    if (d != 0)
        return false;
    // Only digits before the exponent count: "1e-400" has a 1 there and is an underflow, while
    // "0e5" and "0.00" are true zeros.
    for (char c : text) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}
} // namespace

// Parses text after taking out thousand separators. A number that is not finite, underflows to
// zero or lies outside 5e-324 to 1.7e308 in size is refused with value set to 0. Empty text also
// gives 0 but returns true, so callers that treat "no amount" differently must test for it
// themselves.
bool StrToFloatEx(std::string text, double& value)
{
    RemoveThousandSeparator(text);
    double d = 0;
    if (rtl::TryStrToFloat(text, d) && std::isfinite(d) && !IsUnderflow(text, d) &&
        (d == 0 || (std::fabs(d) >= 5e-324 && std::fabs(d) <= 1.7e308))) {
        value = d;
        return true;
    }
    value = 0;
    return text.empty();
}

// ---- assigned values ------------------------------------------------------------------------------

void TcxCurrencyEditPropertiesValues::Assign(TPersistent* source)
{
    // A source of another type still goes through the base Assign; the decimal places flag is
    // copied only from a matching type.
    auto* s = dynamic_cast<TcxCurrencyEditPropertiesValues*>(source);
    BeginUpdate();
    TcxTextEditPropertiesValues::Assign(source);
    if (s)
        SetDecimalPlaces(s->decimalPlaces_);
    EndUpdate();
}

void TcxCurrencyEditPropertiesValues::RestoreDefaults()
{
    BeginUpdate();
    TcxTextEditPropertiesValues::RestoreDefaults();
    SetDecimalPlaces(false);
    EndUpdate();
}

void TcxCurrencyEditPropertiesValues::SetDecimalPlaces(bool value) { SetAssigned(decimalPlaces_, value); }

// ---- properties -------------------------------------------------------------------------------------

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner)
{
    SetValidateOnEnter(true);
}

void TcxCustomCurrencyEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomCurrencyEditProperties*>(source);
    if (!s)
        return TcxCustomTextEditProperties::Assign(source);
    BeginUpdate();
    TcxCustomTextEditProperties::Assign(source);
    // The flag is cleared first so that a source relying on the default leaves this object on the
    // default too. If this one had 3 places assigned and the source none, DecimalPlaces() then
    // returns the locale's number and not the old 3.
    AssignedValues()->SetDecimalPlaces(false);
    if (s->AssignedValues()->DecimalPlaces())
        SetDecimalPlaces(s->DecimalPlaces());
    SetNullable(s->nullable_);
    SetNullString(s->nullString_);
    SetUseThousandSeparator(s->useThousandSeparator_);
    EndUpdate();
}

// Until a number is assigned, the locale's currency decimals are read on each call, so a change of
// format settings shows up at once.
int TcxCustomCurrencyEditProperties::DecimalPlaces()
{
    return AssignedValues()->DecimalPlaces() ? decimalPlaces_ : int(rtl::FormatSettings().CurrencyDecimals);
}

void TcxCustomCurrencyEditProperties::SetDecimalPlaces(int value)
{
    // The early exit needs the assigned flag as well as an equal value: setting 2 while the
    // default happens to be 2 must still mark it as assigned, or it would later follow the locale.
    if (AssignedValues()->DecimalPlaces() && value == decimalPlaces_)
        return;
    decimalPlaces_ = value;
    BeginUpdate();
    AssignedValues()->SetDecimalPlaces(true);
    Changed();
    EndUpdate();
}

void TcxCustomCurrencyEditProperties::SetNullable(bool value)
{
    if (value == nullable_)
        return;
    nullable_ = value;
    Changed();
}

void TcxCustomCurrencyEditProperties::SetNullString(const std::string& value)
{
    if (value == nullString_)
        return;
    nullString_ = value;
    Changed();
}

void TcxCustomCurrencyEditProperties::SetUseThousandSeparator(bool value)
{
    if (value == useThousandSeparator_)
        return;
    useThousandSeparator_ = value;
    Changed();
}

// An edit format exists if there is a format string or if an event supplies the text; either one
// makes IsDisplayValueValid accept the text without parsing it.
bool TcxCustomCurrencyEditProperties::HasEditFormat()
{
    bool isCurrency = false, textEvent = false;
    return !InternalGetEditFormat(isCurrency, textEvent, nullptr).empty() || textEvent;
}

void TcxCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue,
                                                          bool editFocused)
{
    // Null and the empty string are both "no amount". With the focus that is empty text, ready for
    // typing; without it, NullString if nullable, and otherwise a formatted zero, matching the 0.0
    // that PrepareEditValue returns for such an editor.
    if (editValue.IsNull() || (VarIsStr(editValue) && VarToStr(editValue).empty())) {
        if (editFocused)
            displayValue = Variant(std::string());
        else if (nullable_)
            displayValue = Variant(nullString_);
        else
            TcxCustomTextEditProperties::PrepareDisplayValue(Variant(0), displayValue, false);
        return;
    }
    // A value that cannot be converted must not stop painting: it is shown as it stands, or as
    // empty text while the editor has the focus.
    try {
        TcxCustomTextEditProperties::PrepareDisplayValue(editValue, displayValue, editFocused);
    } catch (const EConvertError&) {
        displayValue = editFocused ? Variant(std::string()) : editValue;
    } catch (const EVariantError&) {
        displayValue = editFocused ? Variant(std::string()) : editValue;
    }
}

bool TcxCustomCurrencyEditProperties::IsDisplayValueValid(Variant& displayValue, bool editFocused)
{
    // Unfocused text is already formatted, perhaps with a currency sign, and an edit format may
    // add characters as well, so neither is parsed. In the remaining case the trimmed text is
    // written back for the caller; empty text passes.
    if (!editFocused || HasEditFormat())
        return true;
    const std::string text = Trim(VarToStr(displayValue));
    double d = 0;
    if (!StrToFloatEx(text, d))
        return false;
    displayValue = Variant(text);
    return true;
}

void TcxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                           IcxEditValidationTarget* edit)
{
    double d = 0;
    // error is only ever raised here, never cleared, so a failure the caller passes in survives.
    // The base then runs in both cases, with the flag already set for bad numbers.
    if (!StrToFloatEx(VarToStr(displayValue), d))
        error = true;
    TcxCustomTextEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

TcxDataEditValueSource TcxCustomCurrencyEditProperties::GetEditValueSource(bool editFocused)
{
    // While editing, the value is always the source, since the text must be the number itself.
    // Text from the provider's event is used only for display without the focus.
    if (editFocused)
        return evsValue;
    IcxEditDefaultValuesProvider* p = GetIDefaultValuesProvider();
    return p && p->IsOnGetTextAssigned() ? evsText : evsValue;
}

std::string TcxCustomCurrencyEditProperties::GetDefaultDisplayFormat()
{
    TcxFormatController* fc = cxFormatController();
    return fc ? fc->CurrencyFormat() : TcxFormatController::GetCurrencyFormat();
}

bool TcxCustomCurrencyEditProperties::HasDigitGrouping(bool isDisplayValueSynchronizing)
{
    return useThousandSeparator_ && !isDisplayValueSynchronizing;
}

TcxCustomEditPropertiesValuesClass TcxCustomCurrencyEditProperties::GetAssignedValuesClass() const
{
    return TcxCustomEditPropertiesValuesClass::Of<TcxCurrencyEditPropertiesValues>();
}

const TClassMeta* TcxCustomCurrencyEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxCurrencyEdit>().Meta();
}

// ---- control -----------------------------------------------------------------------------------------

namespace {
// Both controls share the inner edit class and differ in the properties class: TcxCurrencyEdit
// asks for the published one, the custom control for its base.
TcxEditClasses CurrencyEditClasses(bool published)
{
    TcxEditClasses c;
    c.Properties = published ? TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>()
                             : TcxCustomEditPropertiesClass::Of<TcxCustomCurrencyEditProperties>();
    c.InnerEdit = TcxInnerEditClass::Of<TcxCustomInnerTextEdit>();
    return c;
}
} // namespace

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* owner, bool isInplace)
    : TcxCustomTextEdit(owner, isInplace, CurrencyEditClasses(false))
{
}

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomTextEdit(owner, isInplace, classes)
{
}

TcxCurrencyEdit::TcxCurrencyEdit(TComponent* owner, bool isInplace)
    : TcxCustomCurrencyEdit(owner, isInplace, CurrencyEditClasses(true))
{
}

void TcxCustomCurrencyEdit::Initialize()
{
    TcxCustomTextEdit::Initialize();
    // With csSetCaption a VCL control takes its component name as its text, which would not be a
    // number here.
    ControlStyle.Exclude(csSetCaption);
}

void TcxCustomCurrencyEdit::PrepareEditValue(const Variant& displayValue, Variant& editValue, bool)
{
    const std::string text = VarToStr(displayValue);
    double d = 0;
    // NullString is compared before parsing, because it may itself read as a number: with
    // NullString "0" and Nullable on, the text "0" gives Null. Empty or unreadable text gives Null
    // too, or 0.0 when the editor is not nullable.
    if (!text.empty() && text != ActiveProperties()->NullString() && StrToFloatEx(text, d))
        editValue = Variant(d);
    else
        editValue = ActiveProperties()->Nullable() ? Variant::MakeNull() : Variant(0.0);
}

Variant TcxCustomCurrencyEdit::InternalGetEditingValue()
{
    Variant v;
    PrepareEditValue(Variant(Text()), v, true);
    return v;
}

double TcxCustomCurrencyEdit::Value()
{
    // Text typed but not yet validated has not reached the edit value, so it is parsed from the
    // editor directly. Null from that parse is not numeric and counts as 0.
    if (IsEditFocused() && Modified() && !EditValidated()) {
        const Variant v = InternalGetEditingValue();
        return VarIsNumeric(v) ? v.ToDouble() : 0.0;
    }
    const Variant v = GetEditValue();
    if (v.IsNull() || v.IsEmpty())
        return 0;
    if (VarIsStr(v)) {
        // Read as a double: a valid number is never taken for 0 because it is tiny or large.
        double d = 0;
        return StrToFloatEx(VarToStr(v), d) ? d : 0.0;
    }
    return v.ToDouble();
}

void TcxCustomCurrencyEdit::SetValue(double value)
{
    TcxCustomCurrencyEditProperties* p = ActiveProperties();
    // The value is brought within the bounds before it is stored: with bounds 0 and 100, 150
    // becomes 100 and -5 becomes 0. A bound that is not defined is ignored.
    if (p->IsValueBoundDefined(evbMin) && value < p->GetMinValue())
        value = p->GetMinValue();
    else if (p->IsValueBoundDefined(evbMax) && value > p->GetMaxValue())
        value = p->GetMaxValue();
    SetInternalEditValue(Variant(value));
}

void TcxCustomCurrencyEdit::CheckEditValue()
{
    TcxCustomCurrencyEditProperties* p = ActiveProperties();
    if (!DataBinding()->CanCheckEditorValue() || PropertiesChangeLocked() || !p->IsValueBoundsDefined())
        return;
    // The scope object lives until the method returns, so either SetValue call runs inside it. A
    // value already within the bounds is not written back.
    TcxUserChangeScope userChange(this, Modified());
    const double v = Value();
    if (p->IsValueBoundDefined(evbMin) && v < p->GetMinValue())
        SetValue(p->GetMinValue());
    else if (p->IsValueBoundDefined(evbMax) && v > p->GetMaxValue())
        SetValue(p->GetMaxValue());
}

void TcxCustomCurrencyEdit::PropertiesChanged(TObject* sender)
{
    // With the focus the text is left alone, so a property change does not reformat what the user
    // is typing. Otherwise the display is refreshed before the base reacts.
    if (Properties() && !IsEditFocused())
        DataBinding()->UpdateDisplayValue();
    TcxCustomTextEdit::PropertiesChanged(sender);
}

void TcxCustomCurrencyEdit::PasteFromClipboard()
{
    if (CanModify())
        TcxCustomTextEdit::PasteFromClipboard();
}

std::u16string TcxCustomCurrencyEdit::PrepareEnteredText(const std::u16string& text)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    // Going through unsigned char keeps separators above 0x7F intact: where char is signed, 0xA0
    // (a no-break space) would otherwise widen to 0xFFA0 and match nothing.
    return NumericEnteredText(TcxCustomTextEdit::PrepareEnteredText(text), char16_t(static_cast<unsigned char>(fs.ThousandSeparator)),
                              char16_t(static_cast<unsigned char>(fs.DecimalSeparator)));
}

std::optional<std::u16string> TcxCustomCurrencyEdit::ReadWholeText(const std::u16string& given)
{
    // The focused editor's judgement, whether or not it has the focus: without it the shown text
    // is the formatted amount, which any text passes and which reads as no amount (Null).
    const std::u16string text = PrepareEnteredText(given);
    double d = 0;
    // Text that is not a number is refused with nullopt. On success the prepared text is returned,
    // not the parsed number, and an empty input is accepted.
    if (!given.empty() && !StrToFloatEx(Utf16ToUtf8(text), d))
        return std::nullopt;
    return text;
}

void TcxCustomCurrencyEdit::KeyPress(char16_t& key)
{
    key = NumericTypedChar(key);
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    const bool separator = ActiveProperties()->UseThousandSeparator() && key == char16_t(fs.ThousandSeparator);
    // Either '.' or ',' serves as the decimal key, except the one in use as thousand separator.
    // With ',' for decimals and '.' for thousands, '.' stays as typed while grouping is on and
    // turns into ',' when it is off. The base handler receives the changed key.
    if (!separator && (key == u'.' || key == u','))
        key = char16_t(fs.DecimalSeparator);
    TcxCustomTextEdit::KeyPress(key);
}

bool TcxCustomCurrencyEdit::IsTypedTextValid(const std::string& text)
{
    const char dec = rtl::FormatSettings().DecimalSeparator;
    // Counts the digits between the decimal separator and the exponent, or the end of the text if
    // there is none. With 2 places, "1.25E3" passes and "1.255" is refused, so surplus digits are
    // stopped while typing and not rounded later.
    if (const auto point = text.find(dec); point != std::string::npos) {
        const std::string upper = UpperCase(text);
        auto end = upper.find('E', point + 1);
        if (end == std::string::npos)
            end = text.size();
        if (int(end - point - 1) > ActiveProperties()->DecimalPlaces())
            return false;
    }
    double d = 0;
    // Text that does not parse yet gets a second chance as a number still waiting for its exponent
    // digits; otherwise an exponent could not be typed one key at a time.
    return StrToFloatEx(text, d) || IsUnfinishedNumber(Utf8ToUtf16(text));
}

bool TcxCustomCurrencyEdit::IsUnfinishedNumber(const std::u16string& text)
{
    // StrToFloatEx is handed over as the test for a readable number, so the same range limits
    // apply here as everywhere else in the editor.
    return AwaitsExponentDigits(text, [](const std::u16string& t) {
        double d = 0;
        return StrToFloatEx(Utf16ToUtf8(t), d);
    });
}

bool TcxCustomCurrencyEdit::IsValidChar(char16_t key)
{
    TcxCustomCurrencyEditProperties* p = ActiveProperties();
    const bool separator = p->UseThousandSeparator() && key == char16_t(rtl::FormatSettings().ThousandSeparator);
    if (!IsNumericChar(key, ntExponent) && !separator)
        return false;
    if (p->HasEditFormat())
        return !IsTypedTextValid(Text());
    std::size_t start = 0;
    std::u16string rest = TextWithoutSelection(&start);
    // A minus sign alone does not parse as a number, so it is let through explicitly when nothing
    // else would remain in the text.
    if (key == u'-' && rest.empty())
        return true;
    // The key is judged by the text it would produce, with the selection replaced: in "12.5" with
    // the 5 selected, typing 7 tests "12.7". The insertion is done in UTF-16, the units start is
    // counted in, and converted afterwards.
    rest.insert(start, 1, key);
    return IsTypedTextValid(Utf16ToUtf8(rest));
}

// ---- filter helper and start-up -------------------------------------------------------------------

TcxCustomEditClass TcxFilterCurrencyEditHelper::GetFilterEditClass() const
{
    return TcxCustomEditClass::Of<TcxCurrencyEdit>();
}

TcxCustomEditPropertiesClass TcxFilterCurrencyEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>();
}

TcxFilterControlOperators TcxFilterCurrencyEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                   TcxValueTypeClass,
                                                                                   bool extendedSet) const
{
    return GetNumericFilterOperators(extendedSet);
}

void TcxFilterCurrencyEditHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                       TcxCustomEditProperties* editProperties,
                                                       bool hasButtons) const
{
    TcxFilterTextEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    // This runs after the base call so that these settings override whatever the base has set.
    // Nullable with an empty NullString lets a filter value be left blank: it shows as empty text
    // and reads as Null, not as zero.
    if (auto* p = dynamic_cast<TcxCustomCurrencyEditProperties*>(properties)) {
        p->SetMinValue(0);
        p->SetMaxValue(0);
        p->SetNullable(true);
        p->SetNullString({});
    }
}

namespace cxCurrencyEditUnit {
namespace {
// One object ties the properties, filter helper and control together, and both functions below act
// on it, so Finalize undoes the registration of the same object that Initialize set up.
TcxEditKindUnit<TcxCurrencyEditProperties, TcxFilterCurrencyEditHelper, TcxCurrencyEdit> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryCurrencyItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxCurrencyEditUnit

} // namespace cx
