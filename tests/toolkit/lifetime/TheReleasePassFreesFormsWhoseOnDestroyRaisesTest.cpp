// Forms freed from inside the release that waits for the event loop (the deferred-release pass):
// a form whose OnDestroy frees another, which raises, and raises itself; a form freed with the
// component that owns it by another's OnDestroy; a form whose OnDestroy shows a box before it
// raises; a form freed from a modal dialog's run while the dialog stands. Each failure reaches the
// application's handler once, and every form goes whole, after its own fields.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace releasepass {

using namespace lifetime;

template <class Base>
class Noted : public Base {
public:
    Noted(rtl::TComponent* owner, std::vector<std::string>& log, std::string name) : Base(owner), log_(log), name_(std::move(name)) {}
    ~Noted() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class ReleasePassFreesForms : public LifetimeTest {
public:
    // A shown form with a focused text editor, logged as "<name>" and "<name> field".
    TForm* Doomed(rtl::TComponent* owner, const std::string& name, int y)
    {
        auto* f = new Noted<TForm>(owner, order, name);
        f->SetBounds(460, y, 260, 120);
        auto* field = new Noted<TcxTextEdit>(f, order, name + " field");
        field->SetParent(f);
        field->SetBounds(10, 10, 120, 24);
        f->Show();
        Spin();
        return f;
    }
    std::vector<std::string> order, told;
};

TEST_F(ReleasePassFreesForms, EveryFormGoesWholeAndEveryFailureIsToldOnce)
{
    struct Road {
        const char* how;
        // Makes the forms and frees them; the failures expected, in any order.
        std::function<std::vector<std::string>(ReleasePassFreesForms&)> run;
        int forms;
    };
    const Road roads[] = {
        {"a released form's OnDestroy frees another whose OnDestroy raises",
         [](ReleasePassFreesForms& t) {
             TForm* a = t.Doomed(nullptr, "A", 40);
             TForm* b = t.Doomed(nullptr, "B", 200);
             b->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存 B"); };
             a->OnDestroy = [b](rtl::TObject*) { b->Free(); };
             a->Release();
             return std::vector<std::string>{"设置无法保存 B"};
         },
         2},
        {"a released form's OnDestroy frees another and raises, both raise",
         [](ReleasePassFreesForms& t) {
             TForm* a = t.Doomed(nullptr, "A", 40);
             TForm* b = t.Doomed(nullptr, "B", 200);
             b->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存 B"); };
             a->OnDestroy = [b](rtl::TObject*) {
                 b->Free();
                 throw rtl::Exception("设置无法保存 A");
             };
             a->Release();
             return std::vector<std::string>{"设置无法保存 A", "设置无法保存 B"};
         },
         2},
        {"a released form's OnDestroy frees the component that owns a form whose OnDestroy raises",
         [](ReleasePassFreesForms& t) {
             auto* holder = new rtl::TComponent(nullptr);
             TForm* a = t.Doomed(nullptr, "A", 40);
             TForm* b = t.Doomed(holder, "B", 200);
             b->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存 B"); };
             a->OnDestroy = [holder](rtl::TObject*) { holder->Free(); };
             a->Release();
             return std::vector<std::string>{"设置无法保存 B"};
         },
         2},
        {"a released form's OnDestroy shows a box, then raises",
         [](ReleasePassFreesForms& t) {
             TForm* a = t.Doomed(nullptr, "A", 40);
             a->OnDestroy = [](rtl::TObject*) {
                 TForm* box = CreateMessageDialog("设置无法保存", mtError, TMsgDlgButtons{mbOK});
                 const testmodal::TModalAnswer answer("the box of the OnDestroy", [box] { box->SetModalResult(mrOk); });
                 ShowMessageDialog(box);
                 throw rtl::Exception("设置无法保存 A");
             };
             a->Release();
             return std::vector<std::string>{"设置无法保存 A"};
         },
         1},
        {"a modal dialog's run frees a form whose OnDestroy raises and another, the dialog standing",
         [](ReleasePassFreesForms& t) {
             TForm* a = t.Doomed(nullptr, "A", 40);
             TForm* b = t.Doomed(nullptr, "B", 200);
             a->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存 A"); };
             b->OnDestroy = [](rtl::TObject*) { throw rtl::Exception("设置无法保存 B"); };
             auto* dialog = new TForm(nullptr);
             dialog->SetBounds(60, 300, 200, 100);
             // Both wait for the dialog's run to end (they were made before it), then go.
             const testmodal::TModalAnswer answer("the dialog", [a, b, dialog] {
                 a->Free();
                 b->Release();
                 dialog->SetModalResult(mrOk);
             });
             dialog->ShowModal();
             dialog->Free();
             return std::vector<std::string>{"设置无法保存 A", "设置无法保存 B"};
         },
         2},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.how);
        order.clear();
        told.clear();
        Application->OnException = [this](rtl::TObject*, rtl::Exception& e) { told.push_back(e.Message); };
        std::vector<std::string> expected;
        try {
            expected = road.run(*this);
        } catch (const rtl::Exception& e) {
            told.push_back(e.Message);
        }
        EXPECT_TRUE(SpinUntil([&] { return int(order.size()) == 2 * road.forms; })) << order.size() << " of " << 2 * road.forms << " gone";
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        Application->OnException = nullptr;
        for (const char* name : {"A", "B"}) {
            if (name == std::string("B") && road.forms < 2)
                continue;
            const auto field = std::find(order.begin(), order.end(), std::string(name) + " field");
            const auto whole = std::find(order.begin(), order.end(), std::string(name));
            EXPECT_NE(field, order.end()) << name << "'s field never went";
            EXPECT_NE(whole, order.end()) << name << " never went";
            EXPECT_TRUE(field < whole) << name << " went before its field";
        }
        std::sort(told.begin(), told.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(told, expected) << "each failure told once";
    }
    ASSERT_TRUE(Activate(form));
}

} // namespace releasepass
