// The named extra painters and the painter unit's shared resources (scroll-bar page
// bitmaps, the primary palette notifier).
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeelPaintersUnit.h"
#include "toolkit/core/cxLookAndFeels.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

using namespace cx;

// Takes over data, which the destructor frees. The painter is only a class reference and is not
// owned.
TcxExtendedStylePainterInfo::TcxExtendedStylePainterInfo(const std::string& name,
                                                         TcxCustomLookAndFeelPainterClass painter,
                                                         rtl::TObject* data)
    : Data(data), Name(name), Painter(painter)
{
}

TcxExtendedStylePainterInfo::~TcxExtendedStylePainterInfo()
{
    if (Data)
        Data->Free();
}

TcxExtendedStylePainters::~TcxExtendedStylePainters()
{
    // The listeners go first, then the entries, each of which frees its own data. No listener is
    // told about painters dropped this way.
    listeners_.clear();
    for (auto* item : items_)
        item->Free();
    items_.clear();
}

// Refuses a name already in the list, compared without regard to case. On false nothing is stored,
// so data still belongs to the caller; on true the new entry owns it.
bool TcxExtendedStylePainters::Register(const std::string& name, TcxCustomLookAndFeelPainterClass painter,
                                        rtl::TObject* data)
{
    TcxCustomLookAndFeelPainterClass found = nullptr;
    if (GetPainterByName(name, found))
        return false;
    items_.push_back(new TcxExtendedStylePainterInfo(name, painter, data));
    // Sorting comes before the notification, so listeners find the new painter at its final place.
    SortPainters();
    Changed(painter);
    return true;
}

bool TcxExtendedStylePainters::Unregister(const std::string& name)
{
    TcxExtendedStylePainterInfo* info = nullptr;
    const int index = FindInfoByName(name, info);
    if (index < 0)
        return false;
    // The entry leaves the list before the listeners are told, so their lookups no longer find it,
    // but it is freed only afterwards because its Painter is still needed for the call.
    items_.erase(items_.begin() + index);
    Changed(info->Painter);
    info->Free();
    return true;
}

// On failure painter keeps its old value, unlike the two lookups by painter below, which reset
// their result first.
bool TcxExtendedStylePainters::GetPainterByName(const std::string& name,
                                                TcxCustomLookAndFeelPainterClass& painter) const
{
    TcxExtendedStylePainterInfo* info = nullptr;
    if (FindInfoByName(name, info) < 0)
        return false;
    painter = info->Painter;
    return true;
}

// If a painter class is registered under several names, the first in sorted order is returned.
bool TcxExtendedStylePainters::GetNameByPainter(TcxCustomLookAndFeelPainterClass painter, std::string& name) const
{
    name.clear();
    for (auto* item : items_)
        if (item->Painter == painter) {
            name = item->Name;
            return true;
        }
    return false;
}

// The result tells whether the painter is registered, not whether it has data: true with a null
// pointer is possible. The data stays owned by the entry, so callers must not free it.
bool TcxExtendedStylePainters::GetPainterData(TcxCustomLookAndFeelPainterClass painter, rtl::TObject*& data) const
{
    data = nullptr;
    for (auto* item : items_)
        if (item->Painter == painter) {
            data = item->Data;
            return true;
        }
    return false;
}

// Returns the index, or -1 with info left unchanged. The search is linear because it ignores case,
// while the list is sorted by a different comparison.
int TcxExtendedStylePainters::FindInfoByName(const std::string& name, TcxExtendedStylePainterInfo*& info) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (rtl::SameText(items_[i]->Name, name)) {
            info = items_[i];
            return int(i);
        }
    return -1;
}

void TcxExtendedStylePainters::SortPainters()
{
    std::stable_sort(items_.begin(), items_.end(), [](const auto* a, const auto* b) {
        return rtl::AnsiCompareStr(a->Name, b->Name) < 0;
    });
}

void TcxExtendedStylePainters::Changed(TcxCustomLookAndFeelPainterClass painter)
{
    // Last first, on a copy: a listener may leave the list while it is told.
    const auto listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (HasListener(*it))
            (*it)->PainterChanged(painter);
}

// Ignores null and repeated listeners, which keeps each one listed once and thus told once per
// change.
void TcxExtendedStylePainters::AddListener(IcxLookAndFeelPainterListener* listener)
{
    if (listener && !HasListener(listener))
        listeners_.push_back(listener);
}

void TcxExtendedStylePainters::RemoveListener(IcxLookAndFeelPainterListener* listener)
{
    // From the end: listeners mostly leave in the reverse order they came, each listed once.
    rtl::EraseLast(listeners_, listener);
}

bool TcxExtendedStylePainters::HasListener(IcxLookAndFeelPainterListener* listener) const
{
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

// The bounds check throws before the cast to size_t, which would turn a negative index into a huge
// one.
TcxExtendedStylePainterInfo* TcxExtendedStylePainters::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", index));
    return items_[size_t(index)];
}

TcxCustomLookAndFeelPainterClass GetCurrentPainterClass() { return TcxUltraFlatLookAndFeelPainter::Class(); }

TRect cxTextRect(const TRect& r) { return {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}; }

// ---- unit state ----

namespace {

std::unique_ptr<TcxExtendedStylePainters> painters;
std::unique_ptr<TBitmap> scrollBarBitmaps[2];
std::unique_ptr<TcxSystemPaletteChangedNotifier> paletteNotifier;

} // namespace

// Null before the unit's start-up and after its shut-down. The unit keeps ownership.
TcxExtendedStylePainters* GetExtendedStylePainters() { return painters.get(); }

// Only the lowest bit of index counts, so any value maps to one of the two bitmaps. The result is
// null until they have been created.
TBitmap* cxScrollBarPageBitmap(int index) { return scrollBarBitmaps[index & 1].get(); }

// Creates the bitmaps on the first call and only repaints them later, so pointers already handed
// out stay valid when the colours are refreshed.
void UpdateScrollBarBitmaps()
{
    for (auto& bitmap : scrollBarBitmaps)
        if (!bitmap) {
            bitmap = std::make_unique<TBitmap>();
            bitmap->SetPixelFormat(pf32bit);
            bitmap->SetSize(8, 8);
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // True on every second pixel as on a chessboard: (0, 0) and (1, 1) match, (1, 0) and
            // (0, 1) do not.
            const bool same = (x % 2) == (y % 2);
            scrollBarBitmaps[0]->Canvas()->SetPixel(x, y, same ? clBtnFace : clBtnHighlight);
            scrollBarBitmaps[1]->Canvas()->SetPixel(x, y, same ? clBlack : cl3DDkShadow);
        }
}

// Called by the painter unit's start-up and shut-down, after and before its own resources.
void cxLookAndFeelPaintersExtendedInitialize()
{
    painters = std::make_unique<TcxExtendedStylePainters>();
    UpdateScrollBarBitmaps();
    paletteNotifier = std::make_unique<TcxSystemPaletteChangedNotifier>(true);
    // The painter unit's cached pictures follow the system colours before any control reacts.
    paletteNotifier->OnSystemPaletteChanged = rtl::Event<void()>([] { cxRadioButtonImagesPaletteChanged(); });
}

void cxLookAndFeelPaintersExtendedFinalize()
{
    // Goes in the reverse order of the start-up. The notifier stops first, so no palette change is
    // reported while the other resources are going away.
    paletteNotifier.reset();
    for (auto& bitmap : scrollBarBitmaps)
        bitmap.reset();
    painters.reset();
}
