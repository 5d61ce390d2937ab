#pragma once
// Internal: what styles and style sheets share.
#include "toolkit/core/cxStyles.h"

namespace cx {

// The parent a style or a style sheet is streamed under is its repository: while it loads, the
// repository adds it itself; a parent of another class is refused.
template <class Item>
void SetRepositoryFromParent(Item& item, TComponent* parent)
{
    if (item.ComponentState().Contains(csLoading))
        return;
    auto* repository = dynamic_cast<TcxStyleRepository*>(parent);
    if (parent && !repository)
        throw EConvertError("Invalid class typecast");
    item.SetStyleRepository(repository);
}

} // namespace cx
