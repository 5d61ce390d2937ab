// The text editor's settings: value conversions (display value, display text, formats), echo and
// case, validation and bounds, the lookup items, thousand separators and the unit's start-up.
#include "toolkit/editors/cxTextEdit.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/core/dxCore.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cx {

// ---- unit routines ----------------------------------------------------------------------------

void CheckCharsRegister(std::string& text, TEditCharCase charCase)
{
    if (charCase == ecUpperCase)
        text = AnsiUpperCase(text);
    else if (charCase == ecLowerCase)
        text = AnsiLowerCase(text);
}

void RemoveThousandSeparator(std::string& text)
{
    const char sep = rtl::FormatSettings().ThousandSeparator;
    std::erase(text, sep);
}

void RemoveExponentialPart(std::string& text, std::string& exponent)
{
    // The search runs on an upper-cased copy, so both "e" and "E" are found while the text keeps
    // its own letter. "1.5e10" becomes "1.5" with the exponent "e10"; without an E the exponent is
    // emptied and the text stays whole.
    const std::string upper = UpperCase(text);
    const auto e = upper.find('E');
    if (e == std::string::npos) {
        exponent.clear();
        return;
    }
    exponent = text.substr(e);
    text.erase(e);
}

void InsertThousandSeparator(std::string& text)
{
    // Surrounding spaces are set aside and put back at the end, so padding survives. A text that
    // is empty or all spaces is left alone.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    const auto last = text.find_last_not_of(' ');
    const std::string lead = text.substr(0, first), trail = text.substr(last + 1);
    std::string number = text.substr(first, last - first + 1), exponent;
    // The exponent is cut off first so that its digits are not counted into the groups. Old
    // separators go next, which lets a text that is already grouped be passed in again.
    RemoveExponentialPart(number, exponent);
    RemoveThousandSeparator(number);
    const char sep = rtl::FormatSettings().ThousandSeparator;
    const auto point = number.find(rtl::FormatSettings().DecimalSeparator);
    // Counting starts at the last digit before the decimal separator, or at the end of the text if
    // there is none, and runs to the left.
    int i = int(point == std::string::npos ? number.size() : point) - 1;
    int digits = 0;
    while (i >= 0 && number[std::size_t(i)] >= '0' && number[std::size_t(i)] <= '9') {
        ++digits;
        // A separator goes in after three digits only if another digit stands to the left, so
        // "-123456" becomes "-123,456" and not "-,123,456". In "-1234567.89" the first insertion
        // gives "-1234,567.89" and the second "-1,234,567.89". Inserting at i leaves the
        // characters still to be visited in place.
        if (digits % 3 == 0 && i > 0 && number[std::size_t(i - 1)] >= '0' && number[std::size_t(i - 1)] <= '9')
            number.insert(std::size_t(i), 1, sep);
        --i;
    }
    text = lead + number + exponent + trail;
}

int ListItemNamed(int count, const std::function<std::string(int)>& itemText, std::string_view text)
{
    // An exact match wins over an earlier one that differs in letter case. With the items "abc"
    // and "ABC", the text "ABC" gives 1 and "Abc" gives 0, the first item with the same letters.
    // The result is -1 if nothing matches.
    int sameLetters = -1;
    for (int i = 0; i < count; ++i) {
        const std::string item = itemText(i);
        if (item == text)
            return i;
        if (sameLetters == -1 && AnsiSameText(item, text))
            sameLetters = i;
    }
    return sameLetters;
}

int ListItemNamed(const std::vector<std::string>& items, std::string_view text)
{
    return ListItemNamed(int(items.size()), [&items](int i) { return items[std::size_t(i)]; }, text);
}

int ListItemStartingWith(int count, const std::function<std::string(int)>& itemText, const std::u16string& prefix,
                         int from)
{
    const std::u16string upperPrefix = WideUpperCase(prefix);
    int sameLetters = -1;
    // The search runs from the given index to the end without wrapping round; a negative start
    // counts as 0.
    for (int i = std::max(from, 0); i < count; ++i) {
        const std::u16string item = Utf8ToUtf16(itemText(i));
        // This also guards the view below, which reads prefix.size() units of the item.
        if (item.size() < prefix.size())
            continue;
        const std::u16string_view head(item.data(), prefix.size());
        if (head == prefix)
            return i;
        // The first match in another letter case is merely remembered, because a later item may
        // still match exactly: for the prefix "b", the items "Beta" and "beta" give 1.
        if (sameLetters == -1 && WideUpperCase(head) == upperPrefix)
            sameLetters = i;
    }
    return sameLetters;
}

// ---- assigned values --------------------------------------------------------------------------

void TcxTextEditPropertiesValues::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxTextEditPropertiesValues*>(source);
    if (!s)
        return TcxCustomEditPropertiesValues::Assign(source);
    // These are flags telling which settings were assigned, not the settings themselves. The
    // update bracket holds the changes together as one.
    BeginUpdate();
    TcxCustomEditPropertiesValues::Assign(source);
    SetDisplayFormat(s->displayFormat_);
    SetEditFormat(s->editFormat_);
    SetMaxLength(s->maxLength_);
    EndUpdate();
}

void TcxTextEditPropertiesValues::RestoreDefaults()
{
    BeginUpdate();
    TcxCustomEditPropertiesValues::RestoreDefaults();
    SetDisplayFormat(false);
    SetEditFormat(false);
    SetMaxLength(false);
    EndUpdate();
}

void TcxTextEditPropertiesValues::SetDisplayFormat(bool value) { SetAssigned(displayFormat_, value); }
void TcxTextEditPropertiesValues::SetEditFormat(bool value) { SetAssigned(editFormat_, value); }

void TcxTextEditPropertiesValues::SetMaxLength(bool value)
{
    if (value == maxLength_)
        return;
    maxLength_ = value;
    // Setting or clearing the flag switches MaxLength() between the stored and the default length,
    // so the owning properties are told of it.
    if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(GetOwner()))
        p->MaxLengthChanged();
}

// ---- properties: settings ---------------------------------------------------------------------

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* owner) : TcxCustomEditProperties(owner)
{
    // The listener is taken off again in the destructor, so the controller does not keep a pointer
    // to destroyed properties. Both places allow for there being no controller.
    if (TcxFormatController* fc = cxFormatController())
        fc->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties()
{
    if (TcxFormatController* fc = cxFormatController())
        fc->RemoveListener(this);
}

void TcxCustomTextEditProperties::FormatChanged()
{
    // The flag is up while Changed runs, so code reached from there can tell a change of the
    // formats from a change of a setting.
    formatChanging_ = true;
    Changed();
    formatChanging_ = false;
}

void TcxCustomTextEditProperties::SetCharCase(TEditCharCase value) { SetValue(charCase_, value); }
void TcxCustomTextEditProperties::SetEchoMode(TcxEditEchoMode value) { SetValue(echoMode_, value); }
void TcxCustomTextEditProperties::SetHideCursor(bool value) { SetValue(hideCursor_, value); }
void TcxCustomTextEditProperties::SetHideSelection(bool value) { SetValue(hideSelection_, value); }
void TcxCustomTextEditProperties::SetImeMode(TImeMode value) { SetValue(imeMode_, value); }
void TcxCustomTextEditProperties::SetImeName(const std::string& value) { SetValue(imeName_, value); }
void TcxCustomTextEditProperties::SetIncrementalSearch(bool value) { SetValue(incrementalSearch_, value); }
void TcxCustomTextEditProperties::SetMRUMode(bool value) { SetValue(mruMode_, value); }
void TcxCustomTextEditProperties::SetOEMConvert(bool value) { SetValue(oemConvert_, value); }
void TcxCustomTextEditProperties::SetPasswordChar(char16_t value) { SetValue(passwordChar_, value); }
void TcxCustomTextEditProperties::SetUseDisplayFormatWhenEditing(bool value)
{
    SetValue(useDisplayFormatWhenEditing_, value);
}
void TcxCustomTextEditProperties::SetValidChars(const std::u16string& value) { SetValue(validChars_, value); }

void TcxCustomTextEditProperties::SetFixedListSelection(bool value)
{
    if (value == fixedListSelection_)
        return;
    fixedListSelection_ = value;
    // The setting counts for the fixed-list style, so in other styles it is stored without a
    // notification.
    if (GetEditingStyle() == esFixedList)
        Changed();
}

void TcxCustomTextEditProperties::SetDisplayFormat(const std::string& value)
{
    // Equality alone is not enough to return: an empty format set for the first time must still be
    // marked as assigned, since GetDisplayFormat then returns it in place of the defaults.
    if (AssignedValues()->DisplayFormat() && value == displayFormat_)
        return;
    displayFormat_ = value;
    BeginUpdate();
    AssignedValues()->SetDisplayFormat(true);
    Changed();
    EndUpdate();
}

void TcxCustomTextEditProperties::SetEditFormat(const std::string& value)
{
    if (AssignedValues()->EditFormat() && value == editFormat_)
        return;
    editFormat_ = value;
    BeginUpdate();
    AssignedValues()->SetEditFormat(true);
    Changed();
    EndUpdate();
}

void TcxCustomTextEditProperties::SetLookupItems(const std::vector<std::string>& items)
{
    lookupItems_ = items;
    // The sort ignores letter case, and being stable it keeps items that differ in nothing else in
    // their given order: "b", "A", "a" becomes "A", "a", "b".
    if (lookupItemsSorted_)
        std::stable_sort(lookupItems_.begin(), lookupItems_.end(),
                         [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    LookupDataChanged(this);
}

void TcxCustomTextEditProperties::SetLookupItemsSorted(bool value)
{
    if (value == lookupItemsSorted_)
        return;
    lookupItemsSorted_ = value;
    // Passing the list to its own setter sorts it when the option is turned on. Turning the option
    // off keeps the present order, as the earlier one is not stored.
    SetLookupItems(lookupItems_);
}

int TcxCustomTextEditProperties::MaxLength() const
{
    if (const_cast<TcxCustomTextEditProperties*>(this)->AssignedValues()->MaxLength())
        return maxLength_;
    return const_cast<TcxCustomTextEditProperties*>(this)->GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(int value)
{
    value = std::max(0, value);
    // MaxLengthChanged has to be called once either way. If the flag is already set, setting it
    // again would return early, so the call is made directly. The new length is stored before
    // either call so that whoever is told reads the new value.
    const bool wasAssigned = AssignedValues()->MaxLength();
    if (wasAssigned && value == maxLength_)
        return;
    maxLength_ = value;
    if (wasAssigned)
        MaxLengthChanged();
    else
        AssignedValues()->SetMaxLength(true);   // tells MaxLengthChanged
}

int TcxCustomTextEditProperties::GetDefaultMaxLength()
{
    IcxEditDefaultValuesProvider* p = GetIDefaultValuesProvider();
    return p ? p->DefaultMaxLength() : 0;
}

TcxTextEditViewStyle TcxCustomTextEditProperties::ViewStyle() const
{
    // The button styles are tested before hideCursor_, because SetViewStyle sets hideCursor_ for
    // them as well.
    if (ButtonsViewStyle() == bvsButtonsOnly)
        return vsButtonsOnly;
    if (ButtonsViewStyle() == bvsButtonsAutoWidth)
        return vsButtonsAutoWidth;
    return hideCursor_ ? vsHideCursor : vsNormal;
}

void TcxCustomTextEditProperties::SetViewStyle(TcxTextEditViewStyle value)
{
    if (value == ViewStyle())
        return;
    // The table is indexed by the view style, so its entries must stay in the order of that
    // enumeration. Both vsNormal and vsHideCursor use bvsNormal and differ in the hidden cursor
    // alone.
    static const TcxEditButtonsViewStyle buttons[] = {bvsNormal, bvsNormal, bvsButtonsOnly, bvsButtonsAutoWidth};
    BeginUpdate();
    SetButtonsViewStyle(buttons[value]);
    SetHideCursor(value != vsNormal);
    EndUpdate();
}

void TcxCustomTextEditProperties::SetMinMaxValues(double minValue, double maxValue)
{
    TcxCustomEditPropertiesValues* v = AssignedValues();
    // Equal values are a reason to return only if both bounds are already marked as assigned;
    // otherwise setting them can still change which bounds count.
    if (v->MinValue() && v->MaxValue() && GetMinValue() == minValue && GetMaxValue() == maxValue)
        return;
    BeginUpdate();
    SetMaxValue(maxValue);
    SetMinValue(minValue);
    Changed();
    EndUpdate();
}

void TcxCustomTextEditProperties::AlignmentChangedHandler(TObject* sender)
{
    BeginUpdate();
    TcxCustomEditProperties::AlignmentChangedHandler(sender);
    EndUpdate();
}

void TcxCustomTextEditProperties::BaseSetAlignment(TcxEditAlignment* value)
{
    BeginUpdate();
    TcxCustomEditProperties::BaseSetAlignment(value);
    EndUpdate();
}

void TcxCustomTextEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomTextEditProperties*>(source);
    if (!s)
        return TcxCustomEditProperties::Assign(source);
    BeginUpdate();
    TcxCustomEditProperties::Assign(source);
    SetCharCase(s->charCase_);
    SetEchoMode(s->echoMode_);
    SetFixedListSelection(s->fixedListSelection_);
    SetHideCursor(s->hideCursor_);
    SetHideSelection(s->hideSelection_);
    immediateUpdateText_ = s->immediateUpdateText_;
    SetIncrementalSearch(s->incrementalSearch_);
    SetMRUMode(s->mruMode_);
    SetValidChars(s->validChars_);
    // Sorting is off while the items are copied, so they arrive in the source's order; the
    // source's own option is applied afterwards.
    lookupItemsSorted_ = false;
    SetLookupItems(s->lookupItems_);
    SetLookupItemsSorted(s->lookupItemsSorted_);
    // The flags are cleared first and the values set only where the source has them assigned.
    // Otherwise a format or length assigned here would outlive the copying from a source that uses
    // its defaults.
    AssignedValues()->SetDisplayFormat(false);
    AssignedValues()->SetEditFormat(false);
    AssignedValues()->SetMaxLength(false);
    if (s->AssignedValues()->DisplayFormat())
        SetDisplayFormat(s->displayFormat_);
    if (s->AssignedValues()->EditFormat())
        SetEditFormat(s->editFormat_);
    if (s->AssignedValues()->MaxLength())
        SetMaxLength(s->maxLength_);
    SetOEMConvert(s->oemConvert_);
    SetImeMode(s->imeMode_);
    SetImeName(s->imeName_);
    SetPasswordChar(s->passwordChar_);
    SetUseDisplayFormatWhenEditing(s->useDisplayFormatWhenEditing_);
    OnNewLookupDisplayText = s->OnNewLookupDisplayText;
    EndUpdate();
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* filer)
{
    TcxCustomEditProperties::DefineProperties(filer);
    // With a reader but no writer, the name is accepted when properties are loaded and is not
    // written when they are saved.
    filer->DefineProperty(
        "IsDisplayFormatAssigned", [this](TReader* r) { AssignedValues()->SetDisplayFormat(r->ReadBoolean()); },
        nullptr, false);
}

// ---- conversions ------------------------------------------------------------------------------

namespace {
// An optional sign and decimal digits only.
bool IsIntegerText(const std::string& text)
{
    // The index starts behind a leading sign, so a sign on its own has no digits left and is
    // refused, as is an empty text.
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The digits a double holds, in plain decimal notation (the shortest text that reads back as the
// same number).
std::string PlainDigits(double d)
{
    // The largest double has 309 digits before the decimal point, so plain notation fits the
    // buffer. Should the conversion fail, the text is empty.
    char buf[400];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    std::replace(text.begin(), text.end(), '.', rtl::FormatSettings().DecimalSeparator);
    return text;
}
} // namespace

std::string TcxCustomTextEditProperties::FormatNumeric(const Variant& value, bool editFocused)
{
    // Without focus the display format decides, and with none the value is shown as its plain
    // text. The edit format, currency and digit grouping below are for the focused editor.
    if (!editFocused) {
        const std::string format = GetDisplayFormat();
        return format.empty() ? VarToStr(value) : cxFormatFloat(format, value.ToDouble());
    }
    bool isCurrency = false, textEvent = false;
    const std::string format = InternalGetEditFormat(isCurrency, textEvent, nullptr);
    IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider();
    const int precision = provider ? provider->DefaultPrecision() : 15;
    std::string text = VarToStr(value);
    double d = 0;
    if (isCurrency) {
        if (rtl::TryStrToFloat(text, d)) {
            // Two currency decimals give the format "0.00", so 1234.5 reads "1234.50". With no
            // decimals the format is "0", which avoids a trailing point. A text that is not a
            // number is returned as it is.
            const std::string f = "0." + std::string(rtl::FormatSettings().CurrencyDecimals, '0');
            text = cxFormatFloat(rtl::FormatSettings().CurrencyDecimals ? f : "0", d);
        }
        return text;
    }
    if (!format.empty())
        return cxFormatFloat(format, value.ToDouble());
    // General notation tidies a float's last digits; an integer keeps all of its digits, so that
    // a long one (9223372036854775807) stays readable and parses back. So does a number too large
    // for the tidy form: 1234567890123456 shows its digits, not 1.23456789012346E+15, which an
    // edit would read as a number with fourteen decimals.
    if (!IsIntegerText(text) && precision >= 15) {
        // A float is read as it is held: its text may have lost digits already.
        bool number = true;
        if (VarIsFloat(value))
            d = value.ToDouble();
        else
            number = rtl::TryStrToFloat(text, d);
        // Below 1e15 the general form drops the noise of binary fractions: 0.30000000000000004
        // reads 0.3. Infinity and NaN take that form too, as they have no digits to write out.
        if (number)
            text = std::isfinite(d) && std::fabs(d) >= 1e15 ? PlainDigits(d) : rtl::FloatToStr(d);
    }
    // A value shown through a format or as currency has returned before this, so grouping is
    // applied to unformatted numbers alone.
    if (HasDigitGrouping(false))
        InsertThousandSeparator(text);
    return text;
}

void TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue,
                                                      bool editFocused)
{
    if (IsEditValueNumeric()) {
        // A soft null is tested before the type, so it shows as an empty text instead of raising
        // the conversion error below.
        if (VarIsSoftNull(editValue)) {
            displayValue = Variant(std::string());
            return;
        }
        if (!VarIsNumeric(editValue) && !VarIsStr(editValue))
            throw EConvertError(cxGetResourceString(&cxSEditNumericValueConvertError));
        displayValue = Variant(FormatNumeric(editValue, editFocused));
        return;
    }
    // A one-dimensional array can be turned into a string; an array of any other dimension count
    // is shown as empty.
    if (editValue.IsArray() && editValue.DimCount() != 1) {
        displayValue = Variant(std::string());
        return;
    }
    displayValue = Variant(dxVariantToString(editValue));
}

void TcxCustomTextEditProperties::GetDefaultDisplayValue(const Variant& editValue, bool editFocused,
                                                         Variant& displayValue)
{
    // The check works on a copy because it may rewrite a string, changing its letter case or
    // replacing it by the matching lookup item. The fallbacks below use the untouched value.
    Variant copy = editValue;
    if (IsEditValueValid(copy, editFocused))
        PrepareDisplayValue(copy, displayValue, editFocused);
    else if (VarType(editValue) == varDate)
        displayValue = Variant(rtl::DateTimeToStr(editValue.ToDate()));
    else
        displayValue = Variant(VarToStr(editValue));
}

std::u16string TcxCustomTextEditProperties::GetDisplayText(const Variant& editValue, bool, bool isInplace)
{
    std::string text;
    // A value that cannot be converted is painted as an empty text; the paint goes on.
    try {
        if (IsValueEditorWithValueFormatting()) {
            text = VarToStr(editValue);
        } else {
            Variant dv;
            GetDefaultDisplayValue(editValue, !isInplace && !IsEditValueConversionDependOnFocused(), dv);
            text = VarToStr(dv);
        }
    } catch (const Exception&) {
        text.clear();
    }
    DisplayValueToDisplayText(text);
    return Utf8ToUtf16(text);
}

void TcxCustomTextEditProperties::DisplayValueToDisplayText(std::string& text)
{
    if (echoMode_ == eemPassword) {
        // The mask is as long as the text in UTF-16 units, not in UTF-8 bytes, so "é" gives one
        // mark and not two. Letter case does not matter here, hence the early return. With no
        // password character set, the mark is an asterisk.
        const std::size_t n = Utf8ToUtf16(text).size();
        text = Utf16ToUtf8(std::u16string(n, passwordChar_ ? passwordChar_ : u'*'));
        return;
    }
    if (charCase_ != ecNormal)
        CheckCharsRegister(text, charCase_);
}

std::string TcxCustomTextEditProperties::GetDisplayFormat()
{
    // An assigned format wins even when it is empty. After it come the provider's default, if not
    // empty, and then the default of the properties' own kind.
    if (AssignedValues()->DisplayFormat())
        return displayFormat_;
    IcxEditDefaultValuesProvider* p = GetIDefaultValuesProvider();
    if (p && !p->DefaultDisplayFormat().empty())
        return p->DefaultDisplayFormat();
    return GetDefaultDisplayFormat();
}

std::string TcxCustomTextEditProperties::GetEditFormat()
{
    bool c = false, t = false;
    return InternalGetEditFormat(c, t, nullptr);
}

std::string TcxCustomTextEditProperties::InternalGetEditFormat(bool& isCurrency, bool& isOnGetTextAssigned,
                                                               TcxCustomEdit* edit)
{
    isCurrency = false;
    isOnGetTextAssigned = false;
    if (AssignedValues()->EditFormat())
        return editFormat_;
    IcxEditDefaultValuesProvider* p = GetIDefaultValuesProvider();
    // When the provider has a text event, the search for a format stops with an empty result and
    // the flag set. An in-place edit goes on to the formats below; a call without an edit is
    // treated like a standalone one.
    if ((!edit || !edit->IsInplace()) && p && p->IsOnGetTextAssigned()) {
        isOnGetTextAssigned = true;
        return {};
    }
    if (p && !p->DefaultEditFormat().empty())
        return p->DefaultEditFormat();
    // The display formats are looked through even if they will not be used for editing, because
    // finding one rules out currency. isCurrency can become true only when there is none, the
    // options allow it and the provider reports a currency.
    std::string candidate;
    if (AssignedValues()->DisplayFormat())
        candidate = displayFormat_;
    else if (p && !p->DefaultDisplayFormat().empty())
        candidate = p->DefaultDisplayFormat();
    else if (!GetDefaultDisplayFormat().empty())
        candidate = GetDefaultDisplayFormat();
    else if (p)
        isCurrency = !GetDisplayFormatOptions().Contains(dfoNoCurrencyValue) && p->IsCurrency();
    return useDisplayFormatWhenEditing_ ? candidate : std::string();
}

// ---- validation -------------------------------------------------------------------------------

bool TcxCustomTextEditProperties::IsEditValueValid(Variant& editValue, bool editFocused)
{
    // Numbers, dates and nulls pass as they are. A string is checked as a display value and may
    // come back rewritten in editValue.
    if (editValue.IsNull() || !VarIsStr(editValue))
        return true;
    return IsDisplayValueValid(editValue, editFocused);
}

bool TcxCustomTextEditProperties::IsDisplayValueValid(Variant& displayValue, bool)
{
    std::string s = VarToStr(displayValue);
    const TcxEditEditingStyle style = GetEditingStyle();
    // An empty text passes in the list styles too, so the editor can be cleared.
    if (!s.empty() && (style == esEditList || style == esFixedList) && UseLookupData()) {
        if (!FindLookupText(s))
            return false;
        // A list's text is one of its items: a text that names one in another letter case is that
        // item's own text, as typing it completes it, whether it was pasted, committed or set.
        if (const int item = ListItemNamed(lookupItems_, s); item >= 0)
            s = lookupItems_[std::size_t(item)];
    }
    // Letter case comes last and so overrides the item's spelling: with the item "Red" and
    // ecUpperCase, a typed "red" becomes "Red" and then "RED".
    CheckCharsRegister(s, charCase_);
    displayValue = Variant(s);
    return true;
}

void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                       IcxEditValidationTarget* edit)
{
    // The bounds are checked first; the inherited validation runs afterwards in either case and
    // receives the error state found here.
    if (IsEditValueNumeric() && IsValueBoundsDefined())
        CheckEditorValueBounds(displayValue, errorText, error, dynamic_cast<TcxCustomEdit*>(edit));
    TcxCustomEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

void TcxCustomTextEditProperties::CheckEditorValueBounds(Variant& displayValue, std::string& errorText, bool& error,
                                                         TcxCustomEdit* edit)
{
    Variant v = displayValue;
    // The edit turns the display text into its edit value, so the comparison is made on a number
    // or a date. What is neither is not compared.
    if (edit)
        edit->PrepareEditValue(displayValue, v, edit->InternalFocused());
    if (!VarIsNumeric(v) && VarType(v) != varDate)
        return;
    const double d = v.ToDouble();
    // The bounds themselves are allowed: between 0 and 10, the value 10 passes and 10.5 is an
    // error.
    if ((IsValueBoundDefined(evbMin) && d < GetMinValue()) || (IsValueBoundDefined(evbMax) && d > GetMaxValue())) {
        error = true;
        errorText = GetValidateErrorText(1);
    }
}

bool TcxCustomTextEditProperties::IsValueBoundDefined(TcxEditValueBound bound)
{
    const bool minFlag = AssignedValues()->MinValue(), maxFlag = AssignedValues()->MaxValue();
    // If one bound alone is assigned, that one counts and the other is open. If both or neither
    // are, they count together and only when the maximum exceeds the minimum, so 0 and 0 mean no
    // limits.
    if (minFlag != maxFlag)
        return bound == evbMin ? minFlag : maxFlag;
    return GetMaxValue() > GetMinValue();
}

bool TcxCustomTextEditProperties::IsValueBoundsDefined()
{
    return IsValueBoundDefined(evbMin) || IsValueBoundDefined(evbMax);
}

std::string TcxCustomTextEditProperties::GetValidateErrorText(int errorKind)
{
    if (errorKind == 1)
        return cxGetResourceString(&cxSEditValueOutOfBounds);
    return TcxCustomEditProperties::GetValidateErrorText(errorKind);
}

bool TcxCustomTextEditProperties::FindLookupText(const std::string& text)
{
    return ListItemNamed(lookupItems_, text) >= 0;
}

bool TcxCustomTextEditProperties::CanIncrementalSearch()
{
    const TcxEditEditingStyle style = GetEditingStyle();
    // The list styles search as the user types whatever the option says; incrementalSearch_
    // matters for the plain edit style.
    return style == esEditList || style == esFixedList || (style == esEdit && incrementalSearch_);
}

bool TcxCustomTextEditProperties::CompareDisplayValues(const Variant& v1, const Variant& v2)
{
    // Values are equal here if they are painted alike: under ecUpperCase the plain texts "abc" and
    // "ABC" compare as equal.
    return GetDisplayText(v1, true, false) == GetDisplayText(v2, true, false);
}

// ---- kind -------------------------------------------------------------------------------------

TcxEditDisplayFormatOptions TcxCustomTextEditProperties::GetDisplayFormatOptions() const
{
    return TcxEditDisplayFormatOptions{dfoSupports};
}

TcxEditSupportedOperations TcxCustomTextEditProperties::GetSupportedOperations()
{
    return TcxCustomEditProperties::GetSupportedOperations() +
           TcxEditSupportedOperations{esoAutoHeight, esoEditing, esoFiltering, esoHorzAlignment, esoIncSearch,
                                      esoSorting};
}

TcxCustomEditPropertiesValuesClass TcxCustomTextEditProperties::GetAssignedValuesClass() const
{
    return TcxCustomEditPropertiesValuesClass::Of<TcxTextEditPropertiesValues>();
}

TcxCustomTextEditLookupDataClass TcxCustomTextEditProperties::GetLookupDataClass() const
{
    return TcxCustomTextEditLookupDataClass::Of<TcxCustomTextEditLookupData>();
}

const TClassMeta* TcxCustomTextEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxTextEdit>().Meta();
}

// ---- filter helper and start-up -----------------------------------------------------------------

TcxCustomEditClass TcxFilterTextEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxTextEdit>(); }

TcxCustomEditPropertiesClass TcxFilterTextEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>();
}

void TcxFilterTextEditHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    // The inherited setup runs first, so the settings made after it have the last word: a filter
    // editor selects its text, hides the selection and has the normal view style.
    TcxCustomFilterEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    properties->SetAutoSelect(true);
    if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(properties)) {
        p->SetHideSelection(true);
        p->SetViewStyle(vsNormal);
    }
}

// The value becomes the editor's edit value, not just its text: activating the editor shows its
// edit value again, and a value left untouched is read back from it.
void TcxFilterTextEditHelper::SetFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties*,
                                             const Variant& value) const
{
    edit->SetEditValue(value);
}

namespace cxTextEditUnit {
namespace {
TcxEditKindUnit<TcxTextEditProperties, TcxFilterTextEditHelper, TcxTextEdit> unit;
// Both numbers are 0 until Initialize has registered the names. Windows gives the same number for
// the same name throughout a session, so separate modules can agree on a message by its name.
UINT redrawMessage = 0, autoCorrectMessage = 0;
} // namespace

void Initialize()
{
    unit.Initialize(&scxSEditRepositoryTextItem, [] {
        redrawMessage = vcl::RegisterWindowMessage("WM_REDRAWMISSPELLINGS");
        autoCorrectMessage = vcl::RegisterWindowMessage("WM_SPELLCHECKERAUTOCORRECT");
    });
}

void Finalize() { unit.Finalize(); }

UINT RedrawMisspellingsMessage() { return redrawMessage; }
UINT SpellCheckerAutoCorrectMessage() { return autoCorrectMessage; }
} // namespace cxTextEditUnit

} // namespace cx
