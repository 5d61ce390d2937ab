// The date editor: properties (masks from the format controller, the display and validation
// rules), the editor (kept time part, bounds, the calendar dropped down without a popup loop), its
// filter helper and the unit's start-up.
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxEditAsFocused.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/QueryScope.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxFilterControlUtils.h"
#include "toolkit/editors/cxMaskEditModes.h"
#include "toolkit/editors/cxOneChange.h"

namespace cx {

namespace {
double Sign(double v) { return v < 0 ? -1.0 : 1.0; }
TDateTime DatePart(TDateTime d) { return std::trunc(d); }
TDateTime TimePart(TDateTime d) { return std::fabs(d - std::trunc(d)); }
// The date part with a time added away from zero, as negative dates count their time.
TDateTime WithTime(TDateTime date, TDateTime time) { return DatePart(date) + Sign(date) * time; }

std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A date and time typed without its seconds, as a user writes it ("2024-3-5 12:30"), ends in the
// time separator the expression mask writes after the minutes (the one character it can take
// next), or in the seconds' blanks of the positional mask; the same text pasted has no seconds at
// all. The field's text is read without that unfinished part, so that what is typed is the moment
// its paste is.
std::string WithoutUnfinishedSeconds(const std::string& text)
{
    std::string s = TrimRight(text);
    const char separator = rtl::FormatSettings().TimeSeparator;
    if (s.size() > 1 && s.back() == separator && s.find(separator) + 1 != s.size())
        s.pop_back();
    return s;
}

bool ParseWithController(const std::string& text, TDateTime& date)
{
    return cxStrToDateTime(WithoutUnfinishedSeconds(text), !cxFormatController()->UseDelphiDateTimeFormats(), date);
}

[[noreturn]] void RaiseConvertError() { throw EConvertError(cxGetResourceString(&cxSEditDateConvertError)); }
} // namespace

bool VarIsNullDate(const Variant& v)
{
    return (VarIsDate(v) || VarIsNumericEx(v)) && v.ToDouble() == NullDate;
}

// ---- assigned values ------------------------------------------------------------------------------

void TcxDateEditPropertiesValues::Assign(TPersistent* source)
{
    BeginUpdate();
    TcxTextEditPropertiesValues::Assign(source);
    if (auto* s = dynamic_cast<TcxDateEditPropertiesValues*>(source)) {
        SetDateButtons(s->dateButtons_);
        SetInputKind(s->inputKind_);
    }
    EndUpdate();
}

void TcxDateEditPropertiesValues::RestoreDefaults()
{
    BeginUpdate();
    TcxTextEditPropertiesValues::RestoreDefaults();
    SetDateButtons(false);
    SetInputKind(false);
    EndUpdate();
}

void TcxDateEditPropertiesValues::SetDateButtons(bool value) { SetAssigned(dateButtons_, value); }
void TcxDateEditPropertiesValues::SetInputKind(bool value) { SetAssigned(inputKind_, value); }

// ---- properties -----------------------------------------------------------------------------------

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner)
{
    SetCaseInsensitive(true);
    SetImmediateDropDown(false);
    popupSizeable_ = false;
    BuildEditMask();
}

void TcxCustomDateEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomDateEditProperties*>(source);
    if (!s) {
        TcxCustomPopupEditProperties::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomPopupEditProperties::Assign(source);
            AssignedValues()->SetDateButtons(false);
            AssignedValues()->SetInputKind(false);
            arrowsForYear_ = s->arrowsForYear_;
            if (s->AssignedValues()->DateButtons())
                SetDateButtons(s->dateButtons_);
            if (s->AssignedValues()->InputKind())
                SetInputKind(s->inputKind_);
            dateOnError_ = s->dateOnError_;
            kind_ = s->kind_;
            saveTime_ = s->saveTime_;
            showTime_ = s->showTime_;
            weekNumbers_ = s->weekNumbers_;
            yearsInMonthList_ = s->yearsInMonthList_;
        },
        [this] { EndUpdate(); });
}

TDateButtons TcxCustomDateEditProperties::DateButtons()
{
    if (AssignedValues()->DateButtons())
        return dateButtons_;
    return kind_ == ckDate ? TDateButtons{btnClear, btnToday} : TDateButtons{btnClear, btnNow};
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons value)
{
    if (AssignedValues()->DateButtons() && value == dateButtons_)
        return;
    dateButtons_ = value;
    AssignedValues()->SetDateButtons(true);
    Changed();
}

TcxInputKind TcxCustomDateEditProperties::InputKind()
{
    if (!cxIsGregorianCalendar())
        return ikStandard;
    if (AssignedValues()->InputKind())
        return inputKind_;
    return kind_ == ckDate ? ikRegExpr : ikMask;
}

void TcxCustomDateEditProperties::SetInputKind(TcxInputKind value)
{
    if (AssignedValues()->InputKind() && value == inputKind_)
        return;
    inputKind_ = value;
    AssignedValues()->SetInputKind(true);
    Changed();
}

void TcxCustomDateEditProperties::BuildEditMask()
{
    if (buildingMask_)
        return;
    const FlagScope building(buildingMask_, true);
    LockUpdate(true);
    const vcl::UndoScope unlock(vcl::Unwatched(), [this] { LockUpdate(false); });
    if (InputKind() != ikStandard)
        SetMaskKind(InputKind() == ikMask ? emkStandard : emkRegExprEx);
    SetEditMask(ExpectedEditMask());
}

std::string TcxCustomDateEditProperties::ExpectedEditMask()
{
    TcxFormatController* fc = cxFormatController();
    switch (InputKind()) {
    case ikMask: return kind_ == ckDateTime ? fc->StandardDateTimeEditMask() : fc->StandardDateEditMask();
    case ikRegExpr: return kind_ == ckDateTime ? fc->RegExprDateTimeEditMask() : fc->RegExprDateEditMask();
    case ikStandard: break;
    }
    return {};
}

void TcxCustomDateEditProperties::Changed()
{
    if (!ChangedLocked())
        BuildEditMask();
    TcxCustomPopupEditProperties::Changed();
}

void TcxCustomDateEditProperties::FormatChanged()
{
    BeginUpdate();
    BuildEditMask();
    EndUpdate();
}

bool TcxCustomDateEditProperties::GetTimeZoneInfo(int pos, TcxTimeEditZoneInfo& zone)
{
    if (kind_ != ckDateTime || InputKind() != ikMask || cxFormatController()->AssignedStandardDateTimeEditMask())
        return false;
    const TcxDateTimeFormatInfo& info = cxFormatController()->DateTimeFormatInfo();
    TcxDateTimeFormatItemInfo item;
    if (!TcxFormatController::GetDateTimeFormatItemStandardMaskInfo(info, pos, item))
        return false;
    switch (item.Kind) {
    case dtikHour: zone.Kind = tzHour; break;
    case dtikMin: zone.Kind = tzMin; break;
    case dtikSec: zone.Kind = tzSec; break;
    case dtikTimeSuffix: zone.Kind = tzTimeSuffix; break;
    default: return false;
    }
    zone.Start = item.ZoneStart;
    zone.Length = item.ZoneLength;
    zone.SuffixKind = item.TimeSuffixKind;
    zone.Use24HourFormat = true;
    for (const TcxDateTimeFormatItem& i : info.Items)
        if (i.Kind == dtikHour)
            zone.Use24HourFormat = i.Data.rfind("24", 0) == 0;
    return true;
}

bool TcxCustomDateEditProperties::NeedShowTime(bool focused, TDateTime date)
{
    const bool hasTime = TimePart(date) != 0;
    if (focused) {
        if (kind_ == ckDateTime)
            return hasTime || InputKind() == ikMask;
        return showTime_ && hasTime && InputKind() == ikStandard;
    }
    return !(kind_ == ckDate && !showTime_);
}

std::string TcxCustomDateEditProperties::GetEmptyDisplayValue(bool focused)
{
    std::unique_ptr<TcxMaskEditCustomMode> mode = IsMasked() ? CreateMode() : nullptr;
    std::u16string empty = mode ? mode->GetEmptyString() : std::u16string();
    if (focused && mode && kind_ == ckDateTime && InputKind() == ikMask &&
        !cxFormatController()->AssignedStandardDateTimeEditMask()) {
        const int timeLength =
            TcxFormatController::GetDateTimeStandardMaskStringLength(cxFormatController()->TimeFormatInfo());
        const std::u16string zero = mode->GetFormattedText(Utf8ToUtf16(DateTimeToTextEx(0, true, true)));
        if (int(empty.size()) >= timeLength && int(zero.size()) >= timeLength)
            empty = empty.substr(0, empty.size() - std::size_t(timeLength)) +
                    zero.substr(zero.size() - std::size_t(timeLength));
    }
    return Utf16ToUtf8(empty);
}

void TcxCustomDateEditProperties::InternalPrepareEditValue(const std::string& text, Variant& value)
{
    value = Variant::MakeNull();
    if (IsMasked()) {
        std::unique_ptr<TcxMaskEditCustomMode> mode = CreateMode();
        if (Utf8ToUtf16(text) == mode->GetEmptyString())
            return;
    }
    if (text == GetEmptyDisplayValue(true) || text == GetEmptyDisplayValue(false))
        return;
    TDateTime d = 0;
    if (ParseWithController(text, d))
        value = Variant::FromDate(d);
    else if (dateOnError_ == deToday)
        value = Variant::FromDate(kind_ == ckDateTime ? rtl::Now() : rtl::Date());
}

std::string TcxCustomDateEditProperties::CanonicalText(TDateTime date)
{
    return TrimRight(DateTimeToTextEx(date, InputKind() == ikMask, kind_ == ckDateTime));
}

void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool focused)
{
    if (VarIsSoftNull(editValue) || VarIsNullDate(editValue)) {
        displayValue = Variant(GetEmptyDisplayValue(focused));
        return;
    }
    TDateTime d = 0;
    if (VarIsStr(editValue)) {
        Variant v;
        InternalPrepareEditValue(VarToStr(editValue), v);
        if (v.IsNull() || VarIsNullDate(v))
            RaiseConvertError();
        d = v.ToDouble();
    } else if (VarIsDate(editValue) || VarIsNumericEx(editValue)) {
        d = editValue.ToDouble();
    } else {
        RaiseConvertError();
    }
    if (!NeedShowTime(focused, d))
        d = DatePart(d);
    std::string text = focused ? DateTimeToTextEx(d, InputKind() == ikMask, kind_ == ckDateTime)
                               : DateTimeToText(d);
    text = TrimRight(text);
    if (focused && IsMasked()) {
        std::unique_ptr<TcxMaskEditCustomMode> mode = CreateMode();
        text = Utf16ToUtf8(mode->GetFormattedText(Utf8ToUtf16(text)));
    }
    displayValue = Variant(text);
}

bool TcxCustomDateEditProperties::IsDisplayValueValid(Variant& displayValue, bool editFocused)
{
    if (IsMasked())
        return TcxCustomPopupEditProperties::IsDisplayValueValid(displayValue, editFocused);
    TDateTime d = 0;
    return ParseWithController(VarToStr(displayValue), d);
}

bool TcxCustomDateEditProperties::IsEditValueValid(Variant& editValue, bool)
{
    if (VarIsStr(editValue)) {
        try {
            Variant v;
            InternalPrepareEditValue(VarToStr(editValue), v);
            return !v.IsNull() && !VarIsNullDate(v);
        } catch (const Exception&) {
            return false;
        }
    }
    return VarIsSoftNull(editValue) || VarIsDate(editValue) || VarIsNumericEx(editValue);
}

bool TcxCustomDateEditProperties::IsValueBoundDefined(TcxEditValueBound bound)
{
    const double minValue = GetMinValue(), maxValue = GetMaxValue();
    if (minValue != 0 && maxValue != 0)
        return maxValue > minValue;
    return (bound == evbMin ? minValue : maxValue) != 0;
}

bool TcxCustomDateEditProperties::IsValueBoundsDefined()
{
    return IsValueBoundDefined(evbMin) || IsValueBoundDefined(evbMax);
}

bool TcxCustomDateEditProperties::ReadsAsDate(const std::string& text, TDateTime& date)
{
    try {
        return TextToDateEx(WithoutUnfinishedSeconds(text), date);
    } catch (const Exception&) {
        return false;
    }
}

bool TcxCustomDateEditProperties::ShowsOwnValue(TcxCustomDateEdit* edit, const std::string& text, TDateTime& date)
{
    if (!edit)
        return false;
    const Variant value = edit->EditValue();
    if (!(VarIsDate(value) || VarIsNumericEx(value)) || VarIsNullDate(value))
        return false;
    Variant shown;
    try {
        PrepareDisplayValue(value, shown, true);
    } catch (const Exception&) {
        return false;
    }
    if (VarToStr(shown) != text)
        return false;
    date = value.ToDouble();
    return true;
}

void TcxCustomDateEditProperties::ParseValidated(Variant& displayValue, std::string& errorText, bool& error,
                                                 IcxEditValidationTarget* edit, TDateTime& date, bool& handlersText)
{
    const std::string empty = GetEmptyDisplayValue(true);
    auto isEmpty = [&] { return VarToStr(displayValue) == empty || VarToStr(displayValue).empty(); };
    // The text the editor shows for its own value is that value, also where the readers refuse it
    // (a date before the year 100 from the data): the user who leaves it as it is, or whose edit of
    // it was refused and put back, is not held in the field.
    // A text the readers cannot take is an error of the text; a failure of the host's validation
    // handler is the handler's own and goes on to the caller, as in every other editor.
    auto read = [&] {
        const std::string text = VarToStr(displayValue);
        try {
            return ReadsAsDate(text, date) || ShowsOwnValue(dynamic_cast<TcxCustomDateEdit*>(edit), text, date);
        } catch (const Exception&) {
            return false;
        }
    };
    if (!isEmpty())
        error = !read();
    if (edit && edit->IsOnValidateEventAssigned()) {
        if (!error && !isEmpty()) {
            try {
                displayValue = Variant(CanonicalText(date));
            } catch (const Exception&) {
                error = true;
            }
        }
        const std::string given = VarToStr(displayValue);
        const bool textError = error;
        bool changed = false;
        DoValidate(displayValue, errorText, error, edit, changed);
        // The handler's refusal stands on what it leaves: a text of its own, or the field's text
        // when it refused a date the field reads (the user keeps what was typed, as in every other
        // editor). Only a text that is no date goes back to the last valid one.
        handlersText = error && (VarToStr(displayValue) != given || !textError);
        if (!error && !isEmpty())
            error = !read();
    } else if (error) {
        switch (dateOnError_) {
        case deNoChange: break;
        case deToday:
            date = kind_ == ckDateTime ? rtl::Now() : rtl::Date();
            error = false;
            break;
        case deNull:
            date = NullDate;
            error = false;
            break;
        }
    }
}

void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                       IcxEditValidationTarget* edit)
{
    errorText = cxGetResourceString(&cxSDateError);
    auto* dateEdit = dynamic_cast<TcxCustomDateEdit*>(edit);
    TDateTime date = NullDate;
    bool handlersText = false, boundError = false;
    // The validation handler may free the editor, and these properties with it.
    const auto* control = dynamic_cast<const TControl*>(edit);
    const vcl::Alive alive(control);
    ParseValidated(displayValue, errorText, error, edit, date, handlersText);
    if (control && !alive)
        return;
    const std::string text = VarToStr(displayValue);
    const bool emptyText = text.empty() || text == GetEmptyDisplayValue(true);
    if (!error && date != NullDate && !emptyText) {
        if (IsValueBoundsDefined()) {
            Variant shown = Variant(CanonicalText(date));
            TcxCustomTextEditProperties::CheckEditorValueBounds(shown, errorText, error, dateEdit);
            boundError = error;
        }
        if (!error) {
            if (kind_ == ckDate && dateEdit) {
                if (TimePart(date) != 0)
                    dateEdit->savedTime_ = TimePart(date);
                else if (saveTime_)
                    date = WithTime(date, dateEdit->savedTime_);
                else
                    dateEdit->savedTime_ = 0;
            }
            // The text goes back into the field and is read there for the value, however the edit
            // ends (Enter, Tab, a click elsewhere): so it is the field's own form of the date, the
            // one it shows while edited, never the form shown once the focus has gone (a date-only
            // mask cannot take the kept time, which the value carries anyway, and would fold the
            // time's digits into the day).
            PrepareDisplayValue(Variant::FromDate(date), displayValue, true);
        }
    } else if (!error && dateEdit) {
        // An empty text or a Null fallback: the value is Null and the remembered time goes, so a
        // cleared date-only editor never holds the bare time (day 0, 30 December 1899).
        const Variant old = dateEdit->EditValue();
        dateEdit->savedTime_ = 0;
        displayValue = Variant(GetEmptyDisplayValue(dateEdit->InternalFocused()));
        dateEdit->SaveModified();
        dateEdit->SetInternalEditValue(Variant::MakeNull());
        dateEdit->RestoreModified();
        if (!old.IsNull())
            dateEdit->DoEditValueChanged();
    }
    if (error && (boundError || !handlersText)) {
        // Back to the text of the last valid value, in the mask's form where there is one: the
        // text goes into the field, which the error gives the focus back to.
        if (dateEdit) {
            try {
                PrepareDisplayValue(dateEdit->EditValue(), displayValue, IsMasked() || dateEdit->InternalFocused());
            } catch (const Exception&) {
                displayValue = Variant(GetEmptyDisplayValue(dateEdit->InternalFocused()));
            }
        } else if (edit) {
            displayValue = edit->GetDisplayValue();
        }
    }
}

std::u16string TcxCustomDateEditProperties::GetDisplayText(const Variant& editValue, bool fullText, bool isInplace)
{
    // A value the conversion refuses paints as an empty text (the text editor would show it raw).
    Variant copy = editValue;
    if (!IsValueEditorWithValueFormatting() && !IsEditValueValid(copy, false))
        return {};
    return TcxCustomPopupEditProperties::GetDisplayText(editValue, fullText, isInplace);
}

TcxCustomEditPropertiesValuesClass TcxCustomDateEditProperties::GetAssignedValuesClass() const
{
    return TcxCustomEditPropertiesValuesClass::Of<TcxDateEditPropertiesValues>();
}

const TClassMeta* TcxCustomDateEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxDateEdit>().Meta();
}

// ---- the editor -----------------------------------------------------------------------------------

namespace {
TcxEditClasses DateEditClasses(bool published)
{
    return TcxCustomDropDownEdit::DropDownClassesWith(
        published ? TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>()
                  : TcxCustomEditPropertiesClass::Of<TcxCustomDateEditProperties>());
}
} // namespace

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* owner, bool isInplace)
    : TcxCustomPopupEdit(owner, isInplace, DateEditClasses(false))
{
}

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomPopupEdit(owner, isInplace, classes)
{
}

TcxDateEdit::TcxDateEdit(TComponent* owner, bool isInplace) : TcxCustomDateEdit(owner, isInplace, DateEditClasses(true))
{
}

TcxCustomDateEdit::~TcxCustomDateEdit()
{
    // The calendar goes first, while the editor and its popup window are whole.
    if (HasPopupWindowObject() && DroppedDown())
        CloseUp(crUnknown);
    if (TcxPopupCalendar* calendar = calendar_) {
        if (Properties() && Properties()->PopupControl() == calendar)
            Properties()->SetPopupControlSilently(nullptr);
        calendar->OnDateTimeChanged = nullptr;
        calendar->OnHidePopup = nullptr;
    }
    calendar_.Free();
}

TDateTime TcxCustomDateEdit::GetDate()
{
    const Variant v = EditValue();
    if (v.IsNull())
        return NullDate;
    if (VarIsDate(v) || VarIsNumericEx(v))
        return v.ToDouble();
    if (VarIsStr(v))
        return GetDateFromStr(VarToStr(v));
    return NullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime value)
{
    if (value == NullDate) {
        SetEditValue(Variant::MakeNull());
        return;
    }
    TcxCustomDateEditProperties* p = ActiveProperties();
    if (p->Kind() == ckDate && TimePart(value) == 0)
        value = p->SaveTime() ? WithTime(value, savedTime_) : DatePart(value);
    SetEditValue(Variant::FromDate(value));
}

void TcxCustomDateEdit::Clear() { SetDate(NullDate); }

void TcxCustomDateEdit::SynchronizeDisplayValue()
{
    TcxCustomPopupEdit::SynchronizeDisplayValue();
    // A value that cannot be shown as a date is shown as an empty text, as it is painted.
    Variant v = EditValue();
    if (!v.IsNull() && !ActiveProperties()->IsEditValueValid(v, false) && InnerTextEdit())
        InnerTextEdit()->SetEditValue(Variant(ActiveProperties()->GetEmptyDisplayValue(IsEditFocused())));
}

void TcxCustomDateEdit::PropertiesChanged(TObject* sender)
{
    TcxCustomPopupEdit::PropertiesChanged(sender);
    // The mask editor empties the mask when the mask kind turns between positional and
    // expression; the date editor's mask comes from the format controller, so it is put back.
    TcxCustomDateEditProperties* p = ActiveProperties();
    if (restoringMask_ || !p || p->StoredEditMask() == p->ExpectedEditMask())
        return;
    const FlagScope restoring(restoringMask_, true, vcl::Alive(this));
    p->BuildEditMask();
    p->Changed();
}

TDateTime TcxCustomDateEdit::GetDateFromStr(const std::string& text)
{
    Variant v;
    PrepareEditValue(Variant(text), v, InternalFocused());
    return v.IsNull() ? NullDate : v.ToDouble();
}

TDateTime TcxCustomDateEdit::GetCurrentDate()
{
    if (IsEditFocused() && ModifiedAfterEnter())
        return GetDateFromStr(Text());
    return GetDate();
}

void TcxCustomDateEdit::PrepareEditValue(const Variant& displayValue, Variant& editValue, bool)
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    p->InternalPrepareEditValue(VarToStr(displayValue), editValue);
    if (!editValue.IsNull() && !VarIsNullDate(editValue) && p->Kind() == ckDate && p->SaveTime())
        editValue = Variant::FromDate(WithTime(editValue.ToDouble(), savedTime_));
}

Variant TcxCustomDateEdit::InternalGetEditingValue()
{
    Variant v;
    PrepareEditValue(Variant(Text()), v, true);
    return v;
}

void TcxCustomDateEdit::InternalSetEditValue(const Variant& value, bool validateEditValue)
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    savedTime_ = 0;
    if (p->Kind() == ckDate && p->SaveTime()) {
        TDateTime d = 0;
        if (VarIsStr(value))
            savedTime_ = cxStrToDateTime(VarToStr(value), !cxFormatController()->UseDelphiDateTimeFormats(), d)
                             ? TimePart(d)
                             : 0;
        else if ((VarIsDate(value) || VarIsNumericEx(value)) && !VarIsNullDate(value))
            savedTime_ = TimePart(value.ToDouble());
    }
    TcxCustomPopupEdit::InternalSetEditValue(value, validateEditValue);
}

void TcxCustomDateEdit::InternalValidateDisplayValue(const Variant& displayValue)
{
    if (VarIsStr(displayValue)) {
        TcxCustomPopupEdit::InternalValidateDisplayValue(displayValue);
        return;
    }
    SaveModified();
    const vcl::UndoScope restore(this, [this] { RestoreModified(); });
    SetInternalEditValue(displayValue);
}

// A date given over the whole text in another form than the field's ("2024年3月5日", what the
// editor itself shows when nothing shorter reads back, or "2024/3/5"), by whatever road gives a
// text at once (a paste, the program's SelText, an input method's commit, a word it commits after
// the focus left), goes in as the field's own text of that date: a mask would keep only the part
// it can take of it. A text holding a whole date that is none ("2024-13-05", "2024/12/32") and
// that the expression mask cannot hold as it is would, typed, keep the characters the expression
// takes: another date (a month 13 the first, a day 32 the third). It is judged whole as the
// program's Text judges it (ReadWholeText: refused, or the text DateOnError gives). Anything else (a part of the text replaced, a beginning of a date, a text a mask holds as
// given, a date before the year 100 among them, for leaving to judge) goes in as usual.
void TcxCustomDateEdit::EnterText(const std::u16string& given)
{
    // Without the focus the date goes into the text the user edits, and is the value.
    cxEditAsFocused(this, [&] {
        const bool whole = SelLength() >= int(Utf8ToUtf16(Text()).size()) ||
                           Text() == ActiveProperties()->GetEmptyDisplayValue(true);
        std::u16string text;
        const bool date = whole && GivenDateText(given, text);
        if (!date && whole && ActiveProperties()->InputKind() == ikRegExpr && HoldsWholeDate(given) &&
            !ExpressionHolds(given)) {
            const std::optional<std::u16string> judged = ReadWholeText(given);
            if (!judged)
                return;
            text = *judged;
        } else if (!date) {
            TcxCustomPopupEdit::EnterText(given);
            return;
        }
        const vcl::Alive alive(this);   // the editing and change handlers may free the editor
        if (!DoEditing() || !alive)
            return;
        LockChangeEvents(true);
        const vcl::UndoScope unlock(alive, [this] { LockChangeEvents(false); });
        // A step the field can undo, as every paste is.
        ReplaceFieldText(text, int(text.size()));
        SetModifiedAfterEnter(true);
        SetSelStart(int(Utf8ToUtf16(Text()).size()));
    });
}

bool TcxCustomDateEdit::ExpressionHolds(const std::u16string& given)
{
    // Judged on a mode of its own: the field's mode keeps the state its typing goes on from.
    const std::unique_ptr<TcxMaskEditCustomMode> judge = ActiveProperties()->CreateMode();
    return !judge || judge->IsFullValidText(TcxCustomTextEdit::PrepareEnteredText(given));
}

bool TcxCustomDateEdit::GivenDateText(const std::u16string& given, std::u16string& text)
{
    TDateTime date = NullDate;
    if (!IsMasked() || !TextToDateEx(Utf16ToUtf8(given), date))
        return false;
    // The text the field shows for that date while edited: a date-only mask shows no time, so a
    // time given with the day goes as the mask takes it typed (the kept time stays), not as a
    // text the mask could never hold.
    TcxCustomDateEditProperties* p = ActiveProperties();
    if (!p->NeedShowTime(true, date))
        date = DatePart(date);
    text = Utf8ToUtf16(p->CanonicalText(date));
    return true;
}

std::optional<std::u16string> TcxCustomDateEdit::ReadWholeText(const std::u16string& given)
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    std::u16string text;
    if (!GivenDateText(given, text)) {
        // A text the field keeps nothing of (control characters, or no character the mask takes)
        // leaves the field as it was, as its paste does; one the mask keeps a part of, not valid
        // whole, is judged below as the part a paste leaves in the field is judged on leaving.
        if (const std::optional<std::u16string> read = TcxCustomPopupEdit::ReadWholeText(given)) {
            text = *read;
        } else {
            const std::optional<std::u16string> plain = TcxCustomTextEdit::ReadWholeText(given);
            const std::unique_ptr<TcxMaskEditCustomMode> judge = p->CreateMode();
            if (!plain || (judge && judge->GetFormattedText(*plain) == judge->GetFormattedText(std::u16string())))
                return std::nullopt;
            text = *plain;
        }
    }
    // Judged as leaving judges a pasted text: an empty text (or the blank mask) clears the date;
    // one the date readers refuse is no date, and goes as DateOnError has it: refused (the value
    // and the text kept), the date cleared, or today (now for a date and time).
    const std::string shown = Utf16ToUtf8(text);
    TDateTime date = NullDate;
    if (shown.empty() || shown == p->GetEmptyDisplayValue(true) || p->ReadsAsDate(shown, date))
        return text;
    switch (p->DateOnError()) {
    case deNull: return Utf8ToUtf16(p->GetEmptyDisplayValue(true));
    case deToday: return Utf8ToUtf16(p->CanonicalText(p->Kind() == ckDateTime ? rtl::Now() : rtl::Date()));
    case deNoChange: break;
    }
    return std::nullopt;
}

void TcxCustomDateEdit::DoEditKeyPress(char16_t& key)
{
    // A full-width digit or separator stands for its ASCII form, as the date readers take it.
    key = cxNarrowDateChar(key);
    if (!typingField_ && EndsDateField(key)) {
        key = 0;
        return;
    }
    TcxCustomPopupEdit::DoEditKeyPress(key);
}

namespace {
// The characters of the long date form's words ("年", "月", "日" of "yyyy'年'M'月'd'日'").
bool IsLongDateWordChar(char16_t ch)
{
    TcxDateTimeFormatInfo info;
    TcxFormatController::DescribeFormat(cxGetLocalLongDateFormat(), info);
    for (const TcxDateTimeFormatItem& item : info.Items)
        if (item.Kind == dtikString && Utf8ToUtf16(item.Data).find(ch) != std::u16string::npos)
            return ch != u' ' && ch != char16_t(cxGetDateSeparator());
    return false;
}

// What a user writes between the parts of a date, as the date readers take it: the blank, "/",
// ".", "-", the locale's separator and the words of the long date form.
bool IsDatePartSeparator(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return false;
    return ch == u' ' || ch == u'/' || ch == u'.' || ch == u'-' || ch == char16_t(rtl::FormatSettings().DateSeparator) ||
           IsLongDateWordChar(ch);
}

// The parts of a date as the format controller writes them.
std::vector<TcxDatePart> DateParts()
{
    std::vector<TcxDatePart> parts;
    for (const TcxDateTimeFormatItem& item : cxFormatController()->DateFormatInfo().Items) {
        if (item.Kind == dtikYear || item.Kind == dtikMonth || item.Kind == dtikDay)
            parts.push_back({item.Kind, {}});
        else if (parts.empty())
            continue;
        else if (item.Kind == dtikDateSeparator)
            parts.back().After += char16_t(rtl::FormatSettings().DateSeparator);
        else if (item.Kind == dtikString)
            parts.back().After += Utf8ToUtf16(item.Data);
    }
    if (!parts.empty())
        parts.back().After.clear();
    return parts;
}

// A year ended after fewer than four digits, written with four as the readers take it: one or
// two digits are windowed into the century ("24" is 2024), three are that year ("999" is 0999).
std::u16string FourDigitYear(const std::u16string& digits)
{
    int year = 0;
    for (char16_t c : digits)
        year = year * 10 + (c - u'0');
    if (digits.size() <= 2)
        year = rtl::ExpandTwoDigitYear(year);
    char text[8];
    std::snprintf(text, sizeof text, "%04d", year);
    return Utf8ToUtf16(text);
}

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
} // namespace

bool TcxCustomDateEdit::HoldsWholeDate(const std::u16string& text)
{
    // Counted as the readers take the text: full-width digits are digits.
    std::size_t numbers = 0;
    bool inNumber = false;
    for (char16_t ch : text) {
        const bool digit = IsDigit(cxNarrowDateChar(ch));
        if (digit && !inNumber)
            ++numbers;
        inNumber = digit;
    }
    const std::size_t parts = DateParts().size();
    return parts > 0 && numbers >= parts;
}

// A word committed in the plain editor (no mask judges its characters) is typed where it is a piece
// of a date the user goes on writing (digits, the separators and words of a date's forms, a time's
// and a day count's characters); any other word is no part of a date, and a word that holds a whole
// date ("2024-02-30", "24/13/5") is no piece of one: both are judged as their paste is, refused at
// once where the text they give reads as no date, never left for leaving to refuse.
bool TcxCustomDateEdit::JudgesCommitsWhole(const std::u16string& word)
{
    if (IsMasked())
        return false;
    if (HoldsWholeDate(word))
        return true;
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    const std::u16string timeWords = Utf8ToUtf16(fs.TimeAMString + fs.TimePMString);
    for (char16_t ch : word) {
        ch = cxNarrowDateChar(ch);
        const bool ofADate = (ch >= u'0' && ch <= u'9') || IsDatePartSeparator(ch) || ch == u'+' || ch == u':' ||
                             ch == char16_t(fs.TimeSeparator) || timeWords.find(ch) != std::u16string::npos;
        if (!ofADate)
            return true;
    }
    return false;
}

// A user writes the parts of a date in other forms than the field's own: "24/3/5", "2024.3.5",
// "24年3月5日", each part as short as it is. The masks would take such a text only in part (a
// "/" is no character of "2024-3-5", a year of two digits fills half the year), while the same
// text pasted reads as its date. So a separator typed after a part ends that part, in the
// positional and the expression mask alike: a year ended short is written with four digits as
// the readers read it, and what follows goes on in the next part; after a part that is ended
// already (full, or followed by its separator) the separator is taken and does nothing. The key is
// one change however many writes of the mask its answer takes: Ctrl+Z after it gives back the text
// before it ("24", not a "2024" never shown).
bool TcxCustomDateEdit::EndsDateField(char16_t ch)
{
    const TcxInputKind kind = ActiveProperties()->InputKind();
    if (kind == ikStandard || !IsDatePartSeparator(ch))
        return false;
    const std::vector<TcxDatePart> parts = DateParts();
    bool taken = false;
    cxAsOneChange(this, [&] {
        const FlagScope typing(typingField_, true, vcl::Alive(this));
        if (auto* mode = dynamic_cast<TcxMaskEditStandardMode*>(Mode()); mode && kind == ikMask)
            taken = EndsPositionalField(*mode, parts);
        else if (Mode() && kind == ikRegExpr)
            taken = EndsExpressionField(ch, parts);
    });
    return taken;
}

// The positional mask fills its fields digit by digit: the ended field's digits move to its end
// behind zeros (3 becomes 03; a year is written whole) and the caret goes on to the next field.
bool TcxCustomDateEdit::EndsPositionalField(TcxMaskEditStandardMode& mode, const std::vector<TcxDatePart>& parts)
{
    const TcxStandardMask& mask = mode.StandardMask();
    auto editable = [&](int pos) { return pos >= 0 && pos < mask.Count() && !mask.IsLiteral(pos); };
    const std::u16string text = Utf8ToUtf16(VarToStr(GetDisplayValue()));
    const int caret = SelStart();
    int start = caret;
    while (editable(start - 1))
        --start;
    if (start == caret || !editable(caret))
        return true;   // the field before is full (or there is none): the separator ends nothing
    int field = 0;
    for (int i = 0; i < start; ++i)
        if (editable(i) && !editable(i - 1))
            ++field;
    if (field >= int(parts.size()))
        return false;   // a part of the time: its own rules
    int end = caret;
    while (editable(end))
        ++end;
    std::u16string digits;
    for (int i = start; i < caret; ++i)
        if (text[std::size_t(i)] != mode.GetBlank(i))
            digits += text[std::size_t(i)];
    if (digits.empty() || !DoEditing())
        return true;
    const std::size_t width = std::size_t(end - start);
    if (parts[std::size_t(field)].Kind == dtikYear && width == 4 && digits.size() < 4 &&
        std::all_of(digits.begin(), digits.end(), IsDigit))
        digits = FourDigitYear(digits);
    const std::u16string typed = std::u16string(width - std::min(width, digits.size()), u'0') + digits;
    // Typed over the field as the mask types a key's characters (their handlers' Free waits for
    // the key to end): the caret ends on the next field.
    const vcl::QueryScope feeding(this);
    SetSelStart(start);
    SetSelLength(1);
    for (char16_t c : typed)
        mode.PressSymbol(c);
    return true;
}

// The expression mask takes the parts as typed, as long as they are: a year ended short gets its
// leading digits, and the separator goes in as the field's own ("-").
bool TcxCustomDateEdit::EndsExpressionField(char16_t ch, const std::vector<TcxDatePart>& parts)
{
    if (SelLength() != 0)
        return false;
    const std::u16string text = Utf8ToUtf16(VarToStr(GetDisplayValue()));
    const int caret = std::min(SelStart(), int(text.size()));
    int start = caret;
    while (start > 0 && IsDigit(text[std::size_t(start - 1)]))
        --start;
    // Only a date being written part by part: digits and the parts' own separators before.
    int part = 0;
    for (int i = 0; i < start; ++i) {
        const char16_t c = text[std::size_t(i)];
        if (IsDigit(c)) {
            if (i == 0 || !IsDigit(text[std::size_t(i - 1)]))
                ++part;
            continue;
        }
        const bool separator = std::any_of(parts.begin(), parts.end(), [c](const TcxDatePart& p) {
            return p.After.find(c) != std::u16string::npos;
        });
        if (!separator)
            return false;
    }
    if (part >= int(parts.size()))
        return false;
    if (start == caret)
        return start > 0;   // right after a part's separator: the part is ended already
    const TcxDatePart& p = parts[std::size_t(part)];
    const std::u16string digits = text.substr(std::size_t(start), std::size_t(caret - start));
    std::u16string lead;
    if (p.Kind == dtikYear && digits.size() < 4) {
        const std::u16string year = FourDigitYear(digits);
        lead = year.substr(0, year.size() - digits.size());
    }
    const bool last = part + 1 == int(parts.size());
    if (lead.empty() && (last ? !IsLongDateWordChar(ch) : p.After == std::u16string(1, ch)))
        return false;   // as the mask takes it
    const vcl::Alive alive(this);
    if (!DoEditing() || !alive)
        return true;
    const vcl::QueryScope feeding(this);
    TcxMaskEditCustomMode* mode = Mode();
    if (!lead.empty()) {
        SetSelStart(start);
        SetSelLength(0);
        for (char16_t c : lead)
            mode->PressSymbol(c);
        SetSelStart(caret + int(lead.size()));
        SetSelLength(0);
    }
    if (last)
        return IsLongDateWordChar(ch);   // the day's word ends the date; anything else goes on
    for (char16_t c : p.After) {
        const std::u16string now = Utf8ToUtf16(VarToStr(GetDisplayValue()));
        const int at = SelStart();
        if (at < int(now.size()) && now[std::size_t(at)] == c) {
            SetSelStart(at + 1);   // the mask wrote it already
            continue;
        }
        char16_t typed = c;
        mode->PressSymbol(typed);
    }
    return true;
}

bool TcxCustomDateEdit::IsCharValidForPos(char16_t& ch, int position)
{
    TcxTimeEditZoneInfo zone;
    if (!ActiveProperties()->GetTimeZoneInfo(position, zone))
        return true;
    TcxTextEditTimeHost host(this);
    return host.TypeChar(ch, position, zone);
}

void TcxCustomDateEdit::CheckEditorValueBounds()
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    const TDateTime d = GetDate();
    if (d == NullDate)
        return;
    if (p->IsValueBoundDefined(evbMin) && d < p->MinDate())
        SetDate(p->MinDate());
    else if (p->IsValueBoundDefined(evbMax) && d > p->MaxDate())
        SetDate(p->MaxDate());
}

// ---- the drop-down ---------------------------------------------------------------------------------

void TcxCustomDateEdit::CreateCalendar()
{
    calendar_ = new TcxPopupCalendar(this);
    calendar_->SetParent(PopupWindow());
    calendar_->OnHidePopup = [this](TcxCustomCalendar*, TcxEditCloseUpReason reason) { HidePopup(this, reason); };
    calendar_->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
}

void TcxCustomDateEdit::BindPopupControl()
{
    if (!calendar_ || !Properties())
        return;
    Properties()->SetPopupControlSilently(calendar_);
}

bool TcxCustomDateEdit::CanDropDown()
{
    return !ActiveProperties()->GetReadOnly() && DataBinding()->GetIsDataAvailable() && calendar_;
}

void TcxCustomDateEdit::CreatePopupWindow()
{
    TcxCustomPopupEdit::CreatePopupWindow();
    // The calendar works beside the running editor: showing it never enters a local loop.
    PopupWindow()->ModalMode = false;
}

void TcxCustomDateEdit::DoInitPopup()
{
    BindPopupControl();
    TcxCustomPopupEdit::DoInitPopup();
}

void TcxCustomDateEdit::DropDown()
{
    if (!calendar_)
        CreateCalendar();
    BindPopupControl();
    TcxCustomPopupEdit::DropDown();
}

void TcxCustomDateEdit::InitializePopupWindow()
{
    TcxCustomPopupEdit::InitializePopupWindow();
    TcxCustomDateEditProperties* p = ActiveProperties();
    TcxPopupCalendar* c = calendar_;
    c->HandleNeeded();
    c->OnDateTimeChanged = nullptr;
    c->SetFlat(PopupControlsLookAndFeel()->GetKind() != lfStandard);
    c->SetCalendarButtons(p->DateButtons());
    dropDownDate_ = GetCurrentDate();
    const TDateTime shown = dropDownDate_ == NullDate ? rtl::Date() : dropDownDate_;
    c->SetKind(p->Kind());
    if (p->Kind() == ckDateTime) {
        c->TimeEdit()->SetTime(TimePart(shown));
        c->Clock()->SetTime(TimePart(shown));
    }
    c->RestoreDate = DatePart(shown);   // first: a date before the year 100 widens what the calendar shows
    c->SetFirstDate(DatePart(shown));
    c->SetSelectDate(DatePart(shown));
    c->Font()->Assign(GetVisibleFont());
    c->Font()->SetColor(clBtnText);
    c->SetArrowsForYear(p->ArrowsForYear());
    c->SetWeekNumbers(p->WeekNumbers());
    c->YearsInMonthList = p->YearsInMonthList();
    // The time editor types the time as the locale writes it: its seconds, minutes, hours and
    // hour form.
    const TcxDateTimeFormatInfo& time = cxFormatController()->TimeFormatInfo();
    c->SetTimeFormat(time.DefinedKinds[dtikSec]    ? tfHourMinSec
                     : time.DefinedKinds[dtikMin]  ? tfHourMin
                     : time.DefinedKinds[dtikHour] ? tfHour
                                                   : tfHourMinSec);
    bool use24 = false;
    for (const TcxDateTimeFormatItem& item : time.Items)
        if (item.Kind == dtikHour)
            use24 = item.Data.rfind("24", 0) == 0;
    c->SetUse24HourFormat(use24);
    const TSize size = c->GetSize();
    c->SetBounds(0, 0, size.cx, size.cy);
    c->OnDateTimeChanged = [this](TObject* sender) { DateChange(sender); };
}

void TcxCustomDateEdit::PopupWindowShowed(TObject* sender)
{
    TcxCustomPopupEdit::PopupWindowShowed(sender);   // OnPopup may free the editor
    if (calendar_)
        calendar_->Calculate();
}

void TcxCustomDateEdit::PopupWindowClosed(TObject* sender) { TcxCustomPopupEdit::PopupWindowClosed(sender); }

bool TcxCustomDateEdit::PopupControlClosesOnKey(std::uint16_t key, TShiftState shift)
{
    if (!calendar_ || shift.Contains(ssAlt))
        return false;
    // The calendar commits its date on Enter before it closes the drop-down; in the time panel
    // Enter clicks the focused button or the default OK.
    if (key == VK_RETURN)
        return true;
    // Esc first undoes what was typed into the time editor; unmodified, it closes.
    if (key == VK_ESCAPE) {
        TcxTimeEdit* time = calendar_->TimeEdit();
        return time->IsEditFocused() && time->ModifiedAfterEnter();
    }
    return false;
}

void TcxCustomDateEdit::DateChange(TObject*)
{
    const FlagScope giving(popupWrites_, true, vcl::Alive(this));
    SetCloseUpReason(crEnter);
    TcxCustomDateEditProperties* p = ActiveProperties();
    TDateTime d = calendar_->SelectDate();
    if (d != NullDate) {
        if (p->Kind() == ckDateTime)
            d = WithTime(d, calendar_->TimeEdit()->Time());
        else if (p->SaveTime() && dropDownDate_ != NullDate)
            d = WithTime(d, TimePart(dropDownDate_));
    }
    const std::string text = GetRecognizableDisplayValue(d);
    if (d == GetDate() && text == VarToStr(GetDisplayValue()))
        return;
    if (!DoEditing())
        return;
    LockChangeEvents(true);
    const vcl::UndoScope unlock(this, [this] { LockChangeEvents(false); });
    // A day outside MinDate..MaxDate is held to the bounds as a typed one is: its text waits
    // in the field, the validation that ends the edit refuses it ("Value out of bounds.") and
    // gives the last valid value back; the value is never set to it.
    if (d == NullDate || WithinBounds(text))
        SetDate(d);
    SetModifiedAfterEnter(true);
    SetInternalDisplayValue(Variant(text));
    SelectAll();
}

bool TcxCustomDateEdit::WithinBounds(const std::string& text)
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    if (!p->IsValueBoundsDefined())
        return true;
    Variant shown(text);
    std::string errorText;
    bool error = false;
    p->TcxCustomTextEditProperties::CheckEditorValueBounds(shown, errorText, error, this);
    return !error;
}

std::string TcxCustomDateEdit::GetRecognizableDisplayValue(TDateTime date)
{
    TcxCustomDateEditProperties* p = ActiveProperties();
    Variant shown;
    p->PrepareDisplayValue(date == NullDate ? Variant::MakeNull() : Variant::FromDate(date), shown, true);
    if (p->IsMasked() || date == NullDate)
        return VarToStr(shown);
    TDateTime back = 0;
    if (ParseWithController(VarToStr(shown), back) && DatePart(back) == DatePart(date))
        return VarToStr(shown);
    const TDateTime d = p->NeedShowTime(true, date) ? date : DatePart(date);
    return TrimRight(DateTimeToTextEx(d, false, p->NeedShowTime(true, date), true));
}

// ---- filter helper and start-up ---------------------------------------------------------------------

TcxCustomEditClass TcxFilterDateEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxDateEdit>(); }

TcxCustomEditPropertiesClass TcxFilterDateEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>();
}

TcxFilterControlOperators TcxFilterDateEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                               TcxValueTypeClass,
                                                                               bool extendedSet) const
{
    TcxFilterControlOperators result{fcoEqual,   fcoNotEqual,     fcoLess,   fcoLessEqual,
                                     fcoGreater, fcoGreaterEqual, fcoBlanks, fcoNonBlanks};
    if (extendedSet) {
        result = result + TcxFilterControlOperators{fcoBetween, fcoNotBetween, fcoInList, fcoNotInList};
        for (int op = fcoYesterday; op <= fcoInFuture; ++op)
            result.Include(TcxFilterControlOperator(op));
    }
    return result;
}

void TcxFilterDateEditHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    TcxFilterDropDownEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    if (auto* p = dynamic_cast<TcxCustomDateEditProperties*>(properties)) {
        p->SetDateButtons({btnClear, btnToday});
        p->SetDateOnError(deNull);
        p->SetInputKind(ikRegExpr);
        p->SetSaveTime(true);
    }
}

namespace cxDateEditUnit {
namespace {
TcxEditKindUnit<TcxDateEditProperties, TcxFilterDateEditHelper, TcxDateEdit> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryDateItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxDateEditUnit

} // namespace cx
