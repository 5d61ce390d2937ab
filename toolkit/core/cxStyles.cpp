/*
 * Keeps display styles (colour, text colour, font, bitmap), the repository that lists and frees
 * them, and the slot collections that use them. A collection stores its own styles by slot index
 * and looks up empty slots in its style sheet, whose styles may in turn have a sheet. A change in
 * a style goes to its listeners, from there through DoChanged to the slots concerned, and from a
 * sheet's styles on to the users of that sheet. Drawing parameters are put together attribute by
 * attribute, from a given style, the slot's style and then defaults. Links are undone in
 * BeforeDestruction, while the objects are still whole.
 */
#include "toolkit/core/cxStyles.h"

#include "platform/rtl/Updates.h"
#include "toolkit/core/cxSortedSearch.h"
#include "toolkit/core/cxStylesDetail.h"

#include <algorithm>


namespace cx {

namespace {
// Does nothing when the item is not in the list, which callers rely on when an object may already
// have removed itself.
template <class T>
void EraseOne(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

template <class T>
bool Contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

// --- TcxCustomStyle -----------------------------------------------------------------------------
TcxCustomStyle::~TcxCustomStyle() { SetStyleRepository(nullptr); }

// The users are told here and not in the destructor because they still call back into the style,
// and at this point its derived parts exist. The destructor then finds no repository left to
// leave.
void TcxCustomStyle::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    LetUsersGo();
}

void TcxCustomStyle::Withdraw()
{
    TComponent::Withdraw();
    LetUsersGo();
}

// Every user drops the style, and it leaves its repository.
void TcxCustomStyle::LetUsersGo()
{
    while (!listeners_.empty()) {
        // The old size is compared first, so back() is not read from a list that the call has just
        // emptied.
        std::size_t before = listeners_.size();
        IcxStyleChangeListener* last = listeners_.back();
        last->StyleRemoved(this);
        // A listener that did not remove itself must not keep the loop going.
        if (listeners_.size() == before && listeners_.back() == last)
            listeners_.pop_back();
    }
    SetStyleRepository(nullptr);
}

void TcxCustomStyle::Changed()
{
    // Inside an update the change is only noted, and the outermost EndUpdate sends one
    // notification for any number of changes.
    if (updateCount_ > 0) {
        pendingChange_ = true;
        return;
    }
    // Listeners may come and go while they are being told. The copy keeps the loop valid, the
    // check skips a listener that an earlier one has removed, and listeners added meanwhile are
    // not told in this round.
    std::vector<IcxStyleChangeListener*> listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (Contains(listeners_, *it))
            (*it)->StyleChanged(this);
}

void TcxCustomStyle::EndUpdate()
{
    // A call without a matching begin is ignored, so the counter does not go below zero.
    if (updateCount_ > 0 && --updateCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        Changed();
    }
}

void TcxCustomStyle::AddListener(IcxStyleChangeListener* listener)
{
    // A listener is listed once however often it is added, and a single RemoveListener therefore
    // ends the listening.
    if (listener && !Contains(listeners_, listener))
        listeners_.push_back(listener);
}

void TcxCustomStyle::RemoveListener(IcxStyleChangeListener* listener)
{
    // From the end: listeners mostly leave in the reverse order they came, each listed once.
    rtl::EraseLast(listeners_, listener);
}

int TcxCustomStyle::Index() const { return repository_ ? repository_->StyleIndexOf(const_cast<TcxCustomStyle*>(this)) : -1; }

void TcxCustomStyle::SetStyleRepository(TcxStyleRepository* value)
{
    if (value == repository_)
        return;
    // RemoveItem sets repository_ to null and AddItem sets it to the new repository, so the old
    // one must be left before the new one is joined.
    if (repository_)
        repository_->RemoveItem(this);
    if (value)
        value->AddItem(this);
}

TComponent* TcxCustomStyle::GetParentComponent() { return repository_; }

void TcxCustomStyle::SetParentComponent(TComponent* parent) { SetRepositoryFromParent(*this, parent); }

// --- TcxStyle -----------------------------------------------------------------------------------
namespace {
void RegisterStyleProperties()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<TPropInfo> props;
    TPropInfo assigned;
    assigned.Name = "AssignedValues";
    assigned.Kind = tkSet;
    assigned.SetSize = 1;
    assigned.EnumNames = {"svBitmap", "svColor", "svFont", "svTextColor"};
    // The flags travel as an integer in which bit i stands for the value with ordinal i, and
    // EnumNames has to keep the same order. The number 6 has bits 1 and 2 set, which are svColor
    // and svFont. The setter ignores higher bits.
    assigned.Get = [](TObject* o) { return Variant(static_cast<std::int64_t>(static_cast<TcxStyle*>(o)->AssignedValues().Bits())); };
    assigned.Set = [](TObject* o, const Variant& v) {
        TcxStyleValues values;
        for (int i = 0; i < 4; ++i)
            if (v.ToInt64() & (1 << i))
                values.Include(static_cast<TcxStyleValue>(i));
        static_cast<TcxStyle*>(o)->SetAssignedValues(values);
    };
    props.push_back(assigned);
    props.push_back(PublishedProp<TcxStyle>("Color", tkInteger, &TcxStyle::Color, &TcxStyle::SetColor));
    props.push_back(PublishedObjectProp<TcxStyle>("Bitmap", &TcxStyle::Bitmap, &TcxStyle::SetBitmap));
    props.push_back(PublishedObjectProp<TcxStyle>("Font", &TcxStyle::Font, &TcxStyle::SetFont));
    props.push_back(PublishedProp<TcxStyle>("TextColor", tkInteger, &TcxStyle::TextColor, &TcxStyle::SetTextColor));
    RegisterPublishedProperties(TcxStyle::StaticClass(), std::move(props));
    TcxCustomStyleClass::Of<TcxStyle>();
}
} // namespace

TcxStyle::TcxStyle(TComponent* owner)
    : TcxCustomStyle(owner), bitmap_(std::make_unique<TBitmap>()), font_(std::make_unique<TFont>())
{
    RegisterStyleProperties();
    // The handler is attached after the font has been created, so the creation itself does not
    // mark the font as assigned.
    font_->OnChange = Event<void(TObject*)>(this, &TcxStyle::FontChanged);
}

// font_ is destroyed only after this body, and clearing the handler keeps it from calling into a
// style that is already being taken down.
TcxStyle::~TcxStyle() { font_->OnChange = {}; }

// Changes only the flags and leaves colours, font and bitmap as they are. A reader has to test the
// flag before using a value, because a stored colour can be unassigned.
void TcxStyle::SetAssignedValues(TcxStyleValues value)
{
    if (value != assignedValues_) {
        assignedValues_ = value;
        Changed();
    }
}

void TcxStyle::SetColor(TColor value)
{
    // An equal value ends the call before the flags are touched. If the colour is 255 and its flag
    // was removed through SetAssignedValues, setting 255 again does not bring the flag back.
    if (value == color_)
        return;
    color_ = value;
    if (value == clDefault)
        assignedValues_.Exclude(svColor);
    else
        assignedValues_.Include(svColor);
    Changed();
}

void TcxStyle::SetTextColor(TColor value)
{
    if (value == textColor_)
        return;
    textColor_ = value;
    if (value == clDefault)
        assignedValues_.Exclude(svTextColor);
    else
        assignedValues_.Include(svTextColor);
    Changed();
}

void TcxStyle::SetBitmap(TBitmap* value)
{
    // Null empties the bitmap instead of replacing the object, so the object returned by Bitmap()
    // stays the same.
    if (value)
        bitmap_->Assign(value);
    else
        bitmap_->SetSize(0, 0);
    BitmapChanged();
}

// Derives the flag from the bitmap's content. Code that alters the object returned by Bitmap() in
// place has to call this afterwards, as the INI loader does.
void TcxStyle::BitmapChanged()
{
    if (bitmap_->GetEmpty())
        assignedValues_.Exclude(svBitmap);
    else
        assignedValues_.Include(svBitmap);
    Changed();
}

void TcxStyle::SetFont(TFont* value)
{
    if (value)
        font_->Assign(value);   // FontChanged follows through OnChange
}

void TcxStyle::FontChanged(TObject*)
{
    // Every change reported by the font counts as an assignment, even one back to the default
    // look. Only SetAssignedValues and RestoreDefaults take the flag away.
    assignedValues_.Include(svFont);
    Changed();
}

void TcxStyle::Assign(TPersistent* source)
{
    auto* style = dynamic_cast<TcxStyle*>(source);
    if (!style) {
        TcxCustomStyle::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SetBitmap(style->Bitmap());
            SetColor(style->Color());
            SetFont(style->Font());
            SetTextColor(style->TextColor());
            // The flags must be copied last. SetFont can switch svFont on through FontChanged, and
            // the other setters derive their flags from the values, while the source may hold
            // values it does not have assigned.
            SetAssignedValues(style->AssignedValues());
        },
        [this] { EndUpdate(); });
}

void TcxStyle::RestoreDefaults()
{
    // The fields are written directly instead of through the setters, so one Changed covers them
    // all. The font object keeps its last settings and only loses its flag.
    assignedValues_ = {};
    bitmap_->SetSize(0, 0);
    color_ = clDefault;
    textColor_ = clDefault;
    Changed();
}

// --- TcxStyleRepository -------------------------------------------------------------------------
TcxStyleRepository::~TcxStyleRepository()
{
    Clear();
    ClearStyleSheets();
}

void TcxStyleRepository::BeforeDestruction()
{
    // Styles go before sheets, so the styles objects inside the sheets still exist when
    // StyleRemoved reaches them. Everything listed is freed, whoever owns it.
    Clear();
    ClearStyleSheets();
    TComponent::BeforeDestruction();
}

TcxCustomStyle* TcxStyleRepository::CreateItem(TcxCustomStyleClass styleClass) { return CreateItemEx(styleClass, this); }

// Owner and repository are separate: the owner is the component the style belongs to, while the
// repository lists it and frees it in Clear.
TcxCustomStyle* TcxStyleRepository::CreateItemEx(TcxCustomStyleClass styleClass, TComponent* owner)
{
    TcxCustomStyle* style = styleClass.Create(owner);
    style->SetStyleRepository(this);
    return style;
}

TcxCustomStyleSheet* TcxStyleRepository::CreateStyleSheet(TcxCustomStyleSheetClass styleSheetClass)
{
    return CreateStyleSheetEx(styleSheetClass, this);
}

TcxCustomStyleSheet* TcxStyleRepository::CreateStyleSheetEx(TcxCustomStyleSheetClass styleSheetClass, TComponent* owner)
{
    TcxCustomStyleSheet* sheet = styleSheetClass.Create(owner);
    sheet->SetStyleRepository(this);
    return sheet;
}

int TcxStyleRepository::StyleIndexOf(TcxCustomStyle* style) const
{
    auto it = std::find(styles_.begin(), styles_.end(), style);
    return it == styles_.end() ? -1 : static_cast<int>(it - styles_.begin());
}

int TcxStyleRepository::StyleSheetIndexOf(TcxCustomStyleSheet* styleSheet) const
{
    auto it = std::find(styleSheets_.begin(), styleSheets_.end(), styleSheet);
    return it == styleSheets_.end() ? -1 : static_cast<int>(it - styleSheets_.begin());
}

void TcxStyleRepository::Clear()
{
    while (!styles_.empty()) {
        TcxCustomStyle* last = styles_.back();
        last->Free();
        // Usually finds nothing, since a style leaves its repository in LetUsersGo while being
        // freed. It makes sure the loop moves on, and only compares the pointer.
        EraseOne(styles_, last);
    }
}

void TcxStyleRepository::ClearStyleSheets()
{
    while (!styleSheets_.empty()) {
        TcxCustomStyleSheet* last = styleSheets_.back();
        last->Free();
        EraseOne(styleSheets_, last);
    }
}

int TcxStyleRepository::GetScaledValue(int value) const
{
    int screen = cxGetScreenPixelsPerInch(false);
    // A PixelsPerInch of 0 means there is nothing to scale from, and it must not reach the
    // division below.
    if (!Scalable || PixelsPerInch == 0 || screen == PixelsPerInch)
        return value;
    // With PixelsPerInch 96 and a screen of 144, a value of 10 becomes 10 * 144 / 96 = 15. MulDiv
    // rounds to the nearest whole number, so 5 becomes 8.
    return MulDiv(value, screen, PixelsPerInch);
}

// Does not take the style out of another repository. Moves have to go through SetStyleRepository,
// which does that first.
void TcxStyleRepository::AddItem(TcxCustomStyle* style)
{
    if (!Contains(styles_, style))
        styles_.push_back(style);
    style->repository_ = this;
}

void TcxStyleRepository::RemoveItem(TcxCustomStyle* style)
{
    EraseOne(styles_, style);
    style->repository_ = nullptr;
}

void TcxStyleRepository::AddStyleSheet(TcxCustomStyleSheet* sheet)
{
    if (!Contains(styleSheets_, sheet))
        styleSheets_.push_back(sheet);
    sheet->repository_ = this;
}

void TcxStyleRepository::RemoveStyleSheet(TcxCustomStyleSheet* sheet)
{
    EraseOne(styleSheets_, sheet);
    sheet->repository_ = nullptr;
}

// --- TcxCustomStyles ----------------------------------------------------------------------------
TcxCustomStyles::TcxCustomStyles(TPersistent* owner) : TcxInterfacedPersistent(owner) {}

TcxCustomStyles::~TcxCustomStyles()
{
    // Plain deletion, as by the unique_ptr in a style sheet, does not run BeforeDestruction by
    // itself. The flag keeps the work from being done twice.
    if (!destroying_)
        BeforeDestruction();
}

void TcxCustomStyles::BeforeDestruction()
{
    // Set first, because DoChanged then stays silent while the slots are emptied and the sheet is
    // released.
    destroying_ = true;
    while (!items_.empty())
        Delete(Count() - 1);
    SetStyleSheet(nullptr);
    TcxInterfacedPersistent::BeforeDestruction();
}

// Needs items_ sorted by slot index without duplicates. With slots 1, 4 and 7, looking for 4 gives
// true and position 1, and looking for 5 gives false and position 2, the place where SetValue
// inserts it.
bool TcxCustomStyles::Find(int index, int& position) const
{
    auto compare = [&](int i) {
        const int slot = items_[static_cast<std::size_t>(i)]->Index;
        return slot < index ? -1 : slot > index ? 1 : 0;
    };
    return HalvingSearch(0, Count() - 1, compare, position);
}

bool TcxCustomStyles::OwnerIsWriting()
{
    auto* component = dynamic_cast<TComponent*>(GetOwner());
    return component && component->ComponentState().Contains(csWriting);
}

TcxCustomStyle* TcxCustomStyles::GetValue(int index)
{
    int position;
    if (Find(index, position))
        return items_[static_cast<std::size_t>(position)]->Item;
    // An empty slot is answered by the sheet, and by that sheet's own sheet in turn. While the
    // owner is being written only the object's own styles count, so that borrowed ones are not
    // saved as its own.
    if (styleSheet_ && !OwnerIsWriting())
        return styleSheet_->Styles()->GetValue(index);
    return nullptr;
}

// A collection on an inherited form that refers to its ancestor's style takes the style of the
// same name on its own form.
TcxCustomStyle* TcxCustomStyles::InheritedFormStyle(TcxCustomStyle* value)
{
    if (!value || value->Name().empty())
        return value;
    // The topmost owner stands for the form. The style is exchanged only if it belongs to another
    // component whose class the form's class descends from, which is the case of an inherited
    // form.
    TPersistent* top = this;
    while (TPersistent* next = top->GetOwner())
        top = next;
    auto* topComponent = dynamic_cast<TComponent*>(top);
    TComponent* styleOwner = value->Owner();
    if (!topComponent || !styleOwner || topComponent == styleOwner
        || !topComponent->InheritsFrom(styleOwner->ClassType()))
        return value;
    // If the form has no component of that name the result is null, and SetValue then treats the
    // call as clearing the slot.
    TComponent* found = topComponent->FindComponent(value->Name());
    if (found && !dynamic_cast<TcxCustomStyle*>(found))
        throw EConvertError("Invalid class typecast");
    return static_cast<TcxCustomStyle*>(found);
}

void TcxCustomStyles::SetValue(int index, TcxCustomStyle* value)
{
    value = InheritedFormStyle(value);
    // GetValue also looks into the style sheet. Setting the style the sheet already supplies
    // therefore stores nothing here, and setting null on a slot only the sheet fills changes
    // nothing, so null cannot hide the sheet's style.
    if (value == GetValue(index))
        return;
    int position;
    if (Find(index, position)) {
        auto& item = items_[static_cast<std::size_t>(position)];
        item->Item->RemoveListener(this);
        if (value) {
            item->Item = value;
            value->AddListener(this);
        } else
            items_.erase(items_.begin() + position);
        DoChanged(index);
    } else if (value) {
        items_.insert(items_.begin() + position, std::make_unique<TcxCustomStylesItem>(index, value));
        value->AddListener(this);
        DoChanged(index);
    }
}

void TcxCustomStyles::Delete(int position)
{
    // The item is moved out before the erase because its style and index are still needed
    // afterwards. A position out of range throws from at() before anything has changed.
    auto item = std::move(items_.at(static_cast<std::size_t>(position)));
    items_.erase(items_.begin() + position);
    item->Item->RemoveListener(this);
    DoChanged(item->Index);
}

void TcxCustomStyles::Clear()
{
    while (!items_.empty())
        Delete(Count() - 1);
}

void TcxCustomStyles::EndUpdate()
{
    if (updateCount_ == 0 || --updateCount_ > 0)
        return;
    std::vector<int> pending;
    // The list is swapped out first, so that changes postponed by a handler during the loop go
    // into a fresh list.
    pending.swap(pending_);
    for (int index : pending)
        DoChanged(index);
}

void TcxCustomStyles::DoChanged(int index)
{
    if (destroying_)
        return;
    if (updateCount_ > 0) {
        // Each slot is noted once. Two changes to slot 3 and one to slot 5 leave 3 and 5 pending,
        // and EndUpdate reports each of them once.
        if (!Contains(pending_, index))
            pending_.push_back(index);
        return;
    }
    Changed(index);
    // If this object belongs to a style sheet, the sheet repeats the change for its users, which
    // may have left that slot to it.
    if (ownerStyleSheet_)
        ownerStyleSheet_->DoStyleChanged(index);
}

void TcxCustomStyles::StyleChanged(TcxCustomStyle* sender)
{
    // The slots are collected before the first DoChanged, since a handler may alter items_ and
    // break a loop running over it.
    std::vector<int> changedSlots;
    for (const auto& item : items_)
        if (item->Item == sender)
            changedSlots.push_back(item->Index);
    for (int index : changedSlots)
        DoChanged(index);
}

void TcxCustomStyles::StyleRemoved(TcxCustomStyle* sender)
{
    // Runs from the end so that a deletion does not shift the positions still to come. The test
    // against Count() is repeated because Delete reports a change, and a handler may remove more
    // items.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count() && items_[static_cast<std::size_t>(i)]->Item == sender)
            Delete(i);
}

void TcxCustomStyles::Assign(TPersistent* source)
{
    // Takes over the source's style sheet only; the styles in this object's own slots stay.
    if (auto* styles = dynamic_cast<TcxCustomStyles*>(source))
        SetStyleSheet(styles->StyleSheet());
    else
        TcxInterfacedPersistent::Assign(source);
}

bool TcxCustomStyles::IsValidStyleSheet(TcxCustomStyleSheet* styleSheet)
{
    if (!styleSheet)
        return true;
    // The sheet's styles class must be exactly this object's class, not a descendant, so that a
    // slot index means the same in both.
    if (styleSheet == ownerStyleSheet_ || styleSheet->GetStylesClass().Meta() != &ClassType())
        return false;
    if (ownerStyleSheet_) {
        // Follows the sheets from the new one onward and refuses a link that would close a ring,
        // on which GetValue would never end. If this object belongs to sheet A, then B is refused
        // when B uses C and C uses A. The seen list ends the walk on a ring that does not include
        // A.
        std::vector<TcxCustomStyleSheet*> seen;
        for (TcxCustomStyleSheet* s = styleSheet; s && !Contains(seen, s); s = s->Styles()->StyleSheet()) {
            if (s == ownerStyleSheet_)
                return false;
            seen.push_back(s);
        }
    }
    return true;
}

// Adds the slots filled anywhere along the chain of sheets, each once. The list is not cleared, so
// two chains can be merged by calling it twice.
void TcxCustomStyles::CollectSheetIndexes(TcxCustomStyleSheet* sheet, std::vector<int>& indexes)
{
    std::vector<TcxCustomStyleSheet*> seen;
    for (TcxCustomStyleSheet* s = sheet; s && !Contains(seen, s); s = s->Styles()->StyleSheet()) {
        seen.push_back(s);
        for (int i = 0; i < s->Styles()->Count(); ++i)
            if (!Contains(indexes, s->Styles()->Items(i)->Index))
                indexes.push_back(s->Styles()->Items(i)->Index);
    }
}

void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* value)
{
    // An unsuitable sheet is ignored without an error, and the present one stays.
    if (value == styleSheet_ || !IsValidStyleSheet(value))
        return;
    // Both the old and the new chain count, since a slot can lose a style as well as gain one. If
    // the old sheet fills slots 1 and 3 and the new one 3 and 5, then 1, 3 and 5 are reported. The
    // old chain has to be read before styleSheet_ is replaced, and the reports come last so that
    // handlers see the new sheet.
    std::vector<int> indexes;
    if (!destroying_)
        CollectSheetIndexes(styleSheet_, indexes);
    CollectSheetIndexes(value, indexes);
    if (styleSheet_)
        styleSheet_->RemoveStyles(this);
    styleSheet_ = value;
    if (styleSheet_)
        styleSheet_->AddStyles(this);
    for (int index : indexes)
        DoChanged(index);
}

// --- TcxStyles ----------------------------------------------------------------------------------
bool UseStyle(TcxStyle* style, TcxStyleValue value) { return style && style->AssignedValues().Contains(value); }

// The set says which fields of params are already filled, and those are left alone. Callers go
// from the most important style to the least, passing the returned set on: if the first style
// gives the colour, a second one can still add font, text colour and bitmap. A style being
// destroyed contributes nothing.
TcxStyleValues CombineParamsWithStyle(TcxStyle* style, TcxStyleValues values, TcxViewParams& params)
{
    TcxStyleValues all{svBitmap, svColor, svFont, svTextColor};
    if (!style || values == all || style->ComponentState().Contains(csDestroying))
        return values;
    if (!values.Contains(svColor) && UseStyle(style, svColor)) {
        params.Color = style->Color();
        values.Include(svColor);
    }
    if (!values.Contains(svFont) && UseStyle(style, svFont) && style->Font()) {
        params.Font = style->Font();
        values.Include(svFont);
    }
    if (!values.Contains(svTextColor) && UseStyle(style, svTextColor)) {
        params.TextColor = style->TextColor();
        values.Include(svTextColor);
    }
    if (!values.Contains(svBitmap) && UseStyle(style, svBitmap)) {
        params.Bitmap = style->Bitmap();
        values.Include(svBitmap);
    }
    return values;
}

void TcxStyles::GetViewParams(int index, TObject* data, TcxStyle* style, TcxViewParams& params)
{
    TcxStyle* slot = GetValue(index);
    // Each attribute is chosen on its own. If the given style assigns only a colour and the slot's
    // style a colour and a text colour, the colour comes from the first, the text colour from the
    // second and the font from the defaults.
    auto pick = [&](TcxStyleValue value) -> TcxStyle* {
        return UseStyle(style, value) ? style : UseStyle(slot, value) ? slot : nullptr;
    };
    TcxStyle* s = pick(svColor);
    params.Color = s ? s->Color() : clDefault;
    s = pick(svTextColor);
    params.TextColor = s ? s->TextColor() : clDefault;
    s = pick(svFont);
    params.Font = s ? s->Font() : nullptr;
    s = UseBitmapInViewParams ? pick(svBitmap) : nullptr;
    params.Bitmap = s ? s->Bitmap() : nullptr;
    bool missing = (UseBitmapInViewParams && !params.Bitmap) || params.Color == clDefault || !params.Font
        || params.TextColor == clDefault;
    if (!missing)
        return;
    // Defaults go into a separate object so that they cannot overwrite what the styles supplied.
    // They are requested only when something is missing, and clDefault counts as missing even if a
    // style assigned it.
    TcxViewParams defaults;
    GetDefaultViewParams(index, data, defaults);
    if (UseBitmapInViewParams && !params.Bitmap)
        params.Bitmap = defaults.Bitmap;
    if (params.Color == clDefault)
        params.Color = defaults.Color;
    if (!params.Font)
        params.Font = defaults.Font;
    if (params.TextColor == clDefault)
        params.TextColor = defaults.TextColor;
}

void TcxStyles::GetDefaultViewParams(int index, TObject*, TcxViewParams& params)
{
    params.Bitmap = nullptr;
    // Remembers the highest slot whose defaults were asked for, which is where DefaultFontChanged
    // stops. An override has to call this method for its slots to be counted.
    maxDefaultIndex_ = std::max(maxDefaultIndex_, index);
}

bool TcxStyles::IsDefaultFont(int index) { return !UseStyle(GetValue(index), svFont); }

void TcxStyles::DefaultFontChanged(TPersistent*, TFont* font)
{
    for (int i = 0; i <= maxDefaultIndex_; ++i) {
        if (!IsDefaultFont(i))
            continue;
        TcxViewParams params;
        // Overrides have to cope with null data, which is what they get here. Only slots whose
        // default font is the very object that changed are reported.
        GetDefaultViewParams(i, nullptr, params);
        if (params.Font == font)
            DoChanged(i);
    }
}

TBitmap* TcxStyles::GetBitmap(int index)
{
    TcxStyle* style = GetValue(index);
    // The flag alone is not enough, because SetAssignedValues can set it while the bitmap is
    // empty. Callers get null in that case.
    return UseStyle(style, svBitmap) && !style->Bitmap()->GetEmpty() ? style->Bitmap() : nullptr;
}

} // namespace cx
