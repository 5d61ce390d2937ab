#pragma once
// The picture editor's clipboard keys beside the menu items they stand for, and the clipboard as
// the tests of those keys set it and read it: for the picture editor on a form, in a popup and in
// a grid's cell alike.
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"
#include "toolkit/editors/cxImage.h"

#include <Qt>

#include <memory>
#include <string>

namespace picturekeys {

struct KeyRoad {
    const char* name;
    int item;   // the menu item the key stands for
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};
inline constexpr KeyRoad kKeyRoads[] = {
    {"Ctrl+X", cx::pmiCut, Qt::Key_X, Qt::ControlModifier},
    {"Shift+Delete", cx::pmiCut, Qt::Key_Delete, Qt::ShiftModifier},
    {"Ctrl+C", cx::pmiCopy, Qt::Key_C, Qt::ControlModifier},
    {"Ctrl+Insert", cx::pmiCopy, Qt::Key_Insert, Qt::ControlModifier},
    {"Ctrl+V", cx::pmiPaste, Qt::Key_V, Qt::ControlModifier},
    {"Shift+Insert", cx::pmiPaste, Qt::Key_Insert, Qt::ShiftModifier},
};

// The clipboard holding the text "clip", or a blue picture of 20 x 6.
inline void ClipboardHolds(bool picture)
{
    Clipboard()->SetAsText("clip");
    if (picture) {
        auto blue = std::make_unique<TBitmap>();
        blue->SetPixelFormat(pf24bit);
        blue->SetSize(20, 6);
        Clipboard()->Assign(blue.get());
    }
}

// The clipboard as a user sees it, to follow what the picture shows: ", clipboard: the text", its
// picture's size, or other.
inline std::string ClipboardSeen()
{
    TBitmap held;
    if (Clipboard()->AsText() == "clip")
        return ", clipboard: the text";
    if (Clipboard()->GetBitmap(&held))
        return ", clipboard: " + std::to_string(held.GetWidth()) + "x" + std::to_string(held.GetHeight());
    return ", clipboard: other";
}

} // namespace picturekeys
