/*
 * Keeps image lists in memory behind the system's image list functions and builds the
 * TCustomImageList component on them. Adding cuts a bitmap into cells of the list's size; drawing
 * composes a cell over a copy of the target and copies the result back. The component holds one
 * such list, made by itself or given from outside, and keeps its width, height and background
 * colour in step with it. Changes go to the registered links and then to OnChange. The stream form
 * is a run of named values in which the images come last, and a failed read puts the saved state
 * back.
 */
#include "platform/vcl/ImgList.h"

#include "platform/gdi/Draw.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Alive.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace gdi;

namespace vcl {

// One image: cx × cy pixels, row by row from the top, and its mask (1 = transparent).
struct ListImage {
    // Both vectors hold cx * cy elements, and pixel (x, y) is at y * cx + x in each. Drawing
    // indexes them without a further check.
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;
};

// An HIMAGELIST points to one of these. Code that changes the images of a list already in use must
// also clear stripValid, or ImageList_GetImageInfo would go on handing out the old strip.
struct ImageListData {
    int cx = 0, cy = 0;
    unsigned flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<ListImage> images;
    // The strip bitmaps handed out by ImageList_GetImageInfo, rebuilt when the list changed.
    Surface stripImage, stripMask;
    bool stripValid = false;
};

} // namespace vcl

namespace {

using vcl::ListImage;

// The top byte is ignored, so white counts as white with or without alpha.
bool IsWhite(std::uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

// Decides how an image is drawn: one non-zero top byte makes the whole image use alpha, otherwise
// its mask is used.
bool HasAlpha(const ListImage& image)
{
    return std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

// How a bitmap is cut into images of cx x cy: whole columns only; rows only when the height is
// a multiple of cy taller than one image, else a single row. Empty when nothing can be cut.
struct CellGrid {
    // These are 64-bit so that their product cannot overflow for int-sized bitmaps.
    std::int64_t cols = 0, rows = 0;
};

// With 16 x 16 cells, a 70 x 32 bitmap gives 4 columns and 2 rows, the last 6 pixel columns being
// dropped. At 70 x 40 the height is no multiple of 16, so only one row of 4 is cut.
CellGrid CutCells(int cx, int cy, int width, int height)
{
    if (cx <= 0 || cy <= 0 || width <= 0 || height <= 0)
        return {};
    return {width / cx, (height % cy == 0 && height > cy) ? height / cy : 1};
}

// Cuts the bitmap into images of the list's size; a pixel outside the bitmap is black and
// opaque, a mask pixel outside the mask opaque.
int AddCells(HIMAGELIST list, const Surface& image, const Surface* mask, const COLORREF* maskColor)
{
    if (!list || image.IsEmpty())
        return -1;
    const CellGrid grid = CutCells(list->cx, list->cy, image.Width(), image.Height());
    // A bitmap narrower than one cell has no whole column, so nothing is added. One lower than a
    // cell still gives a row.
    if (grid.cols * grid.rows == 0)
        return -1;
    const int cols = int(grid.cols), rows = int(grid.rows);
    // The cells are appended row by row from the left, so this is the index of the top left one,
    // and the others follow it.
    const int first = int(list->images.size());
    // Reduced to 24 bits and turned into pixel order, so that it can be compared directly with the
    // low 24 bits of a pixel.
    const std::uint32_t keyed = maskColor ? ColorToPixel(*maskColor & 0xFFFFFF) : 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            ListImage cell;
            cell.pixels.assign(size_t(list->cx * list->cy), 0);
            cell.mask.assign(size_t(list->cx * list->cy), 0);
            for (int y = 0; y < list->cy; ++y)
                for (int x = 0; x < list->cx; ++x) {
                    // The cell's position in the bitmap: column 2 of a 16-wide list with x = 3
                    // reads bitmap column 35. Coordinates past the edge keep the zeros assigned
                    // above.
                    const int sx = col * list->cx + x, sy = row * list->cy + y;
                    if (sx >= image.Width() || sy >= image.Height())
                        continue;
                    const size_t i = size_t(y * list->cx + x);
                    std::uint32_t p = image.Pixel(sx, sy);
                    // A key colour takes precedence over a mask bitmap; with neither, the pixel
                    // stays opaque.
                    bool transparent = false;
                    if (maskColor)
                        transparent = (p & 0xFFFFFFu) == keyed;
                    else if (mask && sx < mask->Width() && sy < mask->Height())
                        transparent = IsWhite(mask->Pixel(sx, sy));
                    // The key colour is wiped from the stored pixel along with any alpha. In an
                    // image drawn by alpha, which ignores the mask, a zero pixel leaves the target
                    // unchanged.
                    if (maskColor && transparent)
                        p = 0;
                    cell.pixels[i] = p;
                    cell.mask[i] = transparent ? 1 : 0;
                }
            list->images.push_back(std::move(cell));
        }
    list->stripValid = false;
    return first;
}

// Lays the images side by side, image i starting at x = i * cx. While the strip is valid the call
// does nothing, so repeated queries between changes cost no copying.
void BuildStrip(HIMAGELIST list)
{
    if (list->stripValid)
        return;
    const int n = int(list->images.size());
    list->stripImage = Surface(list->cx * n, list->cy, PixelFormat::Argb32);
    list->stripMask = Surface(list->cx * n, list->cy, PixelFormat::Mono1);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < list->cy; ++y)
            for (int x = 0; x < list->cx; ++x) {
                const size_t k = size_t(y * list->cx + x);
                list->stripImage.SetPixel(i * list->cx + x, y, list->images[size_t(i)].pixels[k]);
                list->stripMask.SetPixel(i * list->cx + x, y, list->images[size_t(i)].mask[k] ? 0xFFFFFFu : 0u);
            }
    list->stripValid = true;
}

// Blends one channel of a premultiplied source over the target; adding 127 rounds the division to
// the nearest value. Source 64, target 200 and alpha 128 give 64 + (200 * 127 + 127) / 255 = 164.
// The limit of 255 catches a source channel larger than its alpha allows.
std::uint8_t Blend(std::uint32_t s, std::uint32_t d, int shift, unsigned alpha)
{
    const unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    return std::uint8_t(std::min(255u, sc + (dc * (255 - alpha) + 127) / 255));
}

} // namespace

// Uses the same cutting rule as AddCells, so the count agrees with the number of images an add
// would append.
std::int64_t ImageList_CellCount(int cx, int cy, int width, int height)
{
    const CellGrid grid = CutCells(cx, cy, width, height);
    return grid.cols * grid.rows;
}

// The initial count and growth arguments are ignored, as the vector grows by itself. Returns null
// for a side outside 1 to MaxImageSide; otherwise the caller must release the list with
// ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, unsigned flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > MaxImageSide || cy > MaxImageSide)
        return nullptr;
    auto* list = new vcl::ImageListData;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

bool ImageList_Destroy(HIMAGELIST list)
{
    delete list;
    return list != nullptr;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? int(list->images.size()) : 0; }

// On a null list cx and cy are left as they were.
bool ImageList_GetIconSize(HIMAGELIST list, int& cx, int& cy)
{
    if (!list)
        return false;
    cx = list->cx;
    cy = list->cy;
    return true;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    return image ? AddCells(list, *image, mask, nullptr) : -1;
}

// The colour is passed by address so that AddCells can tell a black key colour, which is 0, from
// no key colour at all.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    return image ? AddCells(list, *image, nullptr, &maskColor) : -1;
}

// Index -1 empties the list. Removing a single image moves the later ones down by one.
bool ImageList_Remove(HIMAGELIST list, int index)
{
    if (!list)
        return false;
    if (index == -1)
        list->images.clear();
    else if (index >= 0 && index < int(list->images.size()))
        list->images.erase(list->images.begin() + index);
    else
        return false;
    list->stripValid = false;
    return true;
}

// Works only within one list. With ILCF_SWAP the two images change places; without it the source
// overwrites the destination and also stays where it was.
bool ImageList_Copy(HIMAGELIST dest, int destIndex, HIMAGELIST source, int sourceIndex, unsigned flags)
{
    if (!dest || dest != source)
        return false;
    const int n = int(dest->images.size());
    if (destIndex < 0 || destIndex >= n || sourceIndex < 0 || sourceIndex >= n)
        return false;
    if (flags & ILCF_SWAP)
        std::swap(dest->images[size_t(destIndex)], dest->images[size_t(sourceIndex)]);
    else
        dest->images[size_t(destIndex)] = dest->images[size_t(sourceIndex)];
    dest->stripValid = false;
    return true;
}

// Of the style bits, only ILD_MASK and ILD_TRANSPARENT change the result here.
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, unsigned style)
{
    if (!list || !dc || index < 0 || index >= int(list->images.size()))
        return false;
    const ListImage& image = list->images[size_t(index)];
    const int cx = list->cx, cy = list->cy;
    // Draws the mask by itself, white where the image is transparent, and does not use the image's
    // colours.
    if (style & ILD_MASK) {
        Surface mask(cx, cy, PixelFormat::Mono1);
        for (int py = 0; py < cy; ++py)
            for (int px = 0; px < cx; ++px)
                mask.SetPixel(px, py, image.mask[size_t(py * cx + px)] ? 0xFFFFFFu : 0u);
        Dc maskDc(&mask);
        return BitBlt(*dc, x, y, cx, cy, &maskDc, 0, 0, SRCCOPY);
    }
    // Composed on a copy of what lies under the image, then copied back under the clip.
    Surface under(cx, cy, PixelFormat::Argb32);
    Dc underDc(&under);
    BitBlt(underDc, 0, 0, cx, cy, dc, x, y, SRCCOPY);
    const bool alpha = HasAlpha(image);
    // The background needs both a list colour and a style without ILD_TRANSPARENT. When it
    // applies, it replaces the copied target over the whole cell before the image goes on top.
    const bool onBackground = !(style & ILD_TRANSPARENT) && list->bk != CLR_NONE;
    // For CLR_NONE this value has no meaning, but it is then never used, as onBackground is false.
    const std::uint32_t bk = ColorToPixel(list->bk & 0xFFFFFF);
    for (int py = 0; py < cy; ++py)
        for (int px = 0; px < cx; ++px) {
            const size_t k = size_t(py * cx + px);
            std::uint32_t& d = under.Row(py)[px];
            if (onBackground)
                d = bk;
            const std::uint32_t s = image.pixels[k];
            // An image with alpha ignores its mask. The same blend also works out the target's top
            // byte.
            if (alpha) {
                const unsigned a = s >> 24;
                d = (std::uint32_t(Blend(s, d, 24, a)) << 24) | (std::uint32_t(Blend(s, d, 16, a)) << 16) |
                    (std::uint32_t(Blend(s, d, 8, a)) << 8) | Blend(s, d, 0, a);
            } else if (!image.mask[k]) {
                // Without alpha, an opaque pixel replaces the target and a masked one leaves it,
                // or the background, showing.
                d = s & 0xFFFFFFu;
            }
        }
    return BitBlt(*dc, x, y, cx, cy, &underDc, 0, 0, SRCCOPY);
}

// Index -1 asks for the whole strip. Both bitmaps belong to the list: the caller must not free
// them, and their contents hold only until the list is changed or destroyed.
bool ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info)
{
    if (!list || !info || index < -1 || index >= int(list->images.size()))
        return false;
    BuildStrip(list);
    info->hbmImage = &list->stripImage;
    info->hbmMask = &list->stripMask;
    // Image 2 of a 16-wide list lies from 32 to 48, the right edge being exclusive.
    info->rcImage = index < 0 ? TRect{0, 0, list->stripImage.Width(), list->cy}
                              : TRect{index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return true;
}

// Only the colour changes. The images are stored without a background, so neither they nor the
// strip need rebuilding.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    if (!list)
        return CLR_NONE;
    const COLORREF old = list->bk;
    list->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return list ? list->bk : CLR_NONE; }

namespace {
constexpr std::uint32_t ImageListSignature = 0x314C4D49; // "IML1"
} // namespace

// Writes a 24-byte header and then, for each image, 4 bytes per pixel and 1 mask byte per pixel:
// 1280 bytes for a 16 x 16 image. ImageList_Read depends on exactly this order and these sizes.
bool ImageList_Write(HIMAGELIST list, rtl::TStream* stream)
{
    if (!list || !stream)
        return false;
    rtl::WriteLE<std::uint32_t>(stream, ImageListSignature);
    rtl::WriteLE<std::int32_t>(stream, list->cx);
    rtl::WriteLE<std::int32_t>(stream, list->cy);
    rtl::WriteLE<std::uint32_t>(stream, list->flags);
    rtl::WriteLE<std::uint32_t>(stream, list->bk);
    rtl::WriteLE<std::int32_t>(stream, int(list->images.size()));
    for (const ListImage& image : list->images) {
        // Pixels go out one by one to fix their byte order; the mask is already bytes and is
        // written as a block.
        for (std::uint32_t p : image.pixels)
            rtl::WriteLE<std::uint32_t>(stream, p);
        stream->WriteBuffer(image.mask.data(), std::int64_t(image.mask.size()));
    }
    return true;
}

// Returns a new list owned by the caller, or null when the header does not fit. The position has
// then already moved past what was read.
HIMAGELIST ImageList_Read(rtl::TStream* stream)
{
    // The header is six 4-byte fields.
    if (!stream || stream->Size() - stream->Position() < 24)
        return nullptr;
    if (rtl::ReadLE<std::uint32_t>(stream) != ImageListSignature)
        return nullptr;
    const int cx = rtl::ReadLE<std::int32_t>(stream), cy = rtl::ReadLE<std::int32_t>(stream);
    const unsigned flags = rtl::ReadLE<std::uint32_t>(stream);
    const COLORREF bk = rtl::ReadLE<std::uint32_t>(stream);
    const int count = rtl::ReadLE<std::int32_t>(stream);
    if (cx <= 0 || cy <= 0 || cx > MaxImageSide || cy > MaxImageSide || count < 0)
        return nullptr;
    // 4 colour bytes and 1 mask byte per pixel. Comparing the total with what is left in the
    // stream comes before any allocation, so a wrong count cannot ask for memory the data does not
    // justify: 1000 images of 16 x 16 need 1,280,000 bytes.
    const std::int64_t cell = std::int64_t(cx) * cy * 5;
    if (std::int64_t(count) * cell > stream->Size() - stream->Position())
        return nullptr;
    // The strip handed out by ImageList_GetImageInfo must be storable too.
    if (std::int64_t(count) * cx * cy > gdi::kMaxSurfacePixels)
        return nullptr;
    // ImageList_Create applies the side limits already tested above, so it does not return null
    // here and bk can be set at once.
    HIMAGELIST list = ImageList_Create(cx, cy, flags, count, 4);
    list->bk = bk;
    list->images.resize(size_t(count));
    for (ListImage& image : list->images) {
        image.pixels.resize(size_t(cx * cy));
        for (std::uint32_t& p : image.pixels)
            p = rtl::ReadLE<std::uint32_t>(stream);
        image.mask.resize(size_t(cx * cy));
        stream->ReadBuffer(image.mask.data(), std::int64_t(image.mask.size()));
        // Restores the rule that mask bytes are 0 or 1, whatever non-zero value the stream held.
        for (auto& m : image.mask)
            m = m ? 1 : 0;
    }
    return list;
}

// ---- TChangeLink ----

TChangeLink::~TChangeLink()
{
    // Unregistering here keeps the list from calling a link that is gone. The list's destructor
    // does the reverse by clearing Sender, so either may be destroyed first.
    if (Sender)
        Sender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
    // A link that is not registered has no Sender and stays silent.
    if (Sender)
        (void)vcl::Fire(Sender, OnChange, Sender);
}

// ---- TCustomImageList ----

TCustomImageList::TCustomImageList(rtl::TComponent* owner) : TComponent(owner) { CreateImageList(); }

// The links are not owned, only detached, so that their own destructors do not reach back into
// this list.
TCustomImageList::~TCustomImageList()
{
    for (TChangeLink* link : links_)
        link->Sender = nullptr;
    FreeHandle();
}

// Replaces the current handle with an empty list of the stored width and height; the caller must
// have set those first and must do the notifying itself.
void TCustomImageList::CreateImageList()
{
    FreeHandle();
    handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, AllocBy, AllocBy);
    // Must follow FreeHandle, which resets the flag.
    ownHandle_ = true;
    // A new system list starts without a background, so the component's colour is carried over.
    ImageList_SetBkColor(handle_, bkColor_ == clNone ? CLR_NONE : ColorToRef(bkColor_));
}

// ShareImages protects a handle given to the list from outside; the list's own handles (made
// here or read from a stream) are always its to free, whatever a stream set ShareImages to.
void TCustomImageList::FreeHandle()
{
    // A list made here is destroyed whatever shareImages_ says. One given through SetHandle is
    // destroyed only when shareImages_ is false.
    if (handle_ && (ownHandle_ || !shareImages_))
        ImageList_Destroy(handle_);
    handle_ = nullptr;
    ownHandle_ = false;
}

// A new image size empties the list, as the system list cannot resize its images. A size the
// system list cannot hold is refused before anything changes.
void TCustomImageList::SetWidth(int value)
{
    // An unchanged width returns early and so keeps the images; zero and negative values are
    // ignored.
    if (value == width_ || value <= 0)
        return;
    if (value > MaxImageSide)
        throw rtl::EInvalidOperation("Invalid image size");
    // Stored first because CreateImageList reads it. Listeners are told only after the new handle
    // is in place.
    width_ = value;
    CreateImageList();
    HandleChanged();
    Change();
}

void TCustomImageList::SetHeight(int value)
{
    if (value == height_ || value <= 0)
        return;
    if (value > MaxImageSide)
        throw rtl::EInvalidOperation("Invalid image size");
    height_ = value;
    CreateImageList();
    HandleChanged();
    Change();
}

// The colour is kept both here and in the system list: drawing uses the list's copy, and
// CreateImageList starts from this one.
void TCustomImageList::SetBkColor(TColor value)
{
    bkColor_ = value;
    ImageList_SetBkColor(handle_, value == clNone ? CLR_NONE : ColorToRef(value));
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle value)
{
    if (value != drawingStyle_) {
        drawingStyle_ = value;
        Change();
    }
}

void TCustomImageList::SetImageType(TImageType value)
{
    if (value != imageType_) {
        imageType_ = value;
        Change();
    }
}

int TCustomImageList::Count() const { return ImageList_GetImageCount(handle_); }

HIMAGELIST TCustomImageList::GetHandle() { return handle_; }

void TCustomImageList::SetHandle(HIMAGELIST value)
{
    // Setting the current handle again must stop here, or FreeHandle could destroy the very list
    // being set.
    if (value == handle_)
        return;
    FreeHandle();
    handle_ = value;
    // Marks the handle as coming from outside, so shareImages_ now decides whether it is freed.
    ownHandle_ = false;
    if (handle_) {
        // The list's own size replaces the component's, as DoDraw and GetBitmap rely on the two
        // being equal. With a null handle the old size and colour stay.
        ImageList_GetIconSize(handle_, width_, height_);
        const COLORREF bk = ImageList_GetBkColor(handle_);
        bkColor_ = bk == CLR_NONE ? clNone : TColor(bk);
    }
    Change();
}

// Returns the index of the first image cut from the bitmap, or -1. One call may add several
// images, and Change is called in either case.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    const int index = ImageList_Add(handle_, image ? image->GetHandle() : nullptr, mask ? mask->GetHandle() : nullptr);
    Change();
    return index;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    const int index = ImageList_AddMasked(handle_, image ? image->GetHandle() : nullptr, ColorToRef(maskColor));
    Change();
    return index;
}

// Index -1 passes the test and empties the list, following ImageList_Remove.
void TCustomImageList::Delete(int index)
{
    if (index >= Count())
        throw rtl::EInvalidOperation("Invalid ImageList Index");
    ImageList_Remove(handle_, index);
    Change();
}

void TCustomImageList::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    // Moves by swapping neighbours, so the images in between keep their order. Moving 0 to 2 in A
    // B C D gives B A C D and then B C A D. Listeners hear of it once, at the end.
    const int step = newIndex > currentIndex ? 1 : -1;
    for (int i = currentIndex; i != newIndex; i += step)
        ImageList_Copy(handle_, i + step, handle_, i, ILCF_SWAP);
    Change();
}

unsigned TCustomImageList::DrawStyleFlags(TDrawingStyle style, TImageType type) const
{
    // Indexed by the ordinal of TDrawingStyle, in the same order as the names registered for
    // DrawingStyle at the end. An ordinal beyond the table falls back to ILD_NORMAL.
    static const unsigned styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    const unsigned base = unsigned(style) < std::size(styles) ? styles[style] : ILD_NORMAL;
    return base | (type == itMask ? ILD_MASK : 0u);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled)
{
    if (handle_ && canvas)
        DoDraw(index, canvas, x, y, DrawStyleFlags(style, type), enabled);
}

// Disabled images are embossed: the opaque shape in the button highlight colour one pixel
// down-right, then in the button shadow colour.
void TCustomImageList::DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled)
{
    HDC dc = canvas->GetHandle();
    if (enabled) {
        ImageList_Draw(handle_, index, dc, x, y, style);
        return;
    }
    // The disabled path reads the image directly and needs its own range test; the enabled one
    // leaves that to ImageList_Draw.
    if (index < 0 || index >= Count())
        return;
    const ListImage& image = handle_->images[size_t(index)];
    const int cx = width_, cy = height_;
    const std::uint32_t colors[2] = {ColorToPixel(ColorToRef(clBtnHighlight)), ColorToPixel(ColorToRef(clBtnShadow))};
    for (int pass = 0; pass < 2; ++pass) {
        Surface under(cx, cy, PixelFormat::Argb32);
        Dc underDc(&under);
        // Pass 0 draws the highlight at (x + 1, y + 1) and pass 1 the shadow at (x, y). In this
        // order the shadow covers most of the highlight and leaves a light edge at the lower
        // right.
        const int ox = x + 1 - pass, oy = y + 1 - pass;
        // The target is read again in each pass, so the second one sees the highlight and keeps it
        // where the shape is transparent.
        BitBlt(underDc, 0, 0, cx, cy, dc, ox, oy, SRCCOPY);
        for (int py = 0; py < cy; ++py)
            for (int px = 0; px < cx; ++px) {
                const size_t k = size_t(py * cx + px);
                // Follows the same choice as ImageList_Draw: alpha if the image has any, otherwise
                // the mask. Every non-zero alpha counts as opaque, so soft edges become hard.
                const bool opaque = HasAlpha(image) ? (image.pixels[k] >> 24) != 0 : !image.mask[k];
                if (opaque)
                    under.Row(py)[px] = colors[pass];
            }
        BitBlt(*dc, ox, oy, cx, cy, &underDc, 0, 0, SRCCOPY);
    }
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image)
{
    if (!image || index < 0 || index >= Count())
        return false;
    image->SetPixelFormat(pf32bit);
    image->SetSize(width_, height_);
    // The fill must come before the draw, since it is what shows through transparent pixels.
    // Without a background colour that is black.
    image->Canvas()->Brush()->SetColor(bkColor_ == clNone ? clBlack : bkColor_);
    image->Canvas()->FillRect({0, 0, width_, height_});
    ImageList_Draw(handle_, index, image->Canvas()->GetHandle(), 0, 0, ILD_NORMAL);
    return true;
}

void TCustomImageList::Assign(rtl::TPersistent* source)
{
    auto* list = dynamic_cast<TCustomImageList*>(source);
    if (!list) {
        TComponent::Assign(source);
        return;
    }
    // These fields come first because CreateImageList builds the new list from them.
    width_ = list->width_;
    height_ = list->height_;
    AllocBy = list->AllocBy;
    bkColor_ = list->bkColor_;
    BlendColor = list->BlendColor;
    drawingStyle_ = list->drawingStyle_;
    imageType_ = list->imageType_;
    CreateImageList();
    // Copies the pixel data, so the two components stay independent. The new list has no valid
    // strip yet, so none needs clearing.
    if (list->handle_)
        handle_->images = list->handle_->images;
    HandleChanged();
    Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* link)
{
    if (!link)
        return;
    // Registering a link twice keeps one entry, so it is notified once per change.
    link->Sender = this;
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link)
{
    auto it = std::find(links_.begin(), links_.end(), link);
    // A link that is not in this list is left alone, with its Sender untouched, since it may
    // belong to another list.
    if (it == links_.end())
        return;
    links_.erase(it);
    link->Sender = nullptr;
}

void TCustomImageList::Change()
{
    const auto links = links_; // a handler may unregister its link
    // Each link from the copy is looked up in the current list before it is used. One removed or
    // destroyed by an earlier handler is thereby skipped, as only its address is compared.
    for (TChangeLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->Change();
    (void)vcl::Fire(this, OnChange, this);
}

// ---- stream form ----

namespace {

// Writes a name followed by its value. ReadValues tells Booleans from integers by the kind of
// value, so the two must be written differently.
void WriteValue(rtl::TWriter* writer, const rtl::TPropInfo& prop, const rtl::Variant& value)
{
    writer->WriteString(prop.Name);
    if (rtl::IsBooleanProp(prop))
        writer->WriteBoolean(value.ToBoolean());
    else
        writer->WriteInteger(std::int32_t(value.ToInteger()));
}

} // namespace

void TCustomImageList::WriteState(rtl::TWriter* writer, TCustomImageList* ancestor)
{
    // Class and method properties are left out, because WriteValue can store only Booleans and
    // integers.
    for (const rtl::TPropInfo* prop : rtl::GetPropList(ClassType()))
        if (prop->Get && prop->Kind != rtl::tkClass && prop->Kind != rtl::tkMethod)
            WriteValue(writer, *prop, prop->Get(this));
    // The images must follow the properties: reading a changed Width or Height creates an empty
    // list, which would discard images read earlier.
    WriteData(writer, ancestor);
    // The empty name is the end mark that ReadValues stops at.
    writer->WriteString("");
}

// A damaged stream raises EReadError and leaves the list as it was: the list's own state is
// written aside first and read back over whatever the damaged stream had set.
void TCustomImageList::ReadState(rtl::TReader* reader)
{
    rtl::TMemoryStream saved;
    {
        // The writer has its own scope, so it is flushed and gone before the saved bytes are read
        // back.
        rtl::TWriter writer(&saved, 4096);
        WriteState(&writer);
        writer.FlushBuffer();
    }
    try {
        ReadValues(reader);
    } catch (const rtl::Exception& e) {
        const std::string message = e.Message;
        // A read error goes on unchanged after the restore. Other rtl exceptions, such as one from
        // a property setter, are turned into a read error that keeps their message.
        const bool readError = dynamic_cast<const rtl::EReadError*>(&e) != nullptr;
        Restore(saved);
        if (readError)
            throw;
        throw rtl::EReadError("Error reading " + ClassName() + ": " + message);
    } catch (const std::bad_alloc&) {
        // A stream whose images do not fit in memory is refused like any other bad stream.
        Restore(saved);
        throw rtl::EReadError("Error reading " + ClassName() + ": Out of memory");
    } catch (...) {
        Restore(saved);
        throw;
    }
}

void TCustomImageList::Restore(rtl::TMemoryStream& saved)
{
    try {
        // Emptying first means that a failure further down leaves an empty list and not a mixture.
        // The position must go back to 0 because writing left it at the end.
        Clear();
        saved.SetPosition(0);
        rtl::TReader reader(&saved, 4096);
        ReadValues(&reader);
    } catch (...) {
        // What the list wrote itself reads back; should it not, the list stays empty and valid.
    }
}

void TCustomImageList::ReadValues(rtl::TReader* reader)
{
    for (std::string name = reader->ReadString(); !name.empty(); name = reader->ReadString()) {
        // ReadData is asked first, as the image data is no registered property and the lookup
        // below would refuse its name.
        if (ReadData(name, reader))
            continue;
        const rtl::TPropInfo* prop = rtl::GetPropInfo(ClassType(), name);
        if (!prop || !prop->Set)
            throw rtl::EReadError("Error reading " + ClassName() + "." + name + ": Property " + name +
                                  " does not exist");
        if (reader->NextValue() == rtl::vaBoolean) {
            // Only a Boolean property takes a Boolean: an enumeration would be set to an
            // ordinal it lacks, and the list would write a stream it cannot read back.
            if (!rtl::IsBooleanProp(*prop))
                throw rtl::EReadError("Error reading " + ClassName() + "." + name + ": Invalid property value");
            prop->Set(this, rtl::Variant(reader->ReadBoolean()));
            continue;
        }
        // An enumeration's limit is its number of names: DrawingStyle has four, so 0 to 3 pass and
        // 4 is refused. The sides are tested here because the setters would ignore zero or
        // negative values without an error.
        const std::int32_t value = reader->ReadInteger();
        // An enumeration takes only its own ordinals, an image side only what the list can hold.
        const bool outOfRange =
            (prop->Kind == rtl::tkEnumeration && (value < 0 || value >= std::int32_t(prop->EnumNames.size()))) ||
            ((name == "Width" || name == "Height") && (value <= 0 || value > MaxImageSide));
        if (outOfRange)
            throw rtl::EReadError("Error reading " + ClassName() + "." + name + ": Invalid property value");
        prop->Set(this, rtl::Variant(value));
    }
}

// Stores the whole image list as one string value named Bitmap, in the format of ImageList_Write.
// The ancestor is not used, so the images are written in full each time.
void TCustomImageList::WriteData(rtl::TWriter* writer, TCustomImageList*)
{
    rtl::TMemoryStream data;
    ImageList_Write(handle_, &data);
    writer->WriteString("Bitmap");
    writer->WriteString(std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size())));
}

bool TCustomImageList::ReadData(const std::string& name, rtl::TReader* reader)
{
    // False tells ReadValues that the name is not handled here and that nothing more was taken
    // from the reader.
    if (name != "Bitmap")
        return false;
    const std::string bytes = reader->ReadString();
    rtl::TMemoryStream data(std::vector<Byte>(bytes.begin(), bytes.end()));
    // The new list is read completely before the old one is freed, so data that is refused does
    // not cost the present images.
    HIMAGELIST list = ImageList_Read(&data);
    if (!list)
        throw rtl::EReadError("Failed to read ImageList data from stream");
    FreeHandle();
    handle_ = list;
    ownHandle_ = true;
    // The size stored with the images overrides any Width and Height read before it.
    ImageList_GetIconSize(handle_, width_, height_);
    HandleChanged();
    Change();
    return true;
}

namespace {
// Runs during static initialisation, so that the properties are registered before the program's
// main code streams a list. The constant exists only to trigger the call.
const bool imageListPropsRegistered = [] {
    using L = TCustomImageList;
    std::vector<rtl::TPropInfo> props;
    props.push_back(rtl::PublishedProp<L, TColor>("BkColor", rtl::tkInteger, &L::GetBkColor, &L::SetBkColor));
    auto drawing = rtl::PublishedProp<L, TDrawingStyle>("DrawingStyle", rtl::tkEnumeration, &L::GetDrawingStyle,
                                                        &L::SetDrawingStyle);
    // The names must follow the order of the enumerators, and their number is the limit ReadValues
    // applies to streamed ordinals.
    drawing.EnumNames = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
    props.push_back(drawing);
    props.push_back(rtl::PublishedProp<L, int>("Height", rtl::tkInteger, &L::GetHeight, &L::SetHeight));
    auto type = rtl::PublishedProp<L, TImageType>("ImageType", rtl::tkEnumeration, &L::GetImageType, &L::SetImageType);
    type.EnumNames = {"itImage", "itMask"};
    props.push_back(type);
    auto share = rtl::PublishedProp<L, bool>("ShareImages", rtl::tkEnumeration, &L::GetShareImages, &L::SetShareImages);
    // A Boolean is registered as an enumeration with two names, so when a stream gives it as an
    // integer only 0 and 1 are accepted.
    share.EnumNames = {"False", "True"};
    props.push_back(share);
    props.push_back(rtl::PublishedProp<L, int>("Width", rtl::tkInteger, &L::GetWidth, &L::SetWidth));
    rtl::RegisterPublishedProperties(L::StaticClass(), std::move(props));
    return true;
}();
} // namespace
