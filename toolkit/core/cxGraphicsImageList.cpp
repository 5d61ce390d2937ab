// TcxImageList: the system image list for drawing, and beside it the collection of the images
// as they were added.
#include "toolkit/core/cxGraphicsImages.h"

#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/BitmapStreams.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxGeometry.h"

#include <cstring>

using namespace rtl;
using namespace cx;

// ---- TcxImageInfo ----

TcxImageInfo::TcxImageInfo() : image_(std::make_unique<TcxBitmap>()), mask_(std::make_unique<TcxBitmap>()) {}
TcxImageInfo::~TcxImageInfo() = default;

void TcxImageInfo::Assign(TPersistent* source)
{
    if (auto* info = dynamic_cast<TcxImageInfo*>(source)) {
        SetImage(info->GetImage());
        SetMask(info->GetMask());
        MaskColor = info->MaskColor;
    } else {
        TPersistent::Assign(source);
    }
}

void TcxImageInfo::AssignBitmap(TBitmap* source, TBitmap* dest)
{
    if (!dest)
        return;
    if (source)
        dest->Assign(source);
    else
        dest->SetSize(0, 0);
}

// ---- TcxImageInfoItem ----

TcxImageInfoItem::TcxImageInfoItem(TCollection* collection)
    : TCollectionItem(collection), info_(std::make_unique<TcxImageInfo>())
{
    // An item made by the collection's Add has no collection yet: the collection gives it its
    // flag when the item is inserted (Notify).
    if (auto* images = dynamic_cast<TcxImageInfoCollection*>(collection))
        SetCompressData(images->CompressData);
}

TcxImageInfoItem::~TcxImageInfoItem() = default;

void TcxImageInfoItem::Assign(TPersistent* source)
{
    if (auto* item = dynamic_cast<TcxImageInfoItem*>(source))
        info_->Assign(item->info_.get());
    else
        TCollectionItem::Assign(source);
}

bool TcxImageInfoItem::GetCompressData() const
{
    return info_->GetImage()->CompressData && info_->GetMask()->CompressData;
}

void TcxImageInfoItem::SetCompressData(bool value)
{
    info_->GetImage()->CompressData = value;
    info_->GetMask()->CompressData = value;
}

namespace {
const bool itemPropsRegistered = [] {
    using I = TcxImageInfoItem;
    std::vector<TPropInfo> props;
    props.push_back(PublishedObjectProp<I, TBitmap>("Image", &I::GetImage, &I::SetImage));
    props.push_back(PublishedObjectProp<I, TBitmap>("Mask", &I::GetMask, &I::SetMask));
    props.push_back(PublishedProp<I, TColor>("MaskColor", tkInteger, &I::GetMaskColor, &I::SetMaskColor));
    RegisterPublishedProperties(I::StaticClass(), std::move(props));
    return true;
}();
} // namespace

// ---- TcxImageInfoCollection ----

TcxImageInfoCollection::TcxImageInfoCollection(TcxImageList* owner)
    : TCollection(TCollectionItemClass::Of<TcxImageInfoItem>()), owner_(owner)
{
}

TPersistent* TcxImageInfoCollection::GetOwner() { return owner_; }

void TcxImageInfoCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
    if (action == cnAdded)
        static_cast<TcxImageInfoItem*>(item)->SetCompressData(CompressData);
    TCollection::Notify(item, action);
}

TcxImageInfoItem* TcxImageInfoCollection::Add(TBitmap* image, TBitmap* mask, TColor maskColor)
{
    auto* item = static_cast<TcxImageInfoItem*>(TCollection::Add());
    item->SetImage(image);
    item->SetMask(mask);
    item->SetMaskColor(maskColor);
    return item;
}

void TcxImageInfoCollection::Move(int currentIndex, int newIndex)
{
    if (currentIndex >= 0 && currentIndex < Count())
        Items(currentIndex)->SetIndex(newIndex);
}

void TcxImageInfoCollection::Delete(int index)
{
    if (index == -1)
        Clear();
    else if (index >= 0 && index < Count())
        TCollection::Delete(index);
}

namespace {

void WriteBitmapValue(TWriter* writer, const std::string& name, TBitmap* bitmap)
{
    auto* cxBitmap = dynamic_cast<TcxBitmap*>(bitmap);
    if (!cxBitmap || cxBitmap->GetEmpty())
        return; // an empty bitmap writes no data
    TMemoryStream data;
    cxBitmap->WriteData(&data);
    writer->WriteString(name);
    writer->WriteString(std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size())));
}

// What the images read from one stream may become in memory, judged on the bytes of the lists it
// holds (each list's ImageInfo or Bitmap, not whatever a larger stream holds after a list). The
// list writes a picture at about the size of its pixels (a blank one still takes a byte for a few
// dozen pixels), so those bytes honestly hold at most kPixelsPerByte pixels a byte. Counted are
// the pictures, their masks, the list images cut from them (each its pixels, its mask and what the
// list keeps for it besides: kImagePixels) and the items (kItemPixels each); one item of a largest
// picture with its mask and its list image is always allowed, once for the whole stream. So the
// lists of one stream keep at most the 4 bytes of each pixel allowed: 208 MB and 256 bytes for
// each byte of theirs (bench/imagelist_stream_bench reads the shapes nearest that). The number of
// list images is bounded by the bytes too: each takes time to cut whatever its size.
// A budget judges one part of the stream (one list's value, starting at `start`) on top of what the
// stream's other parts were charged already (its decode ledger), and records the part's charge once
// it has passed, so that every list of the stream, by whichever road it makes its images, spends
// from one allowance.
class TDecodeBudget {
public:
    TDecodeBudget(const TcxImageList* list, TStream* stream, std::int64_t start)
        : list_(list), ledger_(stream->DecodeLedger()), start_(start), before_(ledger_.Others(start)),
          pixels_(before_.units), images_(before_.items)
    {
    }

    void ChargeItem() { pixels_ += kItemPixels; }

    // The images of the system list an older stream carries ("Bitmap"): the list images made
    // already, and the item each becomes in the collection (its picture and its mask of the
    // list's size).
    void ChargeListImages(std::int64_t count)
    {
        const std::int64_t cell = std::int64_t(list_->GetWidth()) * list_->GetHeight();
        pixels_ += count * (kItemPixels + 2 * cell + cell + cell / 4 + kImagePixels);
        images_ += count;
    }

    void ChargePicture(const TSize& picture, bool cutIntoImages)
    {
        // A side beyond any picture a reader takes is refused all the same: held below 2^20, the
        // products cannot overflow.
        const int cx = std::min(picture.cx, 1 << 20), cy = std::min(picture.cy, 1 << 20);
        std::int64_t pixels = std::int64_t(cx) * cy;
        if (cutIntoImages && pixels > 0) {
            const std::int64_t cell = std::int64_t(list_->GetWidth()) * list_->GetHeight();
            const std::int64_t images = ImageList_CellCount(list_->GetWidth(), list_->GetHeight(), cx, cy);
            pixels += images * (cell + cell / 4 + kImagePixels);
            images_ += images;
        }
        pixels_ += pixels;
    }

    // Refuses the stream when `bytes` of it cannot stand for what was charged so far. Checked
    // against the rest of the stream after every charge (so the sums stay small), and against
    // the list's own bytes once they are known.
    void Check(std::int64_t bytes) const
    {
        const std::int64_t all = before_.bytes + bytes;
        if (pixels_ > kFreePixels + kPixelsPerByte * all || images_ > kImagesPerByte * std::max<std::int64_t>(all, 1))
            throw EReadError("Error reading " + list_->ClassName() + ".ImageInfo: Invalid property value");
    }

    // The part, `bytes` long, passes on its own bytes and is charged to the stream.
    void Commit(std::int64_t bytes)
    {
        Check(bytes);
        ledger_.Record(start_, {bytes, pixels_ - before_.units, images_ - before_.items});
    }

private:
    static constexpr std::int64_t kPixelsPerByte = 64;
    static constexpr std::int64_t kImagesPerByte = 16;
    // An item with its two empty bitmaps: about 2.2 KB.
    static constexpr std::int64_t kItemPixels = 640;
    // A list image's two blocks (pixels and mask) and its entry in the list's vector: some
    // 160 bytes however small the image, 40 pixels' worth.
    static constexpr std::int64_t kImagePixels = 40;
    static constexpr std::int64_t kSidePixels = std::int64_t(MaxImageSide) * MaxImageSide;
    static constexpr std::int64_t kFreePixels =
        kItemPixels + 2 * kSidePixels + kSidePixels + kSidePixels / 4 + kImagePixels;
    const TcxImageList* list_;
    rtl::TDecodeLedger& ledger_;
    std::int64_t start_;
    rtl::TDecodeCharge before_;
    std::int64_t pixels_;
    std::int64_t images_;
};

// Walks `count` items of the collection's stream form: `item()` starts the next item,
// `value(prop)` reads the value of one of its properties (the reader stands at the value).
template <class ItemProc, class ValueProc>
void ReadItemValues(TReader* reader, int count, ItemProc&& item, ValueProc&& value)
{
    for (int i = 0; i < count; ++i) {
        item();
        for (std::string name = reader->ReadString(); !name.empty(); name = reader->ReadString()) {
            const TPropInfo* prop = GetPropInfo(TcxImageInfoItem::StaticClass(), name);
            if (!prop)
                throw EReadError("Error reading " + TcxImageInfoItem::StaticClass().ClassName() + "." + name +
                                 ": Property " + name + " does not exist");
            value(*prop);
        }
    }
}

std::vector<Byte> BitmapValue(TReader* reader)
{
    const std::string bytes = reader->ReadString();
    return std::vector<Byte>(bytes.begin(), bytes.end());
}

} // namespace

void TcxImageInfoCollection::WriteItems(TWriter* writer)
{
    writer->WriteInteger(Count());
    for (int i = 0; i < Count(); ++i) {
        TcxImageInfoItem* item = Item(i);
        for (const TPropInfo* prop : GetPropList(item->ClassType())) {
            if (prop->Kind == tkClass) {
                WriteBitmapValue(writer, prop->Name, static_cast<TBitmap*>(prop->GetObject(item)));
            } else if (prop->Get) {
                const Variant value = prop->Get(item);
                if (prop->Name == "MaskColor" && TColor(value.ToInteger()) == clNone)
                    continue;
                writer->WriteString(prop->Name);
                writer->WriteInteger(std::int32_t(value.ToInteger()));
            }
        }
        writer->WriteString("");
    }
}

void TcxImageInfoCollection::ReadItems(TReader* reader)
{
    const int count = reader->ReadInteger();
    if (count < 0)
        throw EReadError("Invalid property value");
    // Every item and every picture, its size read from its header, is charged before the first
    // picture is expanded: a stream that stands for more than it can honestly hold is refused
    // before it costs anything.
    const std::int64_t start = reader->Position();
    const std::int64_t rest = reader->Stream()->Size() - start;
    TDecodeBudget budget(owner_, reader->Stream(), start);
    ReadItemValues(
        reader, count,
        [&] {
            budget.ChargeItem();
            budget.Check(rest);
        },
        [&](const TPropInfo& prop) {
            if (prop.Kind != tkClass) {
                reader->ReadInteger();
                return;
            }
            TMemoryStream data(BitmapValue(reader));
            budget.ChargePicture(TcxBitmap::DataPictureSize(&data), prop.Name == "Image");
            budget.Check(rest);
        });
    budget.Commit(reader->Position() - start);
    reader->Stream()->SetPosition(start);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxImageInfoItem* item = nullptr;
            ReadItemValues(
                reader, count, [&] { item = static_cast<TcxImageInfoItem*>(TCollection::Add()); },
                [&](const TPropInfo& prop) {
                    if (prop.Kind != tkClass) {
                        prop.Set(item, Variant(reader->ReadInteger()));
                        return;
                    }
                    TMemoryStream data(BitmapValue(reader));
                    auto* bitmap = static_cast<TBitmap*>(prop.GetObject(item));
                    if (auto* cxBitmap = dynamic_cast<TcxBitmap*>(bitmap))
                        cxBitmap->ReadData(&data);
                    else
                        ReadBitmapData(bitmap, &data);
                });
        },
        [this] { EndUpdate(); });
}

// ---- TcxImageList ----

TcxImageList::TcxImageList(TComponent* owner) : TDragImageList(owner)
{
    info_ = std::make_unique<TcxImageInfoCollection>(this);
    alphaBlending_ = true;
    CreateImageList();
}

TcxImageList::~TcxImageList() = default;

void TcxImageList::SetCompressData(bool value)
{
    info_->CompressData = value;
    for (int i = 0; i < info_->Count(); ++i)
        info_->Item(i)->SetCompressData(value);
}

void TcxImageList::EndUpdate(bool forceUpdate)
{
    if (lockCount_ <= 0)
        return;
    --lockCount_;
    if (forceUpdate)
        Change();
}

void TcxImageList::Change()
{
    if (!ChangeLocked())
        TDragImageList::Change();
}

// A new image size empties the system list; the collection follows.
void TcxImageList::HandleChanged()
{
    if (info_ && !synchronizing_)
        SynchronizeImageInfo();
}

void TcxImageList::AddToInternalCollection(TBitmap* image, TBitmap* mask, TColor maskColor)
{
    const int w = GetWidth(), h = GetHeight();
    const int iw = image->GetWidth(), ih = image->GetHeight();
    const bool grid = iw % w == 0 && ih % h == 0 && iw > 0 && ih > 0 && !(iw == w && ih == h);
    if (!grid) {
        info_->Add(image, mask, maskColor);
        return;
    }
    TcxBitmap cell(w, h, image->GetPixelFormat());
    TcxBitmap maskCell(w, h, mask ? mask->GetPixelFormat() : pf1bit);
    for (int y = 0; y < ih / h; ++y)
        for (int x = 0; x < iw / w; ++x) {
            const TPoint from{x * w, y * h};
            cell.CopyBitmap(image, cell.GetClientRect(), from, SRCCOPY);
            if (mask)
                maskCell.CopyBitmap(mask, maskCell.GetClientRect(), from, SRCCOPY);
            info_->Add(&cell, mask ? &maskCell : nullptr, maskColor);
        }
}

int TcxImageList::Add(TBitmap* image, TBitmap* mask)
{
    if (!image)
        return -1;
    std::unique_ptr<TBitmap> opaque;
    TBitmap* systemMask = mask;
    if (!mask) {
        opaque = std::make_unique<TBitmap>();
        opaque->SetMonochrome(true);
        opaque->SetSize(GetWidth(), GetHeight());
        opaque->Canvas()->Brush()->SetColor(clBlack);
        opaque->Canvas()->FillRect({0, 0, GetWidth(), GetHeight()});
        systemMask = opaque.get();
    }
    const int index = ImageList_Add(GetHandle(), image->GetHandle(), systemMask->GetHandle());
    if (index >= 0 && !synchronizing_)
        AddToInternalCollection(image, mask, clNone);
    Change();
    return index;
}

int TcxImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    if (maskColor == clNone)
        return Add(image, nullptr);
    if (!image)
        return -1;
    BeginUpdate();
    TBitmap copy;
    copy.Assign(image);
    const int index = ImageList_AddMasked(GetHandle(), copy.GetHandle(), ColorToRef(maskColor));
    if (index >= 0 && !synchronizing_)
        AddToInternalCollection(image, nullptr, maskColor);
    EndUpdate();
    return index;
}

int TcxImageList::AddIcon(TIcon* icon)
{
    BeginUpdate();
    const int index = TDragImageList::AddIcon(icon);
    if (index >= 0 && !synchronizing_) {
        TBitmap image, mask;
        GetImageInfo(GetHandle(), index, &image, &mask);
        AddToInternalCollection(&image, &mask, clNone);
    }
    EndUpdate();
    return index;
}

bool TcxImageList::GetInstRes(HINSTANCE instance, TResType type, const std::string& name, int width,
                              TLoadResources options, TColor maskColor)
{
    const bool loaded = TDragImageList::GetInstRes(instance, type, name, width, options, maskColor);
    if (loaded)
        SynchronizeImageInfo();
    return loaded;
}

bool TcxImageList::LoadImage(HINSTANCE instance, const std::string& name, TColor maskColor, int width,
                             TLoadResources options)
{
    HIMAGELIST handle = ImageList_LoadImage(instance, name, width, AllocBy, LoadResourceMask(maskColor), IMAGE_BITMAP,
                                            LoadResourceFlags(options));
    if (!handle)
        return false;
    TcxImageList temp(nullptr);
    temp.SetHandle(handle);
    CopyImages(&temp, 0, -1);
    return true;
}

void TcxImageList::InsertIcon(int index, TIcon* icon)
{
    if (index < 0 || index > Count())
        return;
    BeginUpdate();
    const int added = AddIcon(icon);
    if (added >= 0)
        Move(added, index);
    EndUpdate();
}

void TcxImageList::ReplaceIcon(int index, TIcon* icon)
{
    BeginUpdate();
    Delete(index);
    InsertIcon(index, icon);
    EndUpdate();
}

int TcxImageList::AddImage(TCustomImageList* images, int index)
{
    if (!images || index < 0 || index >= images->Count())
        return -1;
    const int result = Count();
    CopyImages(images, index, index);
    return result;
}

void TcxImageList::AddImages(TCustomImageList* images)
{
    if (!images)
        return;
    BeginUpdate();
    CopyImages(images, 0, -1);
    EndUpdate();
}

void TcxImageList::CopyImages(TCustomImageList* images, int startIndex, int endIndex)
{
    if (!images)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxImageList source(nullptr);
            source.Assign(images);
            const int last = source.Count() - 1;
            endIndex = endIndex < 0 ? last : std::min(endIndex, last);
            TcxImageInfo info;
            for (int i = std::max(startIndex, 0); i <= endIndex; ++i) {
                source.GetImageInfo(i, &info);
                if (IsGlyphAssigned(info.GetMask()))
                    Add(info.GetImage(), info.GetMask());
                else
                    AddMasked(info.GetImage(), info.MaskColor);
            }
        },
        [this] { EndUpdate(); });
}

// A strip or grid of whole images inserts all of them; any other bitmap counts as one.
int TcxImageList::InsertCount(TBitmap* image) const
{
    const int w = GetWidth(), h = GetHeight();
    if (image && image->GetWidth() % w == 0 && image->GetHeight() % h == 0 && image->GetWidth() > 0 &&
        image->GetHeight() > 0)
        return (image->GetWidth() / w) * (image->GetHeight() / h);
    return 1;
}

void TcxImageList::Insert(int index, TBitmap* image, TBitmap* mask)
{
    if (index < 0 || index > Count())
        return;
    BeginUpdate();
    const int first = Add(image, mask);
    if (first >= 0)
        for (int i = 0; i < InsertCount(image) && first + i < Count(); ++i)
            Move(first + i, index + i);
    EndUpdate();
}

void TcxImageList::InsertMasked(int index, TBitmap* image, TColor maskColor)
{
    if (index < 0 || index > Count())
        return;
    BeginUpdate();
    const int first = AddMasked(image, maskColor);
    if (first >= 0)
        for (int i = 0; i < InsertCount(image) && first + i < Count(); ++i)
            Move(first + i, index + i);
    EndUpdate();
}

void TcxImageList::Replace(int index, TBitmap* image, TBitmap* mask)
{
    BeginUpdate();
    Delete(index);
    Insert(index, image, mask);
    EndUpdate();
}

void TcxImageList::ReplaceMasked(int index, TBitmap* image, TColor maskColor)
{
    BeginUpdate();
    Delete(index);
    InsertMasked(index, image, maskColor);
    EndUpdate();
}

void TcxImageList::Move(int currentIndex, int newIndex)
{
    const int n = Count();
    if (currentIndex == newIndex || currentIndex < 0 || currentIndex >= n || newIndex < 0 || newIndex >= n)
        return;
    BeginUpdate();
    const int step = cx::cxSign(double(newIndex - currentIndex));
    for (int i = currentIndex; i != newIndex; i += step)
        ImageList_Copy(GetHandle(), i + step, GetHandle(), i, ILCF_SWAP);
    if (!synchronizing_)
        info_->Move(currentIndex, newIndex);
    EndUpdate();
}

// An index beyond the list is ignored rather than raised, so the two lists stay paired.
void TcxImageList::Delete(int index)
{
    if (index < -1 || index >= Count())
        return;
    BeginUpdate();
    ImageList_Remove(GetHandle(), index);
    if (!synchronizing_)
        info_->Delete(index);
    EndUpdate();
}

void TcxImageList::GetImageInfo(int index, TBitmap* image, TBitmap* mask)
{
    if (index < 0 || index >= Count() || index >= info_->Count())
        return;
    TcxImageInfo* info = info_->Item(index)->ImageInfo();
    if (cxGetBitmapPixelFormat(info->GetImage()) == 32 || cx::IsWin9X) {
        if (image)
            image->Assign(info->GetImage());
        // An image added with a mask colour keeps no mask of its own; the system list's mask
        // holds the keyed pixels, so a keyed 32-bit image without alpha stays transparent there.
        if (mask && IsGlyphAssigned(info->GetMask()))
            mask->Assign(info->GetMask());
        else if (mask)
            GetImageInfo(GetHandle(), index, nullptr, mask);
    } else {
        GetImageInfo(GetHandle(), index, image, mask);
    }
}

void TcxImageList::GetImageInfo(int index, TcxImageInfo* info)
{
    if (!info)
        return;
    if (index >= 0 && index < info_->Count()) {
        info->Assign(info_->Item(index)->ImageInfo());
    } else {
        info->SetImage(nullptr);
        info->SetMask(nullptr);
        info->MaskColor = clNone;
    }
}

void TcxImageList::GetImageInfo(HIMAGELIST handle, int index, TBitmap* image, TBitmap* mask)
{
    // Index -1 stands for the strip of image 0, so an empty list has nothing to give.
    IMAGEINFO info;
    if (!ImageList_GetImageInfo(handle, index == -1 ? 0 : index, &info) || !ImageList_GetImageInfo(handle, index, &info))
        return;
    auto copyOut = [&](HBITMAP from, TBitmap* to, TPixelFormat format) {
        if (!to)
            return;
        to->SetPixelFormat(format);
        to->SetSize(info.rcImage.Width(), info.rcImage.Height());
        for (int y = 0; y < info.rcImage.Height(); ++y)
            std::memcpy(to->ScanLine(y), from->Row(y) + info.rcImage.Left, size_t(info.rcImage.Width()) * 4);
    };
    copyOut(info.hbmImage, image, pf32bit);
    copyOut(info.hbmMask, mask, pf1bit);
}

int TcxImageList::GetPixelFormat(HIMAGELIST handle)
{
    IMAGEINFO info;
    if (ImageList_GetImageCount(handle) == 0 || !ImageList_GetImageInfo(handle, 0, &info))
        return 0;
    return gdi::BitsPerPixel(info.hbmImage->Format());
}

void TcxImageList::Draw(TCanvas* canvas, const TRect& r, int index, bool stretch, bool smooth, bool enabled)
{
    DoDrawEx(index, canvas, r, DrawStyleFlags(GetDrawingStyle(), GetImageType()), stretch, smooth, enabled);
}

void TcxImageList::DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled)
{
    DoDrawEx(index, canvas, cxRectBounds(x, y, GetWidth(), GetHeight()), style, false, false, enabled);
}

void TcxImageList::DoDrawEx(int index, TCanvas* canvas, const TRect& r, unsigned style, bool stretch, bool smooth,
                            bool enabled)
{
    if (!canvas)
        return;
    if (r.Width() == GetWidth() && r.Height() == GetHeight())
        stretch = false;
    const TRect target = stretch ? r : cxRectCenter(r, GetWidth(), GetHeight());
    const TcxImageDrawMode mode = enabled ? idmNormal : idmDisabled;
    if (alphaBlending_) {
        cxDrawImage(canvas->GetHandle(), target, r, nullptr, this, index, mode, smooth, nullptr, clNone, true);
    } else if (stretch) {
        TBitmap bitmap;
        bitmap.SetSize(GetWidth(), GetHeight());
        TDragImageList::DoDraw(index, bitmap.Canvas(), 0, 0, style, enabled);
        cxDrawImage(canvas->GetHandle(), target, r, &bitmap, nullptr, -1, mode, smooth, nullptr, clNone, true);
    } else {
        TDragImageList::DoDraw(index, canvas, target.Left, target.Top, style, enabled);
    }
}

void TcxImageList::SynchronizeImageInfo()
{
    info_->BeginUpdate();
    info_->Clear();
    TcxBitmap32 image(GetWidth(), GetHeight());
    TBitmap mask;
    for (int i = 0; i < Count(); ++i) {
        GetImageInfo(GetHandle(), i, &image, &mask);
        info_->Add(&image, &mask, clNone);
    }
    info_->EndUpdate();
}

void TcxImageList::SynchronizeHanle()
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            synchronizing_ = true;
            ImageList_Remove(GetHandle(), -1);
            for (int i = 0; i < info_->Count(); ++i) {
                TcxImageInfo* info = info_->Item(i)->ImageInfo();
                if (IsGlyphAssigned(info->GetMask()))
                    Add(info->GetImage(), info->GetMask());
                else
                    AddMasked(info->GetImage(), info->MaskColor);
            }
        },
        [this] {
            synchronizing_ = false;
            EndUpdate();
        });
}

void TcxImageList::SetHandle(HIMAGELIST value)
{
    TcxImageList temp(nullptr);
    temp.TCustomImageList::SetHandle(value); // the temporary list owns it and frees it once
    // The images are copied from the temporary list's collection, which must show the handle's.
    temp.SynchronizeImageInfo();
    Assign(&temp);
}

void TcxImageList::Assign(TPersistent* source)
{
    auto* list = dynamic_cast<TCustomImageList*>(source);
    if (!list || list == this)
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            synchronizing_ = true; // the inherited assignment copies settings; images come below
            TDragImageList::Assign(list);
            synchronizing_ = false;
            Clear();
            info_->Clear();
            if (auto* cxList = dynamic_cast<TcxImageList*>(list)) {
                for (int i = 0; i < cxList->info_->Count(); ++i) {
                    TcxImageInfo* info = cxList->info_->Item(i)->ImageInfo();
                    if (IsGlyphAssigned(info->GetMask()))
                        Add(info->GetImage(), info->GetMask());
                    else
                        AddMasked(info->GetImage(), info->MaskColor);
                }
            } else {
                TcxBitmap32 image(GetWidth(), GetHeight());
                TBitmap mask;
                for (int i = 0; i < list->Count(); ++i) {
                    GetImageInfo(list->GetHandle(), i, &image, &mask);
                    Add(&image, &mask);
                }
            }
        },
        // The flag is down already unless the inherited assignment failed.
        [this] {
            synchronizing_ = false;
            EndUpdate();
        });
}

// ---- stream form ----

bool TcxImageList::Equal(TCustomImageList* a, TCustomImageList* b)
{
    if (!a || !b || a->Count() != b->Count())
        return false;
    if (a->Count() == 0)
        return true;
    TMemoryStream sa, sb;
    ImageList_Write(a->GetHandle(), &sa);
    ImageList_Write(b->GetHandle(), &sb);
    return sa.Size() == sb.Size() && std::memcmp(sa.Memory(), sb.Memory(), size_t(sa.Size())) == 0;
}

void TcxImageList::WriteData(TWriter* writer, TCustomImageList* ancestor)
{
    formatVersion_ = 1;
    writer->WriteString("FormatVersion");
    writer->WriteInteger(formatVersion_);
    if (!ancestor || ancestor->DesignInfo != DesignInfo) {
        writer->WriteString("DesignInfo");
        writer->WriteInteger(DesignInfo);
    }
    if (ancestor ? !Equal(this, ancestor) : Count() > 0) {
        writer->WriteString("ImageInfo");
        info_->WriteItems(writer);
    }
}

bool TcxImageList::ReadData(const std::string& name, TReader* reader)
{
    if (name == "FormatVersion") {
        formatVersion_ = reader->ReadInteger();
    } else if (name == "DesignInfo") {
        DesignInfo = reader->ReadInteger();
    } else if (name == "ImageInfo") {
        info_->Clear();
        info_->ReadItems(reader);
        SynchronizeHanle();
    } else if (name == "Bitmap") {
        // An older stream carries the system list's own data, whose images become items of the
        // collection: charged to the stream's bytes before the collection is built.
        const std::int64_t start = reader->Position();
        {
            const FlagScope later(synchronizing_, true);   // not as the handle changes: below
            TDragImageList::ReadData(name, reader);
        }
        TDecodeBudget budget(this, reader->Stream(), start);
        budget.ChargeListImages(Count());
        budget.Commit(reader->Position() - start);
        SynchronizeImageInfo();
    } else {
        return false;
    }
    return true;
}

namespace {
// The list's own published settings, stored after the inherited ones.
const bool listPropsRegistered = [] {
    using L = TcxImageList;
    std::vector<TPropInfo> props;
    TPropInfo blend;
    blend.Name = "BlendColor";
    blend.Kind = tkInteger;
    blend.Get = [](rtl::TObject* o) { return Variant(std::int32_t(static_cast<L*>(o)->BlendColor)); };
    blend.Set = [](rtl::TObject* o, const Variant& v) { static_cast<L*>(o)->BlendColor = TColor(v.ToInteger()); };
    props.push_back(blend);
    auto compress = PublishedProp<L, bool>("CompressData", tkEnumeration, &L::GetCompressData, &L::SetCompressData);
    compress.EnumNames = {"False", "True"};
    compress.HasDefault = true;
    props.push_back(compress);
    RegisterPublishedProperties(L::StaticClass(), std::move(props));
    return true;
}();
} // namespace
