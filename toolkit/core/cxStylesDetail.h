#pragma once
// Internal: what styles and style sheets share.
#include "toolkit/core/cxStyles.h"

namespace cx {

// The parent a style or a style sheet hangs under is its repository: no parent takes it out of
// any, and a parent of another class is refused. While it loads, a parent does not move it: the
// values arriving from a stream leave it in the repository it was read into.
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
