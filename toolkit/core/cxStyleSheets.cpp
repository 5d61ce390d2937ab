// Style sheets, the style-sheet class list and the style-sheet INI files of cxStyles.
#include <algorithm>
#include <set>

#include "platform/rtl/FileSave.h"
#include "platform/rtl/MemIniFile.h"
#include "toolkit/core/cxStyles.h"
#include "toolkit/core/cxStylesDetail.h"
#include "platform/vcl/BitmapStreams.h"

namespace cx {

// --- TcxCustomStyleSheet ------------------------------------------------------------------------
TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* owner) : TcxComponent(owner)
{
    // The flag is settled once, at creation, from the owner's state at that moment. A sheet made
    // without an owner does not get it.
    BuiltIn = owner && owner->ComponentState().Contains(csDesigning);
}

TcxCustomStyleSheet::~TcxCustomStyleSheet() { SetStyleRepository(nullptr); }

void TcxCustomStyleSheet::BeforeDestruction()
{
    if (!GetIsDestroying())
        Destroying();
    // The users must go while styles_ still exists. A user's SetStyleSheet(nullptr) walks this
    // sheet's Styles() to learn which slots change, and Styles() would build a new object if
    // styles_ had already been reset.
    LetUsersGo();
    styles_.reset();
    TcxComponent::BeforeDestruction();
}

void TcxCustomStyleSheet::Withdraw()
{
    cxClearObjectLinks(this);
    TcxComponent::Withdraw();
    LetUsersGo();
}

// Every styles object that uses the sheet drops it, and it leaves its repository.
void TcxCustomStyleSheet::LetUsersGo()
{
    // SetStyleSheet(nullptr) makes the user call RemoveStyles, which shortens users_, so the back
    // entry is taken until none is left. The test after the call drops an entry that is still
    // there, so a user that no longer points to this sheet cannot keep the loop going.
    while (!users_.empty()) {
        TcxCustomStyles* last = users_.back();
        last->SetStyleSheet(nullptr);
        if (!users_.empty() && users_.back() == last)
            users_.pop_back();
    }
    SetStyleRepository(nullptr);
}

// Made on first use, so that the class a descendant names is the one created.
TcxCustomStyles* TcxCustomStyleSheet::Styles()
{
    if (!styles_) {
        styles_.reset(GetStylesClass().Create(this));
        // Through this link DoChanged in the styles object forwards slot changes to the sheet, and
        // IsValidStyleSheet refuses sheets that lead back here. It is set after creation, so code
        // that runs inside Create does not have it yet.
        styles_->ownerStyleSheet_ = this;
    }
    return styles_.get();
}

std::string TcxCustomStyleSheet::GetCaption() const { return caption_.empty() ? Name() : caption_; }

void TcxCustomStyleSheet::SetCaption(const std::string& value)
{
    if (value == caption_)
        return;
    // A caption that matches the component name, ignoring case, is stored as empty, and GetCaption
    // then returns Name(). For a sheet named Sheet1, setting "SHEET1" clears the caption, and
    // after a rename to Sheet2 the caption reads Sheet2.
    if (AnsiSameText(value, Name()))
        caption_.clear();
    else
        caption_ = value;
}

void TcxCustomStyleSheet::Assign(TPersistent* source)
{
    if (auto* sheet = dynamic_cast<TcxCustomStyleSheet*>(source)) {
        caption_ = sheet->caption_;
        // TcxCustomStyles::Assign takes over only the link to a further style sheet, not the
        // styles in the slots. CopyFrom is the method that duplicates those.
        Styles()->Assign(sheet->Styles());
    } else
        TcxComponent::Assign(source);
}

// Fills the slots with new copies, so later changes to the source's styles do not reach this
// sheet. Only slots the source fills itself are copied, not those it gets from a sheet of its own,
// and slots that are empty there keep their present style here.
void TcxCustomStyleSheet::CopyFrom(TcxCustomStyleSheet* styleSheet)
{
    if (!styleSheet || styleSheet->GetStylesClass() != GetStylesClass())
        return;
    TcxCustomStyles* source = styleSheet->Styles();
    for (int i = 0; i < source->Count(); ++i) {
        TcxCustomStylesItem* item = source->Items(i);
        // The copy is made with the actual class of the source style, so a descendant of TcxStyle
        // stays that descendant. TcxStyle is used when no class can be had from the metadata.
        TcxCustomStyleClass cls = TcxCustomStyleClass::FromMeta(&item->Item->ClassType());
        if (!cls)
            cls = TcxCustomStyleClass::Of<TcxStyle>();
        // With a repository the copy is listed there and belongs to the repository's owner.
        // Without one it belongs to the owner of this sheet.
        TcxCustomStyle* style = repository_ ? repository_->CreateItemEx(cls, repository_->Owner()) : cls.Create(Owner());
        style->Assign(item->Item);
        Styles()->SetValue(item->Index, style);
    }
}

void TcxCustomStyleSheet::DoStyleChanged(int index)
{
    // The loop runs over a copy because a change handler may add or remove users. A user that is
    // itself the styles object of another sheet passes the change on to that sheet's users, so it
    // travels down the whole chain.
    std::vector<TcxCustomStyles*> users = users_;
    for (TcxCustomStyles* styles : users)
        styles->DoChanged(index);
    UpdateFakeLinks();
}

void TcxCustomStyleSheet::GetFakeComponentLinks(TList* list)
{
    // styles_ is tested directly instead of through Styles(), so asking for links does not create
    // the styles object.
    if (!Owner() || !styles_)
        return;
    for (int i = 0; i < styles_->Count(); ++i) {
        TComponent* owner = styles_->Items(i)->Item->Owner();
        if (owner != Owner() && list->IndexOf(owner) < 0)
            list->Add(owner);
    }
}

int TcxCustomStyleSheet::Index() const
{
    return repository_ ? repository_->StyleSheetIndexOf(const_cast<TcxCustomStyleSheet*>(this)) : -1;
}

void TcxCustomStyleSheet::SetStyleRepository(TcxStyleRepository* value)
{
    if (value == repository_)
        return;
    // The repository writes repository_ itself in both calls. The old one has to be left first,
    // since RemoveStyleSheet sets the field to null and would otherwise wipe out the new link.
    if (repository_)
        repository_->RemoveStyleSheet(this);
    if (value)
        value->AddStyleSheet(this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() { return repository_; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* parent) { SetRepositoryFromParent(*this, parent); }

void TcxCustomStyleSheet::AddStyles(TcxCustomStyles* styles)
{
    if (std::find(users_.begin(), users_.end(), styles) == users_.end())
        users_.push_back(styles);
}

void TcxCustomStyleSheet::RemoveStyles(TcxCustomStyles* styles) { std::erase(users_, styles); }

// --- the style-sheet class list -----------------------------------------------------------------
namespace {
std::vector<TcxCustomStyleSheetClass>*& SheetClasses()
{
    // The pointer is handed out by reference so that registering can create the list and Finalize
    // can delete it and set it back to null. Readers must treat null as an empty list.
    static std::vector<TcxCustomStyleSheetClass>* list = nullptr;
    return list;
}
} // namespace

void RegisterStyleSheetClass(TcxCustomStyleSheetClass styleSheetClass)
{
    auto*& list = SheetClasses();
    if (!list)
        list = new std::vector<TcxCustomStyleSheetClass>;
    if (std::find(list->begin(), list->end(), styleSheetClass) == list->end())
        list->push_back(styleSheetClass);
}

void UnregisterStyleSheetClass(TcxCustomStyleSheetClass styleSheetClass)
{
    if (auto* list = SheetClasses())
        std::erase(*list, styleSheetClass);
}

void GetRegisteredStyleSheetClasses(std::vector<TcxCustomStyleSheetClass>& list)
{
    list.clear();
    if (auto* registered = SheetClasses())
        list = *registered;
}

namespace cxStylesUnit {
namespace {
int initCount = 0;
}
void Initialize()
{
    // Calls are counted, so only the first Initialize registers and only the matching last
    // Finalize frees the class list. A surplus Finalize does nothing.
    if (initCount++ == 0) {
        TcxCustomStyleClass::Of<TcxStyle>();
        RegisterClassMeta(TcxStyle::StaticClass());
    }
}
void Finalize()
{
    if (initCount > 0 && --initCount == 0) {
        delete SheetClasses();
        SheetClasses() = nullptr;
    }
}
} // namespace cxStylesUnit

// --- building a sheet's styles from another's --------------------------------------------------
std::vector<const TPropInfo*> cxStyleSlotProperties(const TClassMeta& stylesClass)
{
    std::vector<const TPropInfo*> slots_;
    // A slot is a readable property declared with exactly the class TcxStyle. One declared with a
    // descendant class does not pass the address comparison.
    for (const TPropInfo* p : GetPropList(stylesClass))
        if (p->Kind == tkClass && p->PropClass == &TcxStyle::StaticClass() && p->GetObject)
            slots_.push_back(p);
    std::stable_sort(slots_.begin(), slots_.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->Name, b->Name) < 0; });
    return slots_;
}

namespace {
TcxStyle* SlotStyle(const TPropInfo* slot, TcxCustomStyles* styles)
{
    return dynamic_cast<TcxStyle*>(slot->GetObject(styles));
}

void SetSlot(const TPropInfo* slot, TcxCustomStyles* styles, TcxStyle* style)
{
    if (slot->SetObject)
        slot->SetObject(styles, style);
}

TcxStyle* NewStyle(TcxStyleRepository* repository, TComponent* owner, const TcxStyleGetName& getName)
{
    auto cls = TcxCustomStyleClass::Of<TcxStyle>();
    // Without an owner CreateItem makes the repository the owner. In both cases the style ends up
    // in the repository's list.
    auto* style = static_cast<TcxStyle*>(owner ? repository->CreateItemEx(cls, owner) : repository->CreateItem(cls));
    // The name is asked for last because the callback receives the finished style.
    if (getName.Assigned())
        style->SetName(getName(style));
    return style;
}
} // namespace

// Works slot by slot. A slot empty in the source is emptied in the destination. A style the
// destination already has is overwritten in place, so its other users change with it. Otherwise a
// new style is made, but only if the destination has a repository and the source style has an
// assigned value. Null sheets or differing styles classes end the call at once.
void CreateStyleSheetStyles(TcxCustomStyleSheet* dest, TcxCustomStyleSheet* source, TcxStyleGetName getStyleName)
{
    if (!dest || !source || dest->GetStylesClass() != source->GetStylesClass())
        return;
    dest->Styles();   // a styles class lists its slots once it exists
    source->Styles();
    for (const TPropInfo* slot : cxStyleSlotProperties(*dest->GetStylesClass().Meta())) {
        TcxStyle* from = SlotStyle(slot, source->Styles());
        TcxStyle* to = SlotStyle(slot, dest->Styles());
        if (!from)
            SetSlot(slot, dest->Styles(), nullptr);
        else if (to)
            to->Assign(from);
        else if (dest->StyleRepository() && !from->AssignedValues().Empty()) {
            TcxStyle* style = NewStyle(dest->StyleRepository(), dest->Owner(), getStyleName);
            style->Assign(from);
            SetSlot(slot, dest->Styles(), style);
        }
    }
}

// --- INI files ----------------------------------------------------------------------------------
namespace {
// The length is odd, so a piece can end in the middle of a two-digit byte. The pieces must
// therefore be joined before they are decoded.
constexpr std::size_t kBitmapPieceLength = 2047;

std::string ColorText(bool assigned, TColor color) { return assigned ? IntToStr(color) : "default"; }

// Gives the text that FillStyle reads back, with the parts in fixed order. A style with colour
// 255, no text colour and a bold 8 point Arial becomes "255,default,Arial,8,[B]". Without an
// assigned font the text ends after the second colour.
std::string StyleText(TcxStyle* style)
{
    TcxStyleValues values = style->AssignedValues();
    std::string text = ColorText(values.Contains(svColor), style->Color()) + ","
        + ColorText(values.Contains(svTextColor), style->TextColor());
    if (values.Contains(svFont)) {
        TFont* font = style->Font();
        TFontStyles fs = font->GetStyle();
        std::string letters;
        if (fs & FontStyle(fsBold)) letters += "B";
        if (fs & FontStyle(fsItalic)) letters += "I";
        if (fs & FontStyle(fsUnderline)) letters += "U";
        if (fs & FontStyle(fsStrikeOut)) letters += "S";
        text += "," + font->GetName() + "," + IntToStr(font->GetSize()) + ",[" + letters + "]";
    }
    return text;
}

TColor ParseColor(const std::string& text)
{
    return SameText(Trim(text), "default") ? clDefault : StrToInt(Trim(text));
}

// Takes the text apart from the left and stops early when parts are missing: "255" sets only the
// colour, "255,default" both colours. For "255,default,Arial,8,[BI]" the rest after the second
// comma is "Arial,8,[BI]", which gives name, size and letters.
void FillStyle(TcxStyle* style, const std::string& value)
{
    std::size_t comma = value.find(',');
    if (comma == std::string::npos) {
        style->SetColor(ParseColor(value));
        return;
    }
    style->SetColor(ParseColor(value.substr(0, comma)));
    std::string rest = value.substr(comma + 1);
    comma = rest.find(',');
    if (comma == std::string::npos) {
        style->SetTextColor(ParseColor(rest));
        return;
    }
    style->SetTextColor(ParseColor(rest.substr(0, comma)));
    std::string font = rest.substr(comma + 1);
    comma = font.find(',');
    // Without a further comma substr takes the whole remainder as the name. Size and letters then
    // stay empty, so the size is left as it was and the font styles are cleared.
    std::string name = font.substr(0, comma);
    std::string size, letters;
    if (comma != std::string::npos) {
        std::string tail = font.substr(comma + 1);
        std::size_t next = tail.find(',');
        size = tail.substr(0, next);
        letters = next == std::string::npos ? std::string() : tail.substr(next + 1);
    }
    TFont* f = style->Font();
    f->SetName(name);
    int points;
    if (TryStrToInt(Trim(size), points))
        f->SetSize(points);
    TFontStyles fs = 0;
    // The letters are searched for one by one, so the brackets and the order of the letters do not
    // matter.
    if (letters.find('B') != std::string::npos) fs |= FontStyle(fsBold);
    if (letters.find('I') != std::string::npos) fs |= FontStyle(fsItalic);
    if (letters.find('U') != std::string::npos) fs |= FontStyle(fsUnderline);
    if (letters.find('S') != std::string::npos) fs |= FontStyle(fsStrikeOut);
    f->SetStyle(fs);
    // A font equal to the default one sends no change: it is still the font given.
    style->SetAssignedValues(style->AssignedValues() + TcxStyleValues{svFont});
}

// Returns the number of keys written, bitmap pieces included, by which the caller decides whether
// to save. The section is named after the caption, so sheets saved together need different
// captions.
int WriteSheet(TMemIniFile& ini, TcxCustomStyleSheet* sheet)
{
    int written = 0;
    std::string section = sheet->GetCaption();
    sheet->Styles();   // a styles class lists its slots once it exists
    for (const TPropInfo* slot : cxStyleSlotProperties(*sheet->GetStylesClass().Meta())) {
        TcxStyle* style = SlotStyle(slot, sheet->Styles());
        if (!style)
            continue;
        ini.WriteString(section, slot->Name, StyleText(style));
        ++written;
        TBitmap* bitmap = style->Bitmap();
        if (!style->AssignedValues().Contains(svBitmap) || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1)
            continue;
        TMemoryStream stream;
        SaveBitmapToStream(bitmap, &stream);
        std::string hex = dxBinToHex(stream.Memory(), static_cast<int>(stream.Size()));
        // The pieces are numbered from 0 without gaps. A text of 5000 digits becomes three keys of
        // 2047, 2047 and 906 digits, ending in Bitmap0, Bitmap1 and Bitmap2.
        for (std::size_t i = 0, n = 0; i < hex.size(); i += kBitmapPieceLength, ++n, ++written)
            ini.WriteString(section, slot->Name + "Bitmap" + IntToStr(static_cast<std::int64_t>(n)),
                            hex.substr(i, kBitmapPieceLength));
    }
    return written;
}
} // namespace

void SaveStyleSheetsToIniFile(const std::string& fileName, const std::vector<TcxCustomStyleSheet*>& styleSheets)
{
    // Writes stay in memory until UpdateFile, so the file is untouched while the sheets are being
    // gone through.
    TMemIniFile ini(fileName);
    int written = 0;
    for (TcxCustomStyleSheet* sheet : styleSheets)
        written += WriteSheet(ini, sheet);
    if (written > 0) {
        ini.UpdateFile();
        return;
    }
    rtl::ReplaceFileWith(fileName, {});
}

void LoadStyleSheetsFromIniFile(const std::string& fileName, TcxStyleRepository* repository,
                                TcxCustomStyleSheetClass styleSheetClass, TStrings* sectionNames, TComponent* owner,
                                std::vector<TcxCustomStyleSheet*>* styleSheets, TcxStyleGetName getStyleName)
{
    TMemIniFile ini(fileName);
    TStringList sections;
    // A null or empty name list means every section of the file.
    if (sectionNames && sectionNames->Count() > 0)
        sections.Assign(sectionNames);
    else
        ini.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList keys;
        ini.ReadSection(sections[s], &keys);
        // A requested section that is missing or has no keys creates no sheet.
        if (keys.Count() == 0)
            continue;
        TcxCustomStyleSheet* sheet = owner ? repository->CreateStyleSheetEx(styleSheetClass, owner)
                                           : repository->CreateStyleSheet(styleSheetClass);
        if (styleSheets)
            styleSheets->push_back(sheet);
        // This mirrors WriteSheet, which uses the caption as the section name.
        sheet->SetCaption(sections[s]);
        sheet->Styles();   // a styles class lists its slots once it exists
        const TClassMeta& stylesClass = *sheet->GetStylesClass().Meta();
        std::set<std::string> bitmapsRead;
        for (int k = 0; k < keys.Count(); ++k) {
            const std::string key = keys[k];
            if (key.empty())
                continue;
            std::size_t bitmapAt = key.find("Bitmap");
            if (bitmapAt != std::string::npos) {
                std::string slotName = key.substr(0, bitmapAt);
                const TPropInfo* slot = GetPropInfo(stylesClass, slotName);
                // All pieces of a bitmap are read at its first key, and the set makes the later
                // ones drop out. Names go in as upper case so that spelling differences do not
                // count as another slot.
                if (!slot || slot->PropClass != &TcxStyle::StaticClass() || !bitmapsRead.insert(UpperCase(slotName)).second)
                    continue;
                // The bitmap goes into the style the slot already holds, so the slot's own key has
                // to come before its Bitmap keys, which is the order WriteSheet produces.
                TcxStyle* style = SlotStyle(slot, sheet->Styles());
                if (!style)
                    continue;
                std::string hex;
                // Reading follows the numbers and not the order of the keys, and ends at the first
                // number that is missing.
                for (int n = 0; ini.ValueExists(sections[s], slotName + "Bitmap" + IntToStr(n)); ++n)
                    hex += ini.ReadString(sections[s], slotName + "Bitmap" + IntToStr(n), "");
                std::string bytes = dxHexToBin(hex);
                TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
                LoadBitmapFromStream(style->Bitmap(), &stream);
                // The stream was loaded straight into the style's bitmap, past SetBitmap. This
                // call sets the svBitmap flag and tells the listeners.
                style->BitmapChanged();
                continue;
            }
            const TPropInfo* slot = GetPropInfo(stylesClass, key);
            if (!slot || slot->PropClass != &TcxStyle::StaticClass() || !slot->SetObject)
                continue;
            TcxStyle* style = NewStyle(repository, owner, getStyleName);
            FillStyle(style, ini.ReadString(sections[s], key, ""));
            SetSlot(slot, sheet->Styles(), style);
        }
    }
}

} // namespace cx
