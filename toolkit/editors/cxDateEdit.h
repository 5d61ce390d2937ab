#pragma once
// The date editor of unit cxCalendar: a masked text editor whose drop-down holds the month
// calendar. The value is a date (or date and time) in a variant; the text is typed freely (the
// smart date parser), through a standard mask or through a regular-expression mask, all three
// taken from the format controller. A date-only editor keeps the time part of its previous value
// (`SaveTime`), typed text that does not read falls back by `DateOnError`, and the value may be
// clamped to `MinDate`/`MaxDate`.
#include "toolkit/editors/cxCalendar.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTimeEdit.h"

namespace cx {

enum TcxInputKind { ikStandard, ikMask, ikRegExpr };
enum TDateOnError { deNoChange, deToday, deNull };

// A date or number equal to NullDate.
bool VarIsNullDate(const Variant& v);

class TcxCustomDateEdit;
class TcxMaskEditStandardMode;

// A part of a date in the order the locale writes the parts (year, month, day), with what the
// editor's text writes after it before the next part (the separator; nothing after the last).
struct TcxDatePart {
    TcxDateTimeFormatItemKind Kind;
    std::u16string After;
};

class TcxDateEditPropertiesValues : public TcxTextEditPropertiesValues {
    RTL_CLASS(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues)
    using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
    void Assign(TPersistent* source) override;
    void RestoreDefaults() override;
    bool DateButtons() const { return dateButtons_; }
    void SetDateButtons(bool value);
    bool InputKind() const { return inputKind_; }
    void SetInputKind(bool value);
    bool MinDate() const { return MinValue(); }
    void SetMinDate(bool value) { SetMinValue(value); }
    bool MaxDate() const { return MaxValue(); }
    void SetMaxDate(bool value) { SetMaxValue(value); }

private:
    bool dateButtons_ = false;
    bool inputKind_ = false;
};

class TcxCustomDateEditProperties : public TcxCustomPopupEditProperties {
    RTL_CLASS(TcxCustomDateEditProperties, TcxCustomPopupEditProperties)
    explicit TcxCustomDateEditProperties(TPersistent* owner);
    void Assign(TPersistent* source) override;
    TcxDateEditPropertiesValues* AssignedValues()
    {
        return static_cast<TcxDateEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
    }

    // --- settings
    bool ArrowsForYear() const { return arrowsForYear_; }
    void SetArrowsForYear(bool value) { SetField(arrowsForYear_, value); }
    // Unassigned: Clear and Today for dates, Clear and Now for dates with time.
    TDateButtons DateButtons();
    void SetDateButtons(TDateButtons value);
    TDateOnError DateOnError() const { return dateOnError_; }
    void SetDateOnError(TDateOnError value) { SetField(dateOnError_, value); }
    // Unassigned: the expression mask for dates, the standard mask with time; always free text
    // when the locale's calendar is not Gregorian.
    TcxInputKind InputKind();
    void SetInputKind(TcxInputKind value);
    TcxCalendarKind Kind() const { return kind_; }
    void SetKind(TcxCalendarKind value) { SetField(kind_, value); }
    TDateTime MaxDate() const { return GetMaxValue(); }
    void SetMaxDate(TDateTime value) { SetMaxValue(value); }
    TDateTime MinDate() const { return GetMinValue(); }
    void SetMinDate(TDateTime value) { SetMinValue(value); }
    bool SaveTime() const { return saveTime_; }
    void SetSaveTime(bool value) { SetField(saveTime_, value); }
    bool ShowTime() const { return showTime_; }
    void SetShowTime(bool value) { SetField(showTime_, value); }
    bool WeekNumbers() const { return weekNumbers_; }
    void SetWeekNumbers(bool value) { SetField(weekNumbers_, value); }
    bool YearsInMonthList() const { return yearsInMonthList_; }
    void SetYearsInMonthList(bool value) { SetField(yearsInMonthList_, value); }

    // --- the rules
    // Whether a date shows its time part (see the table in the tests).
    bool NeedShowTime(bool focused, TDateTime date);
    // The text of an empty value: the mask's empty text; focused with the standard date-time mask,
    // its time part shows the zero time.
    std::string GetEmptyDisplayValue(bool focused);
    // Null for an empty text; else the parsed date, or now/today with deToday, or Null.
    void InternalPrepareEditValue(const std::string& text, Variant& value);
    // The canonical text of a date: the masked or plain form the editor types in, blanks trimmed.
    std::string CanonicalText(TDateTime date);
    // Whether the date readers take the text, as validation reads a text the user leaves (the
    // date); the program's Text is judged by it too.
    bool ReadsAsDate(const std::string& text, TDateTime& date);
    // The mask of the input kind from the format controller (empty for free text), and its
    // setting (run by every unlocked change).
    std::string ExpectedEditMask();
    void BuildEditMask();
    // The time zone of a 1-based position of the standard date-time mask (false elsewhere).
    bool GetTimeZoneInfo(int pos, TcxTimeEditZoneInfo& zone);

    // --- overrides
    void Changed() override;
    void FormatChanged() override;
    void PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool editFocused) override;
    bool IsDisplayValueValid(Variant& displayValue, bool editFocused) override;
    bool IsEditValueValid(Variant& editValue, bool editFocused) override;
    void ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                              IcxEditValidationTarget* edit) override;
    std::u16string GetDisplayText(const Variant& editValue, bool fullText = false, bool isInplace = true) override;
    bool IsValueBoundDefined(TcxEditValueBound bound) override;
    bool IsValueBoundsDefined() override;
    bool GetAlwaysPostEditValue() const override { return true; }
    bool IsEditValueNumeric() override { return true; }
    TcxEditDisplayFormatOptions GetDisplayFormatOptions() const override { return {dfoSupports, dfoNoCurrencyValue}; }
    bool PopupWindowAcceptsAnySize() const override { return false; }
    TcxDataEditValueSource GetEditValueSource(bool editFocused) override
    {
        return GetValueEditorEditValueSource(editFocused);
    }
    TcxCustomEditPropertiesValuesClass GetAssignedValuesClass() const override;
    const TClassMeta* GetContainerClass() const override;

private:
    template <class T>
    void SetField(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    // Whether the text is what the editor shows, focused, for its own date value (then the date).
    bool ShowsOwnValue(TcxCustomDateEdit* edit, const std::string& text, TDateTime& date);
    // Steps 2-4 of the validation: parse, ask OnValidate, fall back by DateOnError. `handlersText`:
    // the handler refused and the display value is what it left (its own text, or the field's).
    void ParseValidated(Variant& displayValue, std::string& errorText, bool& error, IcxEditValidationTarget* edit,
                        TDateTime& date, bool& handlersText);
    bool arrowsForYear_ = true;
    TDateButtons dateButtons_;
    TDateOnError dateOnError_ = deNoChange;
    TcxInputKind inputKind_ = ikRegExpr;
    TcxCalendarKind kind_ = ckDate;
    bool saveTime_ = true;
    bool showTime_ = true;
    bool weekNumbers_ = false;
    bool yearsInMonthList_ = true;
    bool buildingMask_ = false;
};

class TcxDateEditProperties : public TcxCustomDateEditProperties {
    RTL_CLASS(TcxDateEditProperties, TcxCustomDateEditProperties)
    using TcxCustomDateEditProperties::TcxCustomDateEditProperties;
};

class TcxCustomDateEdit : public TcxCustomPopupEdit {
    RTL_CLASS(TcxCustomDateEdit, TcxCustomPopupEdit)
    explicit TcxCustomDateEdit(TComponent* owner, bool isInplace = false);
    ~TcxCustomDateEdit() override;
    TcxCustomDateEditProperties* ActiveProperties() const
    {
        return static_cast<TcxCustomDateEditProperties*>(TcxCustomPopupEdit::ActiveProperties());
    }
    TcxCustomDateEditProperties* Properties() const
    {
        return static_cast<TcxCustomDateEditProperties*>(TcxCustomPopupEdit::Properties());
    }

    // The calendar of the drop-down, made on first drop-down; null before, and once a program
    // freed it (the next drop-down makes another).
    TcxPopupCalendar* Calendar() const { return calendar_; }
    TDateTime Date() { return GetDate(); }
    void SetDate(TDateTime value);
    virtual TDateTime GetDate();
    // The time part a date-only editor keeps.
    TDateTime SavedTime() const { return savedTime_; }
    void SetSavedTime(TDateTime value) { savedTime_ = value; }
    // The date shown when the drop-down last opened.
    TDateTime DropDownDate() const { return dropDownDate_; }
    // While focused and modified, the date of the typed text; otherwise the value's date.
    TDateTime GetCurrentDate();
    TDateTime GetDateFromStr(const std::string& text);
    // The calendar's committed date.
    virtual void DateChange(TObject* sender);
    // A focused display text that reads back as the date.
    virtual std::string GetRecognizableDisplayValue(TDateTime date);

    void Clear() override;
    void PropertiesChanged(TObject* sender) override;
    void SynchronizeDisplayValue() override;
    void PrepareEditValue(const Variant& displayValue, Variant& editValue, bool editFocused) override;
    Variant InternalGetEditingValue() override;
    void InternalSetEditValue(const Variant& value, bool validateEditValue) override;
    void InternalValidateDisplayValue(const Variant& displayValue) override;
    bool IsCharValidForPos(char16_t& ch, int position) override;
    void EnterText(const std::u16string& text) override;
    std::optional<std::u16string> ReadWholeText(const std::u16string& text) override;
    bool JudgesCommitsWhole(const std::u16string& word) override;
    // Text is the display value; setting it sets the shown text as the text editor does, and its
    // date is the value (the masked editor would keep the text itself as the value).
    bool SetDisplayText(const std::string& value) override { return TcxCustomTextEdit::SetDisplayText(value); }
    void UpdateTextFormatting() override {}
    // A value below the minimum becomes the minimum, one above the maximum the maximum.
    void CheckEditorValueBounds();
    bool PopupControlClosesOnKey(std::uint16_t key, TShiftState shift) override;
    void PopupWindowShowed(TObject* sender) override;
    void PopupWindowClosed(TObject* sender) override;

protected:
    TcxCustomDateEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes);
    virtual void CreateCalendar();
    bool CanDropDown() override;
    void CreatePopupWindow() override;
    void DoInitPopup() override;
    void DropDown() override;
    void InitializePopupWindow() override;
    void DoEditKeyPress(char16_t& key) override;

private:
    friend class TcxCustomDateEditProperties;
    void BindPopupControl();
    // The field's own text of a date a whole given text reads as, for a masked editor (a mask
    // would keep only the part of another form it can take); false for any other text.
    bool GivenDateText(const std::u16string& given, std::u16string& text);
    // Whether the text holds a whole date's numbers (as many as a date has parts), date or not:
    // given at once it is no beginning the user goes on writing but a date meant whole.
    bool HoldsWholeDate(const std::u16string& text);
    // Whether the field's mask holds the text whole, as it is given.
    bool ExpressionHolds(const std::u16string& given);
    // Whether the date of a text the editor shows lies within MinDate and MaxDate, judged as
    // the validation of a typed text judges it.
    bool WithinBounds(const std::string& text);
    // A separator typed after a part of the date ends that part in either mask; true when the
    // character was taken so.
    bool EndsDateField(char16_t ch);
    bool EndsPositionalField(TcxMaskEditStandardMode& mode, const std::vector<TcxDatePart>& parts);
    bool EndsExpressionField(char16_t ch, const std::vector<TcxDatePart>& parts);
    TPart<TcxPopupCalendar> calendar_;
    TDateTime savedTime_ = 0;
    TDateTime dropDownDate_ = NullDate;
    bool restoringMask_ = false;
    bool typingField_ = false;   // the separator rule types through the mask itself
};

class TcxDateEdit : public TcxCustomDateEdit {
    RTL_CLASS(TcxDateEdit, TcxCustomDateEdit)
    explicit TcxDateEdit(TComponent* owner, bool isInplace = false);
    TcxDateEditProperties* Properties() const
    {
        return static_cast<TcxDateEditProperties*>(TcxCustomDateEdit::Properties());
    }
};

class TcxFilterDateEditHelper : public TcxFilterDropDownEditHelper {
    RTL_CLASS(TcxFilterDateEditHelper, TcxFilterDropDownEditHelper)
    TcxCustomEditClass GetFilterEditClass() const override;
    TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override;
    TcxFilterControlOperators GetSupportedFilterOperators(TcxCustomEditProperties* properties,
                                                          TcxValueTypeClass valueTypeClass,
                                                          bool extendedSet = false) const override;
    void InitializeProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* editProperties,
                              bool hasButtons) const override;
};

namespace cxDateEditUnit {
void Initialize();   // once: "DateEdit|..." in the editor registry and the filter helper
void Finalize();
} // namespace cxDateEditUnit

} // namespace cx
