// Summary items and the summary calculation (footer and group values), with value formatting.
#include <cmath>
#include <cstdio>
#include <memory>
#include <algorithm>

#include "platform/rtl/Locale.h"
#include "platform/rtl/Updates.h"
#include "toolkit/data/cxCustomData.h"

namespace cx {

// --- formats ---------------------------------------------------------------------------------------
std::string cxDataGetDataSummaryValueDefaultFormat(TcxSummaryValueType valueType, TcxSummaryKind kind, bool isFooter)
{
    // Row 0 serves group texts and row 1 footer texts, where sum and count lose their caption.
    // Columns run sum, min, max, count, average. A semicolon separates the section for positive
    // values from the one for negative values, and the negative section has to carry its own minus
    // sign.
    static const char* const floats[2][5] = {
        {"SUM=0.00;SUM=-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "COUNT=0", "AVG=0.00;AVG=-0.00"},
        {"0.00;-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "0", "AVG=0.00;AVG=-0.00"}};
    static const char* const currencies[2][5] = {
        {"SUM=%s;SUM=-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "COUNT=0", "AVG=%s;AVG=-%s"},
        {"%s;-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "0", "AVG=%s;AVG=-%s"}};
    static const char* const dates[2][5] = {{"SUM=", "MIN=", "MAX=", "COUNT=0", "AVG="}, {"", "MIN=", "MAX=", "0", "AVG="}};
    if (kind == skNone)
        return {};
    // The column is the kind minus one, so skNone has to be turned away above or it would index
    // column -1. A new summary kind needs a new column in all three tables.
    int row = isFooter ? 1 : 0, col = static_cast<int>(kind) - 1;
    switch (valueType) {
    case svtCurrency: {
        // Each %s is replaced by the currency display format, in both sections. With a display
        // format of $0.00, "SUM=%s;SUM=-%s" becomes "SUM=$0.00;SUM=-$0.00".
        std::string f = currencies[row][col], cur = DefaultCurrencyDisplayFormat(), out;
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
                out += cur;
                ++i;
            } else {
                out += f[i];
            }
        return out;
    }
    // Apart from the count column these are plain prefixes, not number formats: FormatValue
    // appends the date text to them.
    case svtDate:
        return dates[row][col];
    default:
        return floats[row][col];
    }
}

namespace {
std::vector<std::string> SplitSections(const std::string& format)
{
    // The list starts with one empty section, so callers can read sections[0] even when the format
    // is empty.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            // Quotes are copied into the section, not dropped, because FormatSection needs them to
            // tell literal text from placeholders. A semicolon between quotes does not split:
            // "0';'" stays one section.
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

bool IsPlaceholder(char c) { return c == '0' || c == '#' || c == '.' || c == ','; }

// Formats the magnitude only; the sign comes from the section's literal text or from
// cxFormatFloat. With "#,##0.00" and 1234.5 the integer part needs at least one digit and the
// fraction exactly two, so "1234.50" is produced first and grouping then makes it 1,234.50 in a
// locale with those separators.
std::string FormatSection(const std::string& section, double value)
{
    // Literal text (quoted or not) around one run of digit placeholders.
    std::string prefix, suffix, number;
    // Only the first run of placeholders becomes the number. Once numberDone is set, later ones
    // are literal text: "0 of 0" gives the number "0" and the suffix " of 0".
    bool inNumber = false, numberDone = false;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                (numberDone || inNumber ? suffix : prefix) += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            // A quote ends the digit run even when more placeholders follow it, so "0'x'0" has the
            // number "0" and the suffix "x0".
            if (inNumber) {
                inNumber = false;
                numberDone = true;
            }
            continue;
        }
        if (!numberDone && IsPlaceholder(c)) {
            inNumber = true;
            number += c;
        } else {
            if (inNumber) {
                inNumber = false;
                numberDone = true;
            }
            (numberDone ? suffix : prefix) += c;
        }
    }
    // Without placeholders the section is pure text and the value does not show up in it.
    if (number.empty())
        return prefix + suffix;
    size_t dot = number.find('.');
    // With no dot, find returns npos and substr takes the whole run as the integer part.
    std::string intPart = number.substr(0, dot), fracPart = dot == std::string::npos ? "" : number.substr(dot + 1);
    bool thousands = intPart.find(',') != std::string::npos;
    // A 0 in the integer part demands a digit and a # does not. In the fraction, 0 sets the digits
    // that must be shown and # adds digits that may be shown.
    int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    int minFrac = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
    int maxFrac = minFrac + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    char buf[64];
    // Rounding happens here, to the largest number of decimals the section allows. The steps below
    // only trim or pad the digits.
    std::snprintf(buf, sizeof buf, "%.*f", maxFrac, std::fabs(value));
    std::string digits = buf;
    std::string ip = digits.substr(0, digits.find('.')), fp;
    if (digits.find('.') != std::string::npos)
        fp = digits.substr(digits.find('.') + 1);
    // Optional decimals lose their trailing zeros, but never below minFrac. With "0.0##", 1.5 is
    // printed as 1.500 and trimmed to 1.5, while 2 is trimmed from 2.000 to 2.0.
    while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    // Without a required integer digit a lone zero is dropped, so "#.##" shows 0.5 as .5 and shows
    // 0 as nothing.
    if (ip == "0" && minInt == 0)
        ip.clear();
    while (static_cast<int>(ip.size()) < minInt)
        ip.insert(ip.begin(), '0');
    const TFormatSettings& fs = FormatSettings();
    // Separators go in from the right, so the positions still to be visited do not shift. For
    // 1234567 they are inserted at index 4 and then at index 1.
    if (thousands)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(ip.begin() + i, fs.ThousandSeparator);
    std::string result = ip;
    if (!fp.empty())
        result += fs.DecimalSeparator + fp;
    return prefix + result + suffix;
}
} // namespace

std::string cxFormatFloat(const std::string& format, double value)
{
    // With no format the value is printed with up to 15 significant digits and keeps its own sign.
    if (format.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return buf;
    }
    // Sections are, in order, positive, negative and zero. A missing or empty negative or zero
    // section falls back to the first one.
    std::vector<std::string> sections = SplitSections(format);
    if (value < 0 && sections.size() > 1 && !sections[1].empty())
        return FormatSection(sections[1], value);
    if (value == 0 && sections.size() > 2 && !sections[2].empty())
        return FormatSection(sections[2], value);
    // FormatSection has dropped the sign, so it is put back here when a negative value falls
    // through to the first section. With "0.0", -0.06 gives -0.1, but -0.04 rounds to 0.0 and gets
    // no minus.
    std::string text = FormatSection(sections[0], value);
    // A negative value of a one-section format keeps its sign, unless it rounds to zero.
    if (value < 0 && FormatSection(sections[0], -value).find_first_of("123456789") != std::string::npos)
        text.insert(0, "-");
    return text;
}

// --- items -----------------------------------------------------------------------------------------
TcxDataSummaryItems* TcxDataSummaryItem::SummaryItems() const { return static_cast<TcxDataSummaryItems*>(Collection()); }
TcxCustomDataController* TcxDataSummaryItem::DataController() const
{
    // Null while the item is in no collection. The setters and Assign rely on this to work on a
    // detached item.
    return SummaryItems() ? SummaryItems()->Summary()->DataController() : nullptr;
}

void TcxDataSummaryItem::NotifyChanged(bool full)
{
    // A full change asks for the values to be calculated again, otherwise only the display is
    // refreshed. A detached item has nobody to tell.
    if (SummaryItems())
        SummaryItems()->ItemChanged(full);
}

void TcxDataSummaryItem::SetItemLink(TObject* item)
{
    // The controller is needed to turn the item into a field, so on a detached item the call has
    // no effect. A null item clears the field.
    TcxCustomDataController* c = DataController();
    if (!c)
        return;
    TcxCustomDataField* f = item ? c->FieldList()->FieldByItem(item) : nullptr;
    if (f == field_)
        return;
    field_ = f;
    NotifyChanged(true);
}

void TcxDataSummaryItem::SetFormat(const std::string& value)
{
    if (format_ == value)
        return;
    format_ = value;
    // The format affects only the text, so the calculated values can stay and a redraw is enough.
    // SetKind, in contrast, asks for a full recalculation.
    NotifyChanged(false);
}

void TcxDataSummaryItem::SetKind(TcxSummaryKind value)
{
    if (kind_ == value)
        return;
    kind_ = value;
    NotifyChanged(true);
}

TcxSummaryPosition TcxDataSummaryItem::Position() const
{
    // The collection has the last word on the position and gets the stored one as input. Code that
    // tests where an item belongs should therefore call Position() and not read position_.
    return SummaryItems() ? SummaryItems()->GetItemPosition(this, position_) : position_;
}

void TcxDataSummaryItem::SetPosition(TcxSummaryPosition value)
{
    if (position_ == value)
        return;
    position_ = value;
    NotifyChanged(false);
}

void TcxDataSummaryItem::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxDataSummaryItem*>(source);
    if (!src) {
        TCollectionItem::Assign(source);
        return;
    }
    TcxCustomDataController* c = DataController();
    // The source's field may belong to another controller. Its item is therefore mapped to the
    // matching item of this controller, and the field is looked up from that. Without a controller
    // or a source field, the pointer is taken over as it is.
    if (c && src->Field())
        field_ = c->FieldList()->FieldByItem(c->FindProperItemLink(src->ItemLink()));
    else
        field_ = src->Field();
    // The members are written directly and not through the setters, so the whole copy ends in one
    // full notification instead of one for each property.
    format_ = src->format_;
    kind_ = src->kind_;
    position_ = src->position_;
    sorted_ = src->sorted_;
    OnGetText = src->OnGetText;
    NotifyChanged(true);
}

void TcxDataSummaryItem::BeforeDestruction()
{
    // The collection is told while the item still belongs to it, before the base class goes on
    // with the destruction.
    if (sorted_ && SummaryItems())
        SummaryItems()->BeforeSortingChange(this, false);
    sorted_ = false;
    TCollectionItem::BeforeDestruction();
}

void TcxDataSummaryItem::SetSorted(bool value)
{
    TcxCustomDataController* c = DataController();
    // A sort index set on the controller overrides the flags of the items. While it is in force,
    // this flag can be neither set nor cleared here.
    if (sorted_ == value || (c && c->GetSortingBySummaryDataItemIndex() != -1))
        return;
    // Shared by the detached and the attached case: the flag has to change before the controller
    // is told, since it reads the flags to find the sorted item.
    const auto sort = [&] {
        sorted_ = value;
        if (c)
            c->DoSortingBySummaryChanged();
    };
    TcxDataSummaryItems* items = SummaryItems();
    if (!items) {
        sort();
        return;
    }
    // Clearing the other items' flags and setting this one form one update, so ItemChanged stays
    // quiet for the steps in between. The full notification follows once the update has ended.
    rtl::ChangeInUpdate(
        *items,
        [&] {
            items->BeforeSortingChange(this, value);
            sort();
        },
        [items] { items->EndUpdate(); });
    items->ItemChanged(true);
}

bool TcxDataSummaryItem::IsPositionStored() const
{
    // For a detached item spGroup counts as the default position and is not stored.
    return SummaryItems() ? SummaryItems()->IsPositionStored(this) : position_ != spGroup;
}

// A count in group position needs no field because it counts records. Every other item without a
// field is skipped by DoSummaryValue and DoFinishSummaryValue.
bool TcxDataSummaryItem::IsDataBinded() const { return field_ != nullptr || (kind_ == skCount && Position() == spGroup); }

std::string TcxDataSummaryItem::GetValueFormat(TcxSummaryValueType valueType, const Variant&, bool isFooter)
{
    // A format set on the item wins over the default for its value type and kind.
    if (!format_.empty())
        return format_;
    return SummaryItems() ? SummaryItems()->DefaultFormat(valueType, kind_, isFooter) : std::string();
}

std::string TcxDataSummaryItem::FormatValue(const Variant& value, bool isFooter)
{
    std::string text;
    // Null and empty values give an empty text, yet OnGetText still fires below, so a handler can
    // supply a text for them.
    if (value.IsNull() || value.IsEmpty()) {
    } else if (kind_ == skNone) {
        // An item of kind skNone can still hold a value, because an OnSummary handler may have
        // produced one.
        text = VarToStr(value);
    } else {
        // The mask strips the flag bits from the variant type. Whatever is neither currency nor
        // date is treated as a floating-point number.
        Word t = VarType(value) & varTypeMask;
        TcxSummaryValueType vt = t == varCurrency ? svtCurrency : (t == varDate ? svtDate : svtFloat);
        std::string format = GetValueFormat(vt, value, isFooter);
        // A count is a number whatever it counts, so it takes the numeric path, where its
        // "COUNT=0" format is a real number format.
        if (vt != svtDate || kind_ == skCount) {
            text = cxFormatFloat(format, value.ToDouble());
        } else {
            TDateTime d = value.ToDate();
            // The whole part of a date value is the day and the fraction is the time. A value of
            // 2.0 shows only the date, 0.5 only the time and 2.5 both. The format serves as
            // literal text in front.
            double ip = std::trunc(d);
            text = format + (d == ip ? DateToStr(d) : (ip == 0 ? TimeToStr(d) : DateTimeToStr(d)));
        }
    }
    (void)vcl::Fire(this, OnGetText, this, value, isFooter, text);
    return text;
}

TcxDataSummaryItems::TcxDataSummaryItems(TcxDataSummary* summary, TCollectionItemClass itemClass)
    : TcxCollection(itemClass), summary_(summary) {}

TcxDataSummaryItem* TcxDataSummaryItems::Add(TObject* itemLink, TcxSummaryPosition position, TcxSummaryKind kind,
                                             const std::string& format)
{
    TcxDataSummaryItem* item = nullptr;
    // The four setters run inside one update, so the new item causes one recalculation and not
    // four.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The item has to be in the collection first, since SetItemLink does nothing without a
            // controller to resolve the link.
            item = Add();
            item->SetItemLink(itemLink);
            item->SetPosition(position);
            item->SetKind(kind);
            item->SetFormat(format);
        },
        [this] { EndUpdate(); });
    return item;
}

int TcxDataSummaryItems::IndexOfItemLink(TObject* itemLink) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ItemLink() == itemLink)
            return i;
    return -1;
}

TcxDataSummaryItem* TcxDataSummaryItems::ItemOfField(TcxCustomDataField* field) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == field)
            return Items(i);
    return nullptr;
}

bool TcxDataSummaryItems::IsPropertiesEmpty(TcxSummaryProperties properties, const std::string& format,
                                            TcxSummaryKind kind, bool sorted)
{
    // Only the properties named in the set are looked at. SetDataItemProperties uses this twice:
    // on the arguments, to avoid creating a pointless item, and on the item itself, to drop one
    // that no longer says anything.
    return !((properties.Contains(spSorted) && sorted) || (properties.Contains(spFormat) && !format.empty()) ||
             (properties.Contains(spKind) && kind != skNone));
}

TcxDataSummaryItem* TcxDataSummaryItems::GetDataItem(int itemIndex, TcxSummaryPosition position, bool checkKind,
                                                     TcxSummaryKind kind)
{
    TcxCustomDataController* c = summary_->DataController();
    // The index is checked before it is used to fetch the field. The first item with that field
    // and effective position is returned, whatever its kind unless checkKind is set.
    c->CheckItemRange(itemIndex);
    TcxCustomDataField* field = c->Fields(itemIndex);
    for (int i = 0; i < Count(); ++i) {
        TcxDataSummaryItem* item = Items(i);
        if (item->Field() == field && item->Position() == position && (!checkKind || item->Kind() == kind))
            return item;
    }
    return nullptr;
}

TcxDataSummaryItem* TcxDataSummaryItems::AddDataItem(int itemIndex, TcxSummaryPosition position)
{
    return Add(summary_->DataController()->GetItem(itemIndex), position, skNone);
}

void TcxDataSummaryItems::DeleteItems(TObject* itemLink, TcxSummaryPosition position)
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // Free takes the item out of the collection and moves the later ones down, so the loop
            // runs from the end to avoid skipping any.
            for (int i = Count() - 1; i >= 0; --i)
                if (Items(i)->ItemLink() == itemLink && Items(i)->Position() == position)
                    Items(i)->Free();
        },
        [this] { EndUpdate(); });
}

void TcxDataSummaryItems::GetDataItemProperties(int itemIndex, TcxSummaryPosition position, TcxSummaryProperties properties,
                                                std::string& format, TcxSummaryKind& kind, bool& sorted)
{
    // The outputs are reset first, so a missing item and a property that was not asked for both
    // read as the default: empty, skNone and not sorted.
    format.clear();
    kind = skNone;
    sorted = false;
    if (TcxDataSummaryItem* item = GetDataItem(itemIndex, position)) {
        if (properties.Contains(spFormat))
            format = item->Format();
        if (properties.Contains(spKind))
            kind = item->Kind();
        if (properties.Contains(spSorted))
            sorted = item->Sorted();
    }
}

void TcxDataSummaryItems::SetDataItemProperties(int itemIndex, TcxSummaryPosition position, TcxSummaryProperties properties,
                                                const std::string& format, TcxSummaryKind kind, bool sorted)
{
    // An item exists only as long as it carries some property: it is created on the first real
    // setting and freed when the last one is cleared. Callers should not keep a pointer to it
    // across this call.
    TcxDataSummaryItem* item = GetDataItem(itemIndex, position);
    if (!item) {
        if (IsPropertiesEmpty(properties, format, kind, sorted))
            return;
        item = AddDataItem(itemIndex, position);
    }
    if (properties.Contains(spFormat))
        item->SetFormat(format);
    if (properties.Contains(spKind))
        item->SetKind(kind);
    if (properties.Contains(spSorted))
        item->SetSorted(sorted);
    // The test reads the item's state and not the arguments, because an earlier call may have set
    // other properties. Clearing the kind keeps an item that still has a format, and frees one
    // that has no format and is not sorted.
    if (IsPropertiesEmpty({spFormat, spKind, spSorted}, item->Format(), item->Kind(), item->Sorted()))
        item->Free();
}

namespace {
struct DataItemProperties {
    std::string Format;
    TcxSummaryKind Kind = skNone;
    bool Sorted = false;
};

// Lets the single-property getters below share one lookup; members that were not requested keep
// their defaults.
DataItemProperties ReadDataItem(TcxDataSummaryItems* items, int itemIndex, TcxSummaryPosition position,
                                TcxSummaryProperties properties)
{
    DataItemProperties p;
    items->GetDataItemProperties(itemIndex, position, properties, p.Format, p.Kind, p.Sorted);
    return p;
}
} // namespace

std::string TcxDataSummaryItems::GetDataItemFormat(int itemIndex, TcxSummaryPosition position)
{
    return ReadDataItem(this, itemIndex, position, {spFormat}).Format;
}

TcxSummaryKind TcxDataSummaryItems::GetDataItemKind(int itemIndex, TcxSummaryPosition position)
{
    return ReadDataItem(this, itemIndex, position, {spKind}).Kind;
}

bool TcxDataSummaryItems::GetDataItemSorted(int itemIndex, TcxSummaryPosition position)
{
    return ReadDataItem(this, itemIndex, position, {spSorted}).Sorted;
}

void TcxDataSummaryItems::SetDataItemFormat(int itemIndex, TcxSummaryPosition position, const std::string& value)
{
    // Only the property named in the set is applied. The other arguments are fillers, and the same
    // goes for the two setters below.
    SetDataItemProperties(itemIndex, position, {spFormat}, value, skNone, false);
}

void TcxDataSummaryItems::SetDataItemKind(int itemIndex, TcxSummaryPosition position, TcxSummaryKind value)
{
    SetDataItemProperties(itemIndex, position, {spKind}, {}, value, false);
}

void TcxDataSummaryItems::SetDataItemSorted(int itemIndex, TcxSummaryPosition position, bool value)
{
    SetDataItemProperties(itemIndex, position, {spSorted}, {}, skNone, value);
}

void TcxDataGroupSummaryItems::BeforeSortingChange(TcxDataSummaryItem* item, bool sorted)
{
    // At most one group item sorts the groups.
    if (!sorted)
        return;
    // SetSorted(false) calls this method again, but with sorted false, which returns at once, so
    // the nesting ends after one step.
    for (int i = 0; i < Count(); ++i)
        if (Items(i) != item && Items(i)->Sorted())
            Items(i)->SetSorted(false);
}

TcxDataSummaryItem* TcxDataGroupSummaryItems::SortedSummaryItem() const
{
    TcxCustomDataController* c = Summary()->DataController();
    // A sort index on the controller applies to all levels. A level whose items do not include
    // that field gets null and is not sorted, even if one of its items carries the flag.
    if (int index = c->GetSortingBySummaryDataItemIndex(); index != -1)
        return ItemOfField(c->Fields(index));
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Sorted())
            return Items(i);
    return nullptr;
}

void TcxDataSummaryItems::ItemChanged(bool full)
{
    // The flag is inverted here: Changed takes redrawOnly, so a full change passes false. Inside
    // an update nothing is sent.
    if (UpdateCount() == 0)
        summary_->Changed(!full);
}

// Changes reported by the collection itself count as full changes.
void TcxDataSummaryItems::Update(TCollectionItem* item) { summary_->Changed(false); }

std::string TcxDataGroupSummaryItems::GetGroupText(const Variant& values)
{
    std::string text;
    bool first = true;
    for (int i = 0; i < Count(); ++i) {
        TcxDataSummaryItem* item = Items(i);
        if (item->Position() != spGroup)
            continue;
        // The values are matched by index in the whole collection, not by how many items are
        // shown, so a footer item still uses up its slot. A missing value is formatted as Null,
        // which still gives OnGetText a chance to supply text.
        Variant v = VarIsArray(values) && i >= values.LowBound() && i <= values.HighBound() ? values[i] : Null;
        if (!first)
            text += Separator + " ";
        text += item->FormatValue(v, false);
        first = false;
    }
    // The begin and end texts are added only around real text, so a group without any shows
    // nothing.
    if (!text.empty())
        text = BeginText + text + EndText;
    return text;
}

// --- summary groups --------------------------------------------------------------------------------
TcxDataSummaryGroupItemLinks* TcxDataSummaryGroupItemLink::Links() const
{
    return static_cast<TcxDataSummaryGroupItemLinks*>(Collection());
}

TcxCustomDataController* TcxDataSummaryGroupItemLink::DataController() const
{
    // The way to the controller leads from the link through its collection, the group and the
    // group collection to the summary. A gap in this chain gives null, and SetItemLink then does
    // nothing.
    TcxDataSummaryGroupItemLinks* links = Links();
    if (!links || !links->SummaryGroup() || !links->SummaryGroup()->SummaryGroups())
        return nullptr;
    return links->SummaryGroup()->SummaryGroups()->Summary()->DataController();
}

void TcxDataSummaryGroupItemLink::SetItemLink(TObject* item)
{
    TcxCustomDataController* c = DataController();
    if (!c)
        return;
    TcxCustomDataField* f = item ? c->FieldList()->FieldByItem(item) : nullptr;
    if (f == field_)
        return;
    TcxDataSummaryGroupItemLinks* links = Links();
    rtl::ChangeInUpdate(
        *links,
        [&] {
            // Links to the same field in other groups are removed before this one takes it. A
            // field thus ends up in one summary group, and FindByItemLink has a clear answer for
            // it.
            ItemLinkChanging(f);
            field_ = f;
        },
        [&] { links->EndUpdate(); });
}

void TcxDataSummaryGroupItemLink::ItemLinkChanging(TcxCustomDataField* field)
{
    if (!field)
        return;
    TcxDataSummaryGroup* own = Links()->SummaryGroup();
    TcxDataSummaryGroups* groups = own->SummaryGroups();
    for (int g = 0; g < groups->Count(); ++g) {
        TcxDataSummaryGroup* group = groups->Items(g);
        // HasLinks is asked first because Links() would create an empty collection just for
        // looking.
        if (group == own || !group->HasLinks())
            continue;
        TcxDataSummaryGroupItemLinks* links = group->Links();
        // Deleting shifts the later links down, hence the backward loop.
        for (int i = links->Count() - 1; i >= 0; --i)
            if (links->Items(i)->Field() == field)
                links->Delete(i);
    }
}

void TcxDataSummaryGroupItemLink::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxDataSummaryGroupItemLink*>(source);
    if (!src) {
        TCollectionItem::Assign(source);
        return;
    }
    TcxCustomDataController* c = DataController();
    // The copy goes through SetItemLink, so the field is also taken away from other groups. If the
    // source has a field but there is no controller here to map it, the link stays as it was.
    if (c && src->Field())
        SetItemLink(c->FindProperItemLink(src->ItemLink()));
    else if (!src->Field())
        SetItemLink(nullptr);
}

int TcxDataSummaryGroupItemLinks::IndexOfItemLink(TObject* itemLink) const
{
    // Links without a field are passed over, so they cannot match a lookup.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() && Items(i)->ItemLink() == itemLink)
            return i;
    return -1;
}

TcxDataSummaryGroupItemLink* TcxDataSummaryGroupItemLinks::ItemOfItemLink(TObject* itemLink) const
{
    int i = IndexOfItemLink(itemLink);
    return i == -1 ? nullptr : Items(i);
}

int TcxDataSummaryGroupItemLinks::IndexOfField(TcxCustomDataField* field) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == field)
            return i;
    return -1;
}

TcxDataSummaryGroupItemLink* TcxDataSummaryGroupItemLinks::ItemOfField(TcxCustomDataField* field) const
{
    int i = IndexOfField(field);
    return i == -1 ? nullptr : Items(i);
}

TPersistent* TcxDataSummaryGroupItemLinks::GetOwner() { return group_; }

void TcxDataSummaryGroupItemLinks::Update(TCollectionItem*)
{
    // Which items a grouping level uses changed: the group values are calculated again.
    if (group_ && group_->SummaryGroups())
        group_->SummaryGroups()->Summary()->Changed(false);
}

TcxDataSummaryGroup::TcxDataSummaryGroup(TCollection* collection) : TCollectionItem(collection) {}

TcxDataGroupSummaryItems* TcxDataSummaryGroup::SummaryItems()
{
    // The items reach their summary through this group's collection, which an item made by the
    // collection joins only after its constructor.
    if (!summaryItems_) {
        TcxDataSummaryGroups* groups = SummaryGroups();
        if (!groups)
            return nullptr;
        TcxDataSummary* summary = groups->Summary();
        summaryItems_ = new TcxDataGroupSummaryItems(summary, summary->DataController()->GetSummaryItemClass());
        // The back reference lets GetPatternSummaryItems find out which group a set of items
        // belongs to.
        summaryItems_->SummaryGroup = this;
    }
    return summaryItems_;
}

void TcxDataSummaryGroup::BeforeDestruction()
{
    // The owned collections go first, while the group is still in its own collection: they reach
    // the summary through it.
    FreeAndNil(links_);
    FreeAndNil(summaryItems_);
    TCollectionItem::BeforeDestruction();
}

TcxDataSummaryGroups* TcxDataSummaryGroup::SummaryGroups() const { return dynamic_cast<TcxDataSummaryGroups*>(Collection()); }

TcxDataSummaryGroupItemLinks* TcxDataSummaryGroup::Links()
{
    // Created on first use, with the link class chosen by the controller, or the basic class if
    // the group is in no collection. Use HasLinks to test for links without creating them.
    if (!links_) {
        TcxDataSummaryGroups* groups = SummaryGroups();
        TcxCustomDataController* c = groups ? groups->Summary()->DataController() : nullptr;
        links_ = new TcxDataSummaryGroupItemLinks(
            this, c ? c->GetSummaryGroupItemLinkClass() : TCollectionItemClass::Of<TcxDataSummaryGroupItemLink>());
    }
    return links_;
}

void TcxDataSummaryGroup::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxDataSummaryGroup*>(source);
    if (!src) {
        TCollectionItem::Assign(source);
        return;
    }
    // A source without links empties this group's links, but does not create a collection merely
    // to clear it.
    if (src->HasLinks())
        Links()->Assign(src->links_);
    else if (links_)
        links_->Clear();
    if (SummaryItems() && src->SummaryItems())
        SummaryItems()->Assign(src->SummaryItems());
}

TcxDataSummaryGroup* TcxDataSummaryGroups::FindByItemLink(TObject* itemLink) const
{
    if (!itemLink)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->HasLinks() && Items(i)->Links()->IndexOfItemLink(itemLink) != -1)
            return Items(i);
    return nullptr;
}

TPersistent* TcxDataSummaryGroups::GetOwner() { return summary_; }

void TcxDataSummaryGroups::Update(TCollectionItem*) { summary_->Changed(false); }

// --- summary ---------------------------------------------------------------------------------------
TcxDataSummary::TcxDataSummary(TcxCustomDataController* controller) : controller_(controller)
{
    defaultGroupItems_ = new TcxDataGroupSummaryItems(this);
    footerItems_ = new TcxDataFooterSummaryItems(this);
    summaryGroups_ = new TcxDataSummaryGroups(this);
}

void TcxDataSummary::BeforeDestruction()
{
    // Set before the collections are freed: taking them down can raise change notifications, and
    // Changed must not pass those on to the controller.
    destroying_ = true;
    FreeAndNil(summaryGroups_);
    FreeAndNil(footerItems_);
    FreeAndNil(defaultGroupItems_);
    TPersistent::BeforeDestruction();
}

void TcxDataSummary::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxDataSummary*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // The three collections and the options are copied in one update. Changed is held back until
    // EndUpdate, which asks for a single full recalculation.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            defaultGroupItems_->Assign(src->defaultGroupItems_);
            footerItems_->Assign(src->footerItems_);
            summaryGroups_->Assign(src->summaryGroups_);
            options_ = src->options_;
            OnAfterSummary = src->OnAfterSummary;
        },
        [this] { EndUpdate(); });
}

void TcxDataSummary::BeginUpdate()
{
    controller_->BeginUpdate();
    ++lockCount_;
}

void TcxDataSummary::EndUpdate()
{
    // The order matters. Changed returns early while the lock is held, so the count drops first,
    // and the controller's update is still open when the change arrives, so it joins that batch.
    // In nested updates only the outermost call gets through to the controller.
    --lockCount_;
    Changed(false);
    controller_->EndUpdate();
}

void TcxDataSummary::CancelUpdate()
{
    // The controller's update ends while the lock is still held, so summary changes raised
    // meanwhile are dropped and, unlike in EndUpdate, no recalculation is requested.
    controller_->EndUpdate();
    --lockCount_;
}

void TcxDataSummary::Changed(bool redrawOnly)
{
    // Changes are ignored inside the OnAfterSummary handler, which would otherwise start the
    // calculation that called it again, and also during an update and during destruction.
    if (inAfterSummary_ || lockCount_ > 0 || destroying_)
        return;
    controller_->SummaryChanged(redrawOnly);
}

void TcxDataSummary::SetOptions(TcxSummaryOptions value)
{
    if (options_ == value)
        return;
    // The two selection options exclude each other and the newly added one wins. If
    // soMultipleSelectedRecords was already on, it gives way to soSelectedRecords; in any other
    // case soSelectedRecords is dropped.
    if (value.Contains(soSelectedRecords) && value.Contains(soMultipleSelectedRecords)) {
        if (options_.Contains(soMultipleSelectedRecords))
            value.Exclude(soMultipleSelectedRecords);
        else
            value.Exclude(soSelectedRecords);
    }
    options_ = value;
    Changed(false);
}

bool TcxDataSummary::FollowsSelection()
{
    // With soMultipleSelectedRecords the selection counts only from two records on, so with one
    // selected record the summary still covers all filtered records.
    return options_.Contains(soSelectedRecords) ||
           (options_.Contains(soMultipleSelectedRecords) && controller_->GetSelectedCount() > 1);
}

int TcxDataSummary::GetRecordIndex(int listIndex)
{
    // Maps a position in the filtered list to a record, or to -1 if the selection leaves the
    // record out. In focused-selected mode the focused record is the only one that counts.
    int r = controller_->GetFilteredRecordIndex(listIndex);
    if (!FollowsSelection())
        return r;
    if (controller_->IsFocusedSelectedMode())
        return r == controller_->GetFocusedRecordIndex() ? r : -1;
    return controller_->DataControllerInfo()->Selection()->IsRecordSelected(r) ? r : -1;
}

void TcxDataSummary::BeginCalculate()
{
    // While SetCustomValue is sending its notification, both halves of the calculation are
    // skipped, or they would overwrite the value just set by hand.
    if (!setCustomSummary_)
        CalculateFooterSummary();
}

void TcxDataSummary::EndCalculate()
{
    if (setCustomSummary_)
        return;
    // Group values are finished before the event fires, so the handler sees footer and group
    // values together.
    CalculateGroupSummary();
    DoAfterSummary();
}

void TcxDataSummary::BeginCalculateSummary(TcxDataSummaryItems* items, TcxDataSummaryValues& values, std::vector<int>& counts)
{
    // A calculation has three steps: this one resets, CalculateSummary may be called for several
    // record ranges, and EndCalculateSummary produces the result. An empty variant means that no
    // value has come in yet, which DoSummaryValue depends on.
    values.assign(items->Count(), Variant());
    counts.assign(items->Count(), 0);
}

void TcxDataSummary::CalculateSummary(TcxDataSummaryItems* items, int first, int last, TcxDataSummaryValues& values,
                                      std::vector<int>& counts)
{
    if (items->Count() == 0)
        return;   // nothing to add up: the records are not visited
    for (int p = first; p <= last; ++p) {
        int r = GetRecordIndex(p);
        if (r == -1)
            continue;
        for (int i = 0; i < items->Count(); ++i)
            DoSummaryValue(items->Items(i), r, counts[i], values[i]);
    }
}

Variant TcxDataSummary::EndCalculateSummary(TcxDataSummaryItems* items, TcxDataSummaryValues& values, std::vector<int>& counts)
{
    // No items give Null and not an empty array, which is why readers test VarIsArray before
    // indexing.
    if (items->Count() == 0)
        return Null;
    // Slot i belongs to item i, bound or not. Texts, footers and the sort engine all index by this
    // rule.
    Variant result = VarArrayCreate(0, items->Count() - 1, varVariant);
    for (int i = 0; i < items->Count(); ++i) {
        DoFinishSummaryValue(items->Items(i), values[i], counts[i]);
        result[i] = values[i];
    }
    return result;
}

namespace {
Variant AddValues(const Variant& a, const Variant& b)
{
    Word ta = VarType(a) & varTypeMask, tb = VarType(b) & varTypeMask;
    // Currency amounts are added as scaled integers, so no binary rounding creeps into the sum.
    if (ta == varCurrency || tb == varCurrency)
        return Variant(Currency::FromScaled(a.ToCurrency().Value + b.ToCurrency().Value));
    // Integers are added as 64-bit integers. Booleans are left out and end up in the
    // floating-point sum below.
    if (VarIsOrdinal(a) && VarIsOrdinal(b) && ta != varBoolean && tb != varBoolean)
        return Variant(static_cast<std::int64_t>(a.ToInt64() + b.ToInt64()));
    // A running total that began as a date stays a date, so DoFinishSummaryValue can turn the
    // average back into one.
    if (ta == varDate)
        return Variant::FromDate(a.ToDouble() + b.ToDouble());
    return Variant(a.ToDouble() + b.ToDouble());
}
} // namespace

void TcxDataSummary::DoSummaryValue(TcxDataSummaryItem* item, int recordIndex, int& count, Variant& value)
{
    if (!item->IsDataBinded())
        return;
    // A group count without a field has no value to read and works with Null.
    Variant v = item->Field() ? controller_->GetInternalValue(recordIndex, item->Field()) : Null;
    TcxDataSummaryItems* items = item->SummaryItems();
    // The handler sees the record's value, the running result and the count, and may change all
    // three. With Done set, the built-in arithmetic for this record is skipped; otherwise it goes
    // on with the changed values.
    if (items->OnSummary.Assigned()) {
        TcxSummaryEventArguments args{recordIndex, item};
        TcxSummaryEventOutArguments out{v, value, count, false};
        (void)vcl::Fire(items, items->OnSummary, items, args, out);
        value = out.SummaryValue;
        count = out.CountValue;
        v = out.Value;
        if (out.Done)
            return;
    }
    TcxSummaryKind kind = item->Kind();
    // With soNullIgnore a null leaves before the count goes up, which also affects averages: 4,
    // null and 8 average to 6 with the option and to 4 without it.
    if (kind == skNone || (options_.Contains(soNullIgnore) && v.IsNull()))
        return;
    // The first record sets the starting value and its type. Sum and average turn a null start
    // into 0. For min and max a null leaves the result empty, so with null, 5 and 3 the 5 starts
    // and a minimum ends at 3. A count keeps no value here, only the counter.
    if (value.IsEmpty()) {
        if (kind != skCount && !((kind == skMin || kind == skMax) && v.IsNull())) {
            value = v;
            if (value.IsNull() && (kind == skSum || kind == skAverage))
                value = Variant(0);
        }
    } else if (!v.IsNull() && !value.IsNull()) {
        try {
            if (kind == skSum || kind == skAverage)
                value = AddValues(value, v);
            else if (kind == skMin && VarCompare(v, value) < 0)
                value = v;
            else if (kind == skMax && VarCompare(v, value) > 0)
                value = v;
        } catch (const EVariantError&) {
            // A value that cannot be related to the others (a text in a sum) leaves the result.
        }
    }
    ++count;
}

void TcxDataSummary::DoFinishSummaryValue(TcxDataSummaryItem* item, Variant& value, int count)
{
    if (!item->IsDataBinded())
        return;
    // If no record supplied a value the result is Null, so a sum over no records is Null and not
    // 0. A count replaces it with the counter and gives 0.
    if (value.IsEmpty())
        value = Null;
    if (item->Kind() == skCount) {
        value = Variant(count);
    } else if (item->Kind() == skAverage && count > 0 && !value.IsNull()) {
        // The count check avoids a division by zero. A date average is turned back into a date,
        // anything else becomes a floating-point number.
        bool isDate = (VarType(value) & varTypeMask) == varDate;
        double avg = value.ToDouble() / count;
        value = isDate ? Variant::FromDate(avg) : Variant(avg);
    }
}

void TcxDataSummary::CalculateFooterSummary()
{
    TcxDataSummaryValues values;
    std::vector<int> counts;
    BeginCalculateSummary(footerItems_, values, counts);
    // In grid mode no records are visited, but the result still gets one slot for each item, with
    // counts at 0 and other bound items at Null.
    if (!controller_->IsGridMode())
        CalculateSummary(footerItems_, 0, controller_->GetFilteredRecordCount() - 1, values, counts);
    footerValues_ = EndCalculateSummary(footerItems_, values, counts);
}

void TcxDataSummary::CalculateGroupSummary()
{
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    int deepest = groups->FieldCount() - 1;
    // Makes one pass over the groups for each level. Groups are listed parent first, so the
    // deepest groups that follow a group, up to the next one of its level, hold its records. For
    // levels 0, 1, 1, 0 the first group collects the records of both level 1 groups and is closed
    // when the second level 0 group appears.
    for (int level = 0; level <= deepest; ++level) {
        TcxDataSummaryItems* items = GetGroupSummaryItems(level);
        TcxDataSummaryValues values;
        std::vector<int> counts;
        int current = -1;
        for (int k = 0; k < groups->Count(); ++k) {
            TcxDataGroupInfo& g = groups->Items(k);
            if (g.Level == level) {
                // The finished group is stored before BeginCalculateSummary wipes the buffers that
                // all groups of the level share.
                if (current != -1)
                    groups->Items(current).SummaryValues = EndCalculateSummary(items, values, counts);
                BeginCalculateSummary(items, values, counts);
                current = k;
            }
            // Only the deepest groups have ranges that point into the record list; higher ones
            // point to their child groups. On the deepest level a group is opened and added up in
            // the same turn.
            if (g.Level == deepest && current != -1)
                CalculateSummary(items, g.FirstRecordListIndex, g.LastRecordListIndex, values, counts);
        }
        // No later group closes the last one, so it is stored here.
        if (current != -1)
            groups->Items(current).SummaryValues = EndCalculateSummary(items, values, counts);
    }
}

TcxDataSummaryItems* TcxDataSummary::GetGroupSummaryItems(int level)
{
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    if (level < 0 || level >= groups->FieldCount())
        return nullptr;
    // If the level's field is linked to a summary group, that group's items apply, otherwise the
    // default ones. Null comes back only for a level out of range.
    TcxCustomDataField* field = groups->Fields(level);
    if (TcxDataSummaryGroup* group = summaryGroups_->FindByItemLink(field ? field->Item() : nullptr))
        return group->SummaryItems();
    return defaultGroupItems_;
}

TcxDataSummaryItems* TcxDataSummary::GetPatternSummaryItems(TcxDataSummary* pattern, TcxDataSummaryItems* items) const
{
    if (!pattern || !items)
        return nullptr;
    if (items == footerItems_)
        return pattern->footerItems_;
    if (items == defaultGroupItems_)
        return pattern->defaultGroupItems_;
    auto* groupItems = dynamic_cast<TcxDataGroupSummaryItems*>(items);
    // Only items of a group in this summary have a counterpart. Groups are paired by index, so
    // both summaries need their groups in the same order, and a shorter pattern gives null.
    if (!groupItems || !groupItems->SummaryGroup || groupItems->SummaryGroup->SummaryGroups() != summaryGroups_)
        return nullptr;
    int index = groupItems->SummaryGroup->Index();
    if (index < 0 || index >= pattern->summaryGroups_->Count())
        return nullptr;
    return pattern->summaryGroups_->Items(index)->SummaryItems();
}

void TcxDataSummary::DoAfterSummary()
{
    if (!OnAfterSummary.Assigned())
        return;
    // During loading the event is only noted as pending, and the flag is cleared when it really
    // fires.
    if (controller_->IsLoading()) {
        controller_->AfterSummaryPending = true;
        return;
    }
    controller_->AfterSummaryPending = false;
    // While this flag is set, Changed does nothing, so the handler can alter the summary without
    // starting a new calculation.
    inAfterSummary_ = true;
    const vcl::UndoScope reset(controller_, [this] { inAfterSummary_ = false; });
    (void)vcl::Fire(this, OnAfterSummary, this);
}

Variant TcxDataSummary::FooterSummaryValues(int index) const
{
    if (VarIsArray(footerValues_) && index >= footerValues_.LowBound() && index <= footerValues_.HighBound())
        return footerValues_[index];
    return Null;
}

// A value set by hand stays until the next full recalculation: the change is redraw-only.
void TcxDataSummary::SetCustomValue(Variant& values, int index, const Variant& value)
{
    // There is a slot to write only after a calculation has built the array; other calls are
    // ignored.
    if (!VarIsArray(values) || index < values.LowBound() || index > values.HighBound())
        return;
    // Equal values of different types, such as an integer 1 and a floating-point 1, still count as
    // a change, because the type decides the display format.
    if (VarCompare(values[index], value) == 0 && VarType(values[index]) == VarType(value))
        return;
    // Has to be set before Changed, so that a calculation it triggers leaves the stored values
    // alone.
    setCustomSummary_ = true;
    values[index] = value;
    const vcl::UndoScope reset(controller_, [this] { setCustomSummary_ = false; });
    Changed(true);
}

void TcxDataSummary::SetFooterSummaryValues(int index, const Variant& value) { SetCustomValue(footerValues_, index, value); }

void TcxDataSummary::SetGroupSummaryValue(int group, int index, const Variant& value)
{
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    if (group >= 0 && group < groups->Count())
        SetCustomValue(groups->Items(group).SummaryValues, index, value);
}

bool TcxDataSummary::GetGroupSummaryInfo(int rowIndex, TcxDataSummaryItems*& items, Variant& values)
{
    // Both outputs are reset first, so they are defined even when the result is false. Values that
    // were never calculated are still empty and also give false.
    items = nullptr;
    values = Unassigned;
    if (rowIndex < 0 || rowIndex >= controller_->GetRowCount())
        return false;
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    int g = groups->GetIndexByRowIndexLevel(rowIndex, -1);
    if (g == -1)
        return false;
    items = GetGroupSummaryItems(groups->Items(g).Level);
    values = groups->Items(g).SummaryValues;
    return items && !values.IsEmpty();
}

std::string TcxDataSummary::GroupFooterSummaryText(int rowIndex, int level, int index)
{
    if (rowIndex < 0 || rowIndex >= controller_->GetRowCount())
        return {};
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    int g = groups->GetIndexByRowIndexLevel(rowIndex, level);
    if (g == -1)
        return {};
    TcxDataSummaryItems* items = GetGroupSummaryItems(level);
    const Variant& values = groups->Items(g).SummaryValues;
    // The index is checked against the items and against the values, since the items may have
    // changed after the last calculation.
    if (!items || !VarIsArray(values) || index < 0 || index >= items->Count() || index < values.LowBound() ||
        index > values.HighBound())
        return {};
    return items->Items(index)->FormatValue(values[index], true);
}

int TcxDataSummary::GroupFooterIndexOfItemLink(int level, TObject* itemLink)
{
    TcxDataSummaryItems* items = GetGroupSummaryItems(level);
    if (!items)
        return -1;
    // The result is an index in the whole collection, not among the footer items, so it can be
    // passed straight to GroupFooterSummaryText.
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Position() == spFooter && items->Items(i)->ItemLink() == itemLink)
            return i;
    return -1;
}

std::string TcxDataSummary::FooterSummaryTexts(int index)
{
    if (index < 0 || index >= footerItems_->Count())
        return {};
    return footerItems_->Items(index)->FormatValue(FooterSummaryValues(index), true);
}

Variant TcxDataSummary::GroupSummaryValue(int group, int index) const
{
    TcxDataGroups* groups = controller_->DataControllerInfo()->DataGroups();
    if (group < 0 || group >= groups->Count())
        return Null;
    const Variant& values = groups->Items(group).SummaryValues;
    if (VarIsArray(values) && index >= values.LowBound() && index <= values.HighBound())
        return values[index];
    return Null;
}

std::string TcxDataSummary::GroupSummaryText(int rowIndex)
{
    TcxDataSummaryItems* items;
    Variant values;
    return GetGroupSummaryInfo(rowIndex, items, values) ? items->GetGroupText(values) : std::string();
}

void TcxDataSummary::RemoveItemByField(TcxCustomDataField* field)
{
    // Items and links that use the field stay where they are and only lose their reference, so
    // none of them keeps pointing to a field that is going away.
    std::vector<TcxDataSummaryItems*> collections{footerItems_, defaultGroupItems_};
    for (int g = 0; g < summaryGroups_->Count(); ++g) {
        TcxDataSummaryGroup* group = summaryGroups_->Items(g);
        collections.push_back(group->SummaryItems());
        if (group->HasLinks())
            for (int i = 0; i < group->Links()->Count(); ++i)
                if (group->Links()->Items(i)->Field() == field)
                    group->Links()->Items(i)->SetField(nullptr);
    }
    for (TcxDataSummaryItems* items : collections)
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Field() == field)
                items->Items(i)->SetField(nullptr);
}

// --- sorting groups by summary ---------------------------------------------------------------------
int TcxCustomDataController::GetSortingBySummaryDataItemIndex() const
{
    // The field is what is stored, so the index is worked out on each call and stays right when
    // fields change places.
    return sortingBySummaryField_ ? sortingBySummaryField_->Index() : -1;
}

void TcxCustomDataController::SetSortingBySummaryDataItemIndex(int value)
{
    // Every negative value means no sorting by a data item.
    if (value < -1)
        value = -1;
    if (value == GetSortingBySummaryDataItemIndex())
        return;
    if (value == -1) {
        sortingBySummaryField_ = nullptr;
    } else {
        CheckItemRange(value);
        sortingBySummaryField_ = Fields(value);
    }
    DoSortingBySummaryChanged();
}

void TcxCustomDataController::DoSortingBySummaryChanged()
{
    // Nothing is left to sort once the controller is being destroyed.
    if (IsDestroying())
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SortingBySummaryChanged = true;
            info_->SortingChanged();
            Change({dccSorting});
        },
        [this] { EndUpdate(); });
}

TcxSortingBySummaryEngineClass TcxCustomDataController::GetSortingBySummaryEngineClass()
{
    return TcxSortingBySummaryEngineClass::Of<TcxDataSortingBySummaryEngine>();
}

bool TcxCustomDataControllerInfo::IsSortingBySummary()
{
    TcxSummaryOptions o = controller_->Summary()->Options();
    // Values that follow the selection would make the groups change places with each click, so
    // with either option there is no sorting by summary.
    if (o.Contains(soSelectedRecords) || o.Contains(soMultipleSelectedRecords))
        return false;
    for (int level = 0; level < groups_->FieldCount(); ++level)
        if (auto* items = dynamic_cast<TcxDataGroupSummaryItems*>(controller_->Summary()->GetGroupSummaryItems(level)))
            if (items->SortedSummaryItem())
                return true;
    return false;
}

void TcxCustomDataControllerInfo::DoSortBySummary()
{
    TcxSortingBySummaryEngineClass engineClass = controller_->GetSortingBySummaryEngineClass();
    // A controller can switch this sorting off by returning no engine class.
    if (!engineClass)
        return;
    std::unique_ptr<TcxSortingBySummaryEngine> engine(engineClass.Create(this));
    engine->SortGroups();
}

void TcxDataSortingBySummaryEngine::SortGroups()
{
    // Reorders sibling groups by their summary values, which must be calculated already. The
    // groups are turned into a tree, each list of children is sorted, and the result is built in
    // separate lists that replace the real ones only at the end.
    TcxDataGroups* groups = info_->groups_;
    TcxDataSummary* summary = GetDataController()->Summary();
    int levels = groups->FieldCount(), count = groups->Count();
    if (levels == 0 || count == 0)
        return;
    // Per level: the position of the sorted item in that level's collection and the direction.
    std::vector<int> sortIndex(levels, -1);
    std::vector<bool> descending(levels, false);
    bool any = false;
    for (int level = 0; level < levels; ++level) {
        auto* items = dynamic_cast<TcxDataGroupSummaryItems*>(summary->GetGroupSummaryItems(level));
        TcxDataSummaryItem* sorted = items ? items->SortedSummaryItem() : nullptr;
        if (!sorted)
            continue;
        // The item's index in its collection is also the slot of its value in each group's
        // SummaryValues.
        sortIndex[level] = sorted->Index();
        // The direction is that of the grouping field on this level, not a setting of the summary
        // item.
        descending[level] = info_->groupingFieldList_->SortOrderByField(groups->Fields(level)) == soDescending;
        any = true;
    }
    if (!any)
        return;
    // The tree: the children of every group (and of the root, -1), in list order.
    std::vector<std::vector<int>> children(count + 1);
    // Holds the latest group seen on each level, which is the parent of the next deeper one
    // because parents come first. Slot 0 of children is the root and slot k + 1 belongs to group
    // k. Levels 0, 1, 1, 0, 1 give the root children 0 and 3, group 0 children 1 and 2, and group
    // 3 child 4.
    std::vector<int> parentAt(levels, -1);
    for (int k = 0; k < count; ++k) {
        int level = groups->Items(k).Level;
        if (level < 0 || level >= levels)
            return;   // not a tree this engine understands: leave the order alone
        int parent = level == 0 ? -1 : parentAt[level - 1];
        children[parent + 1].push_back(k);
        parentAt[level] = k;
    }
    auto value = [&](int k) {
        const Variant& values = groups->Items(k).SummaryValues;
        int i = sortIndex[groups->Items(k).Level];
        return VarIsArray(values) && i >= values.LowBound() && i <= values.HighBound() ? values[i] : Variant(Null);
    };
    for (auto& list : children) {
        // Siblings share a level, so the first one speaks for the list. A level without a sorted
        // item keeps its order, though the levels below it may still be sorted.
        if (list.size() < 2 || sortIndex[groups->Items(list[0]).Level] == -1)
            continue;
        bool desc = descending[groups->Items(list[0]).Level];
        // Groups with equal values keep their previous order. Descending order swaps the
        // comparison and does not reverse the list, so this holds in both directions.
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            int r = VarCompare(value(a), value(b));
            return desc ? r > 0 : r < 0;
        });
    }
    // Emit the tree in pre-order again, moving each deepest group's records with it.
    TcxDataGroups sortedGroups;
    for (int level = 0; level < levels; ++level)
        sortedGroups.AddField(groups->Fields(level));
    const std::vector<int>& oldRecords = info_->recordList_;
    std::vector<int> records;
    records.reserve(oldRecords.size());
    // A lambda cannot name itself, so it receives itself as a parameter for the recursion.
    auto emit = [&](auto& self, int k) -> void {
        const TcxDataGroupInfo& old = groups->Items(k);
        // The new group is remembered by index, because the recursion below adds more groups to
        // the same list.
        int at = sortedGroups.Count();
        // The copy takes the summary values along, so nothing has to be calculated again after the
        // move.
        sortedGroups.AddEmpty() = old;
        if (old.Level == levels - 1) {
            // The range is renumbered to where the records now land. If groups with records 0 to 2
            // and 3 to 4 swap places, the second becomes 0 to 1 and the first 2 to 4.
            sortedGroups.Items(at).FirstRecordListIndex = static_cast<int>(records.size());
            for (int p = old.FirstRecordListIndex; p <= old.LastRecordListIndex; ++p)
                records.push_back(oldRecords.at(p));
            sortedGroups.Items(at).LastRecordListIndex = static_cast<int>(records.size()) - 1;
            return;
        }
        // For a higher group the range names its first and last direct child in the group list. A
        // group at 0 with children at 1 and 4 gets 1 and 4, even if more groups follow below the
        // last child.
        sortedGroups.Items(at).FirstRecordListIndex = at + 1;
        int last = at;
        for (int child : children[k + 1]) {
            last = sortedGroups.Count();
            self(self, child);
        }
        sortedGroups.Items(at).LastRecordListIndex = last;
    };
    int topRow = 0;
    for (int top : children[0]) {
        int at = sortedGroups.Count();
        emit(emit, top);
        // Collapsed numbering first; Rebuild renumbers the expanded ones.
        for (int k = at; k < sortedGroups.Count(); ++k)
            sortedGroups.Items(k).RowIndex = topRow;
        ++topRow;
    }
    // If the deepest groups do not cover exactly as many records as the list holds, the sort is
    // given up. Only the temporary lists have been touched so far, so the old order stays intact.
    if (records.size() != oldRecords.size())
        return;
    groups->Clear();
    // The grouping fields are added again from the copy, in the same level order, before the
    // groups that refer to those levels.
    for (int level = 0; level < levels; ++level)
        groups->AddField(sortedGroups.Fields(level));
    for (int k = 0; k < sortedGroups.Count(); ++k)
        groups->AddEmpty() = sortedGroups.Items(k);
    // oldRecords refers to this same list, so it must not be read as the old order after this
    // line. Rebuild comes last, when groups and records match again.
    info_->recordList_ = std::move(records);
    groups->Rebuild();
}

} // namespace cx
