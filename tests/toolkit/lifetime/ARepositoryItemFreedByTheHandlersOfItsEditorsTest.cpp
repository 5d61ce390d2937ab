// Editors that take their properties from a repository item of the program's. The program changes
// an editor's value, or the item's properties (which every editor using it follows), outside any
// event or from a timer; a handler of an editor frees the repository item, the whole repository,
// or the other editor that uses the item, while the call still runs. The call returns without
// touching what went, the editors that stay no longer name a freed item (they fall back to their
// own properties), and they go on taking typed text.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

#include <functional>
#include <set>
#include <string>

using namespace lifetime;

namespace arepositoryitemfreed {

// Whether the components it watches went (they tell it when they go).
class Gone : public rtl::TComponent {
public:
    Gone() : rtl::TComponent(nullptr) {}
    bool Of(rtl::TComponent* c) const { return gone_.count(c) != 0; }
    void Watch(rtl::TComponent* c) { c->FreeNotification(this); }

protected:
    void Notification(rtl::TComponent* c, rtl::TOperation op) override
    {
        rtl::TComponent::Notification(c, op);
        if (op == rtl::opRemove)
            gone_.insert(c);
    }

private:
    std::set<rtl::TComponent*> gone_;
};

enum class Call { SetEditValue, TheItemsCharCase };
enum class Frees { TheItem, TheRepository, TheOtherEditor };
enum class On { OnChange, OnEditValueChanged };
enum class Road { OutsideAnyEvent, FromATimer };

class ARepositoryItemFreedByTheHandlersOfItsEditors : public LifetimeTest {
protected:
    // One row: two editors share a repository item; the first one's handler frees `what` while the
    // program's call runs. Answers whether the handler ran.
    bool RunRow(Call call, On on, Frees what, Road road, const std::string& name)
    {
        SCOPED_TRACE(name);
        auto* repository = new cx::TcxEditRepository(form);
        auto* item = repository->CreateItem(
            cx::TcxEditRepositoryItemClass::Of<cx::TcxEditRepositoryTextItem>());
        auto* first = Place(new cx::TcxTextEdit(form), 10);
        auto* second = Place(new cx::TcxTextEdit(form), 40);
        first->SetRepositoryItem(item);
        second->SetRepositoryItem(item);
        first->SetEditValue(Variant(std::string("first 值")));
        second->SetEditValue(Variant(std::string("second 值")));
        Spin();
        Gone gone;
        gone.Watch(item);
        gone.Watch(repository);
        const auto itemAlive = [&] { return !gone.Of(item); };
        const auto repositoryAlive = [&] { return !gone.Of(repository); };
        const vcl::Alive firstAlive(first), secondAlive(second);
        bool freed = false;
        const auto handler = [&](rtl::TObject*) {
            if (freed)
                return;
            freed = true;
            if (what == Frees::TheItem)
                item->Free();
            else if (what == Frees::TheRepository)
                repository->Free();
            else
                second->Free();
        };
        // The item's properties are the editors' active properties: their events are the
        // editors' (the sender is the editor).
        if (on == On::OnChange)
            item->Properties()->OnChange = handler;
        else
            item->Properties()->OnEditValueChanged = handler;
        const auto act = [&] {
            if (call == Call::SetEditValue)
                first->SetEditValue(Variant(std::string("新值")));
            else
                dynamic_cast<cx::TcxTextEditProperties*>(item->Properties())->SetCharCase(ecUpperCase);
        };
        if (road == Road::OutsideAnyEvent) {
            act();
        } else {
            bool ran = false;
            auto* timer = new TTimer(nullptr);
            timer->SetInterval(1);
            timer->SetOnTimer([&](rtl::TObject*) {
                timer->SetEnabled(false);
                ran = true;
                act();
            });
            timer->SetEnabled(true);
            EXPECT_TRUE(SpinUntil([&] { return ran; })) << "the program's timer never ticked";
            timer->Free();
        }
        Spin();
        EXPECT_TRUE(freed) << "no handler ran on this row";
        for (cx::TcxTextEdit* e : {first, second}) {
            if (!(e == first ? bool(firstAlive) : bool(secondAlive)))
                continue;
            if (!itemAlive()) {
                EXPECT_EQ(e->RepositoryItem(), nullptr) << "an editor names the item that went";
            }
            EXPECT_NE(e->ActiveProperties(), nullptr);
        }
        if (!firstAlive) {
            ADD_FAILURE() << "the first editor went, which no handler freed";
            return freed;
        }
        if (itemAlive()) {
            item->Properties()->OnChange = nullptr;
            item->Properties()->OnEditValueChanged = nullptr;
        }
        first->SetEditValue(Variant(std::string()));
        TypeInto(first, QStringLiteral("ab"));
        // Upper case while the item stands; the editor's own properties once it went.
        EXPECT_EQ(first->Text(), call == Call::TheItemsCharCase && itemAlive() ? "AB" : "ab");
        first->Free();
        if (secondAlive)
            second->Free();
        if (repositoryAlive())
            repository->Free();
        Spin();
        return freed;
    }
};

TEST_F(ARepositoryItemFreedByTheHandlersOfItsEditors, LeavesTheEditorsWholeAndNamingNoFreedItem)
{
    const std::pair<Call, const char*> calls[] = {{Call::SetEditValue, "the first editor's SetEditValue"},
                                                  {Call::TheItemsCharCase, "the item's CharCase made upper case"}};
    const std::pair<Frees, const char*> frees[] = {
        {Frees::TheItem, "the repository item"}, {Frees::TheRepository, "the repository"}, {Frees::TheOtherEditor, "the other editor"}};
    const std::pair<On, const char*> ons[] = {{On::OnChange, "OnChange"}, {On::OnEditValueChanged, "OnEditValueChanged"}};
    const std::pair<Road, const char*> roads[] = {{Road::OutsideAnyEvent, "outside any event"}, {Road::FromATimer, "from a timer"}};
    int rows = 0, fired = 0;
    for (const auto& [call, callName] : calls)
        for (const auto& [on, onName] : ons)
            for (const auto& [what, whatName] : frees)
                for (const auto& [road, roadName] : roads) {
                    if (call == Call::TheItemsCharCase && on == On::OnEditValueChanged)
                        continue;   // the case changes the text, not the value
                    ++rows;
                    fired += RunRow(call, on, what, road,
                                    std::string(callName) + ": the first editor's " + onName + " frees " + whatName + ", " + roadName);
                    if (HasFatalFailure())
                        return;
                }
    EXPECT_EQ(rows, 18);
    EXPECT_EQ(fired, 18);
}

} // namespace arepositoryitemfreed
