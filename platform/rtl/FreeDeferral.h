#pragma once
// A layer above may keep an object whole for a while after its Free was asked for: while a
// deferral is set, Free asks it first, and an object it takes is freed by that layer later
// (the controls keep a control that is painting until its paint ends).
namespace rtl {

class TObject;

// Answers true when it took the object (Free then does nothing now).
using TFreeDeferral = bool (*)(TObject* object);
void SetFreeDeferral(TFreeDeferral deferral);

} // namespace rtl
