// A plain C++ delete of an object that is no control (a host's own delete, a std::unique_ptr, a
// container) is a Free, as it is for controls: the teardown runs while the object is whole (its
// own class's BeforeDestruction), the components that watch it hear that it goes, and a delete
// from inside the object's own handler waits, as that Free would, so the code that fired the
// handler reads nothing freed (the sanitized tree runs every row). A running thread is waited for
// before its class's members go.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace lifetime;

namespace {

// What the test sees of an object's end.
struct Life {
    std::atomic<bool> tornDown{false}, destroyed{false};
};

// The kind with its end told: its teardown as a whole object, then its destructor.
template <class T>
class Tracked : public T {
public:
    template <class... Args>
    explicit Tracked(Life& life, Args&&... args) : T(std::forward<Args>(args)...), life_(life)
    {
    }
    ~Tracked() override { life_.destroyed = true; }
    void BeforeDestruction() override
    {
        life_.tornDown = true;
        T::BeforeDestruction();
    }

private:
    Life& life_;
};

// A worker that reads a member of its own class until it is told to stop (and once more after),
// and hands the main thread a call when asked (its own handler).
class Worker : public rtl::TThread {
public:
    explicit Worker(Life& life) : rtl::TThread(true), life_(life) {}
    ~Worker() override { life_.destroyed = true; }
    void BeforeDestruction() override
    {
        life_.tornDown = true;
        rtl::TThread::BeforeDestruction();
    }
    void Hand(std::function<void()> call)
    {
        handed_ = std::move(call);
        hand_ = true;
    }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            Read();
            if (hand_.exchange(false))
                Synchronize(handed_);
            std::this_thread::yield();
        }
        Read();
    }

private:
    void Read()
    {
        readings_.push_back(int(readings_.size()));
        if (readings_.size() > 64)
            readings_.clear();
    }
    Life& life_;
    std::vector<int> readings_;
    std::function<void()> handed_;
    std::atomic<bool> hand_{false};
};

// Hears the components it watches go.
class Watcher : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<const TComponent*> heard;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove)
            heard.push_back(component);
    }
};

class PlainDeleteOfEveryKind : public LifetimeTest {
protected:
    struct Made {
        rtl::TObject* object;
        // The plain delete, through the object's own type.
        std::function<void()> del;
        // Sets the object's own handler to the given call and has the object fire it.
        std::function<void(std::function<void()>)> fireOwnHandler;
    };
    struct Kind {
        const char* name;
        std::function<Made(PlainDeleteOfEveryKind&, Life&)> make;
    };

    template <class T>
    static std::function<void()> Deleting(T* object)
    {
        return [object] { delete object; };
    }

    static Made Timer(PlainDeleteOfEveryKind& t, Life& life)
    {
        auto* timer = new Tracked<TTimer>(life, t.form);
        timer->SetEnabled(false);
        return {timer, Deleting(timer), [timer](std::function<void()> inside) {
                    bool ran = false;
                    timer->SetOnTimer([&ran, inside](rtl::TObject*) {
                        if (!std::exchange(ran, true))
                            inside();
                    });
                    timer->SetInterval(1);
                    timer->SetEnabled(true);
                    EXPECT_TRUE(SpinUntil([&ran] { return ran; })) << "the timer never ticked";
                }};
    }
    static Made ImageList(PlainDeleteOfEveryKind& t, Life& life)
    {
        auto* list = new Tracked<TImageList>(life, t.form);
        return {list, Deleting(list), [list](std::function<void()> inside) {
                    list->OnChange = [inside](rtl::TObject*) { inside(); };
                    list->SetWidth(24);
                }};
    }
    static Made StyleController(PlainDeleteOfEveryKind& t, Life& life)
    {
        auto* controller = new Tracked<TcxEditStyleController>(life, t.form);
        return {controller, Deleting(controller), [controller](std::function<void()> inside) {
                    controller->OnStyleChanged = [inside](rtl::TObject*) { inside(); };
                    controller->Style()->SetColor(clRed);
                }};
    }
    static Made DataController(PlainDeleteOfEveryKind&, Life& life)
    {
        auto* dc = new Tracked<cxtest::TTestDataController>(life);
        dc->AddColumn(TcxIntegerValueType::Class());
        return {dc, Deleting(dc), [dc](std::function<void()> inside) {
                    dc->OnDataChanged = [inside](TcxCustomDataController*) { inside(); };
                    dc->SetRecordCount(2);
                }};
    }
    static Made StringList(PlainDeleteOfEveryKind&, Life& life)
    {
        auto* list = new Tracked<TStringList>(life);
        return {list, Deleting(list), [list](std::function<void()> inside) {
                    list->OnChange = [inside](rtl::TObject*) { inside(); };
                    list->Add("电表地址");
                }};
    }
    static Made PopupMenu(PlainDeleteOfEveryKind& t, Life& life)
    {
        auto* menu = new Tracked<TPopupMenu>(life, t.form);
        auto* item = new TMenuItem(menu);
        item->Caption = "读取";
        menu->Items()->Add(item);
        return {menu, Deleting(menu), [menu](std::function<void()> inside) {
                    menu->OnPopup = [inside](rtl::TObject*) { inside(); };
                    menu->Popup(150, 150);
                }};
    }
    // Its own handler: the OnExecute of an action of the list.
    static Made ActionList(PlainDeleteOfEveryKind& t, Life& life)
    {
        auto* list = new Tracked<TActionList>(life, t.form);
        auto* action = new TAction(t.form);
        action->SetActionList(list);
        return {list, Deleting(list), [action](std::function<void()> inside) {
                    action->OnExecute = [inside](rtl::TObject*) { inside(); };
                    (void)action->Execute();
                    EXPECT_EQ(action->ActionList(), nullptr) << "the action still holds the list";
                }};
    }
    // Its own handler: a call it hands the main thread.
    static Made Thread(PlainDeleteOfEveryKind&, Life& life)
    {
        auto* worker = new Worker(life);
        worker->Start();
        return {worker, Deleting(worker), [worker](std::function<void()> inside) {
                    bool ran = false;
                    worker->Hand([&ran, inside] {
                        ran = true;
                        inside();
                    });
                    EXPECT_TRUE(SpinUntil([&ran] { return ran; })) << "the handed call never ran";
                }};
    }

    void Run(const Kind& kind, bool inItsOwnHandler)
    {
        Life life;
        auto* watcher = new Watcher(nullptr);
        const Made made = kind.make(*this, life);
        auto* component = dynamic_cast<TComponent*>(made.object);
        if (component)
            component->FreeNotification(watcher);
        bool deleted = false;
        if (inItsOwnHandler) {
            made.fireOwnHandler([&] {
                made.del();
                deleted = true;
            });
            ASSERT_TRUE(deleted) << "its own handler never ran";
        } else {
            made.del();
        }
        // One that waits goes at the event loop's next turn.
        EXPECT_TRUE(SpinUntil([&life] { return bool(life.destroyed); })) << "the delete never destroyed it";
        EXPECT_TRUE(life.tornDown) << "the delete skipped its teardown";
        if (component) {
            EXPECT_EQ(std::count(watcher->heard.begin(), watcher->heard.end(), component), 1)
                << "its watcher did not hear once that it went";
        }
        watcher->Free();
        ExpectTheFormWorks();
    }
};

TEST_F(PlainDeleteOfEveryKind, TearsDownAsAFreeFromOutsideAnyEventAndFromItsOwnHandler)
{
    const Kind kinds[] = {
        {"a timer", &PlainDeleteOfEveryKind::Timer},
        {"an image list", &PlainDeleteOfEveryKind::ImageList},
        {"a style controller", &PlainDeleteOfEveryKind::StyleController},
        {"a data controller", &PlainDeleteOfEveryKind::DataController},
        {"a string list", &PlainDeleteOfEveryKind::StringList},
        {"a popup menu", &PlainDeleteOfEveryKind::PopupMenu},
        {"an action list", &PlainDeleteOfEveryKind::ActionList},
        {"a running thread", &PlainDeleteOfEveryKind::Thread},
    };
    for (const Kind& kind : kinds)
        for (const bool inItsOwnHandler : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (inItsOwnHandler ? ", deleted in its own handler" : ", deleted outside any event"));
            Run(kind, inItsOwnHandler);
            if (HasFatalFailure())
                return;
        }
}

} // namespace
