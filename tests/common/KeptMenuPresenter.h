#pragma once
// Keeps the menu presenter that stands when it is made and puts it back when it goes. A fixture
// or a helper that answers menus with a stand-in of its own holds one, so that the test after it
// finds the menu it would find alone (the window system's, or the stand-in of an enclosing
// helper), whatever order the tests run in.
#include "platform/vcl/Menus.h"

#include <utility>

namespace testsupport {

class KeptMenuPresenter {
public:
    KeptMenuPresenter() : kept_(SetMenuPresenter(nullptr)) { SetMenuPresenter(kept_); }
    // Kept and replaced by `standIn` at once, for a helper's scope.
    explicit KeptMenuPresenter(TMenuPresenter standIn) : kept_(SetMenuPresenter(std::move(standIn))) {}
    ~KeptMenuPresenter() { SetMenuPresenter(std::move(kept_)); }
    KeptMenuPresenter(const KeptMenuPresenter&) = delete;
    KeptMenuPresenter& operator=(const KeptMenuPresenter&) = delete;

private:
    TMenuPresenter kept_;
};

} // namespace testsupport
