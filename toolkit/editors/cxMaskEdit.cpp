// The mask editor's properties, its filter helper and start-up. The control lives in
// cxMaskEditControl.cpp.
#include "toolkit/editors/cxMaskEdit.h"

#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

// ---- properties -------------------------------------------------------------------------------

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* owner) : TcxCustomTextEditProperties(owner)
{
    SetValidateOnEnter(true);
}

TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() = default;

void TcxCustomMaskEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomMaskEditProperties*>(source);
    if (!s)
        return TcxCustomTextEditProperties::Assign(source);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomTextEditProperties::Assign(source);
            // The kind must come before the mask. SetEditMask compiles the mask under the current
            // kind, and a later switch between standard and expression would clear it again.
            SetMaskKind(s->maskKind_);
            SetEditMask(s->GetEditMask());
            SetCaseInsensitive(s->caseInsensitive_);
            SetIgnoreMaskBlank(s->ignoreMaskBlank_);
            SetAlwaysShowBlanksAndLiterals(s->alwaysShowBlanksAndLiterals_);
        },
        [this] { EndUpdate(); });
}

void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind value)
{
    if (maskKind_ == value)
        return;
    // A positional mask means nothing to an expression kind and the other way round: a switch
    // between them takes the mask with it here, where the switch is made. (An editor that cleared
    // it on the notice would also clear a mask given after the kind in the same update, as Assign
    // gives both: a copy of an expression mask's properties would come out unmasked.)
    if ((value == emkStandard) != (maskKind_ == emkStandard))
        editMask_.clear();
    maskKind_ = value;
    Changed();
}

// A mask of nothing but blanks, line breaks, tabs, form feeds or zero characters counts as none: "
// \t" is empty, " 0" is not.
bool TcxCustomMaskEditProperties::EmptyMask(const TcxEditMask& mask)
{
    for (char c : mask)
        if (c != 0 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ')
            return false;
    return true;
}

// Returns the mask in effect, which may differ from the stored one: a blank standard mask gives
// way to the provider's default. Expression kinds get no default, and their mask is returned as
// stored even if it is all blanks.
TcxEditMask TcxCustomMaskEditProperties::GetEditMask() const
{
    if (maskKind_ == emkStandard && EmptyMask(editMask_)) {
        if (IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider())
            return provider->DefaultEditMask();
        return {};
    }
    return editMask_;
}

void TcxCustomMaskEditProperties::SetEditMask(const TcxEditMask& value)
{
    // The comparison is with the mask in effect. If the provider's default is "000" and "000" is
    // set here, the mask is stored without a notice because nothing visible changes, but from then
    // on it no longer follows the provider.
    if (value == GetEditMask()) {
        editMask_ = value;
        return;
    }
    if (!EmptyMask(value)) {
        // Compiled first: a mask that does not compile raises and the old one stays.
        std::unique_ptr<TcxMaskEditCustomMode> probe(GetModeClass(maskKind_).Create(nullptr, ModeSettings()));
        probe->Compile(Utf8ToUtf16(value));
    }
    editMask_ = value;
    Changed();
}

// With a character case other than normal the flag is forced to true, and a request for false is
// dropped, not remembered. Changed runs even if the value stays the same.
void TcxCustomMaskEditProperties::SetCaseInsensitive(bool value)
{
    caseInsensitive_ = CharCase() != ecNormal ? true : value;
    Changed();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase value)
{
    // The flag is set before the base call, so whatever that call triggers already reads it. Going
    // back to ecNormal does not clear it.
    if (value != ecNormal)
        caseInsensitive_ = true;
    TcxCustomTextEditProperties::SetCharCase(value);
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool value)
{
    if (alwaysShowBlanksAndLiterals_ == value)
        return;
    alwaysShowBlanksAndLiterals_ = value;
    Changed();
}

// The single place that maps a kind to its mode class. SetEditMask tests masks with the same class
// that CreateMode later uses, so a mask accepted there is compiled by the same rules here.
TcxMaskEditModeClass TcxCustomMaskEditProperties::GetModeClass(TcxEditMaskKind kind) const
{
    switch (kind) {
    case emkRegExpr: return TcxMaskEditModeClass::Of<TcxMaskEditRegExprMode>();
    case emkRegExprEx: return TcxMaskEditModeClass::Of<TcxMaskEditRegExprExMode>();
    default: return TcxMaskEditModeClass::Of<TcxMaskEditStandardMode>();
    }
}

TcxMaskModeSettings TcxCustomMaskEditProperties::ModeSettings() const
{
    TcxMaskModeSettings s;
    s.BeepOnError = BeepOnError();
    s.IgnoreMaskBlank = ignoreMaskBlank_;
    s.CaseInsensitive = caseInsensitive_;
    s.CharCaseNormal = CharCase() == ecNormal;
    return s;
}

// Returns null without a mask, so callers check IsMasked first or accept null. The host may be
// null too: PrepareDisplayValue needs a mode only to format text.
std::unique_ptr<TcxMaskEditCustomMode> TcxCustomMaskEditProperties::CreateMode(IcxMaskEditHost* host)
{
    if (!IsMasked())
        return nullptr;
    std::unique_ptr<TcxMaskEditCustomMode> mode(GetModeClass(maskKind_).Create(host, ModeSettings()));
    mode->Compile(Utf8ToUtf16(GetEditMask()));
    return mode;
}

void TcxCustomMaskEditProperties::Changed()
{
    // The cached mode goes before the base class notifies, so a listener that asks for a display
    // value during the notice gets one made with the new settings.
    temporaryMode_.reset();
    TcxCustomTextEditProperties::Changed();
}

TcxEditDisplayFormatOptions TcxCustomMaskEditProperties::GetDisplayFormatOptions() const
{
    if (IsMasked())
        return {};
    return TcxCustomTextEditProperties::GetDisplayFormatOptions();
}

// With a mask every edit value passes here; the text is checked against the mask in
// ValidateDisplayValue.
bool TcxCustomMaskEditProperties::IsEditValueValid(Variant& editValue, bool editFocused)
{
    return IsMasked() || TcxCustomTextEditProperties::IsEditValueValid(editValue, editFocused);
}

bool TcxCustomMaskEditProperties::UseLookupData() const
{
    return !IsMasked() && TcxCustomTextEditProperties::UseLookupData();
}

void TcxCustomMaskEditProperties::MaxLengthChanged()
{
    if (!IsMasked()) {
        TcxCustomTextEditProperties::MaxLengthChanged();
        return;
    }
    // A masked editor's length is the mask's: the limit goes back to 0.
    if (maxLengthResetting_)
        return;
    // SetMaxLength may lead back into this method, and the flag makes that inner call return at
    // once. It is cleared only in the closing step, just before EndUpdate, so the next real change
    // of the limit is handled again.
    maxLengthResetting_ = true;
    rtl::ChangeInUpdate(
        *this, [this] { SetMaxLength(0); },
        [this] {
            maxLengthResetting_ = false;
            EndUpdate();
        });
}

// Kind and mask are compared although Changed already drops the cache, because the mask in effect
// can come from the provider, whose default may change without any call to Changed. The settings
// need no comparison: they are applied again before each use.
bool TcxCustomMaskEditProperties::TemporaryModeFits() const
{
    return temporaryMode_ && temporaryMode_->GetMaskKind() == maskKind_ &&
           temporaryMode_->Mask() == Utf8ToUtf16(GetEditMask());
}

void TcxCustomMaskEditProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue,
                                                      bool editFocused)
{
    IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider();
    // The base class formats the value if there is no mask, or if the editor is not focused and
    // the provider defines a display format. A focused masked editor always shows the mask's own
    // text.
    if (!IsMasked() || (!editFocused && provider && provider->IsDisplayFormatDefined(true))) {
        TcxCustomTextEditProperties::PrepareDisplayValue(editValue, displayValue, editFocused);
        return;
    }
    // One mode is kept between calls, so showing many values with the same mask compiles it once.
    if (!TemporaryModeFits())
        temporaryMode_ = CreateMode(nullptr);
    temporaryMode_->SetSettings(ModeSettings());
    const std::u16string text = Utf8ToUtf16(VarToStr(editValue));
    std::u16string shown;
    // GetUpdatedText is used in one case only: a standard mask, without focus, with
    // alwaysShowBlanksAndLiterals_ off. Expression kinds take GetFormattedText with or without
    // focus.
    if (editFocused || maskKind_ != emkStandard || alwaysShowBlanksAndLiterals_)
        shown = temporaryMode_->GetFormattedText(text);
    else
        shown = temporaryMode_->GetUpdatedText(text);
    displayValue = Variant(Utf16ToUtf8(shown));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                       IcxEditValidationTarget* edit)
{
    // An error found earlier keeps its own text. The mask is checked only if the target is a mask
    // editor with a live mode; any other target goes straight to the base class, which runs in
    // every case and receives the error flag as it stands.
    if (!error && IsMasked()) {
        auto* control = dynamic_cast<TcxCustomMaskEdit*>(edit);
        if (control && control->Mode() &&
            !control->Mode()->IsFullValidText(Utf8ToUtf16(VarToStr(displayValue)))) {
            error = true;
            errorText = cxGetResourceString(&scxMaskEditInvalidEditValue);
        }
    }
    TcxCustomTextEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

const TClassMeta* TcxCustomMaskEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxMaskEdit>().Meta();
}

// ---- filter helper and start-up -----------------------------------------------------------------

TcxCustomEditClass TcxFilterMaskEditHelper::GetFilterEditClass() const { return TcxCustomEditClass::Of<TcxMaskEdit>(); }

TcxCustomEditPropertiesClass TcxFilterMaskEditHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>();
}

TcxFilterControlOperators TcxFilterMaskEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* properties,
                                                                               TcxValueTypeClass valueTypeClass,
                                                                               bool extendedSet) const
{
    TcxFilterControlOperators result;
    for (TcxFilterControlOperator op : {fcoEqual, fcoNotEqual, fcoLess, fcoLessEqual, fcoGreater, fcoGreaterEqual,
                                        fcoBlanks, fcoNonBlanks})
        result.Include(op);
    auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
    // The two pattern operators need a string type and no active mask. For a string column with
    // the extended set that makes 14 operators unmasked and 12 masked; without a value type they
    // are left out.
    if ((!mask || !mask->IsMasked()) && valueTypeClass && valueTypeClass->IsString()) {
        result.Include(fcoLike);
        result.Include(fcoNotLike);
    }
    if (extendedSet)
        for (TcxFilterControlOperator op : {fcoBetween, fcoNotBetween, fcoInList, fcoNotInList})
            result.Include(op);
    return result;
}

void TcxFilterMaskEditHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    TcxFilterTextEditHelper::InitializeProperties(properties, editProperties, hasButtons);
    auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
    if (!mask)
        return;
    // The filter editor completes what an expression forces.
    if (mask->MaskKind() == emkRegExpr)
        mask->SetMaskKind(emkRegExprEx);
    // Selecting the whole text on entry is kept for unmasked filter editors. The switch of kind
    // above does not affect this test: both kinds are expressions, so SetMaskKind keeps the mask.
    mask->SetAutoSelect(!mask->IsMasked());
}

namespace cxMaskEditUnit {
namespace {
TcxEditKindUnit<TcxMaskEditProperties, TcxFilterMaskEditHelper, TcxMaskEdit> unit;
}

// The text editor's unit is started and ended through this one, because the filter helper here
// builds on TcxFilterTextEditHelper.
void Initialize() { unit.Initialize(&scxSEditRepositoryMaskItem, [] { cxTextEditUnit::Initialize(); }); }
void Finalize() { unit.Finalize([] { cxTextEditUnit::Finalize(); }); }
} // namespace cxMaskEditUnit

} // namespace cx
