// A thread of the program's calls an editor's SetEditValue, and the editor's OnChange frees it.
// The call returns over a whole editor (going, its handlers quiet), which the thread's own code may
// still read; it goes later on that thread: once the thread ends, or at the thread's own turn. So
// it goes on a TThread's Execute, outside any handed call, and on a thread the toolkit did not
// start (std::thread), whose handler's call is the outermost dispatch while the program's call
// that fired it still runs over the editor. The sanitized tree sees any touch of freed memory.
#include "tests/toolkit/editors/EditSettingsTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/Threads.h"
#include "toolkit/editors/cxTextEdit.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace cx;

namespace {

class CountedTextEdit : public TcxTextEdit {
public:
    explicit CountedTextEdit(std::atomic<int>& gone) : TcxTextEdit(nullptr), gone_(gone) {}
    ~CountedTextEdit() override { ++gone_; }

private:
    std::atomic<int>& gone_;
};

class Doing : public rtl::TThread {
public:
    explicit Doing(std::function<void()> work) : rtl::TThread(true), work_(std::move(work)) {}

protected:
    void Execute() override { work_(); }

private:
    std::function<void()> work_;
};

// What the thread saw after the call whose handler freed the editor.
struct Seen {
    bool pendingAfterTheCall = false;
    std::string valueAfterTheCall;
    int goneAfterTheCall = -1;
    int goneAtTheTurn = -1;
};

// Runs on the thread: the editor is made there, set, freed by its OnChange, read after the call;
// with `turn`, the thread then takes its own turn (outside any dispatch).
void FreedByItsChange(std::atomic<int>& gone, Seen& seen, bool turn)
{
    auto* e = new CountedTextEdit(gone);
    // Whichever notice the program's setter fires first frees the editor.
    e->Properties()->OnChange = [e](rtl::TObject*) { e->Free(); };
    e->Properties()->OnEditValueChanged = [e](rtl::TObject*) { e->Free(); };
    e->SetEditValue(Variant(std::string("新值")));
    seen.pendingAfterTheCall = rtl::FreePending(e);
    seen.valueAfterTheCall = e->EditValue().ToString();
    seen.goneAfterTheCall = gone;
    if (turn) {
        rtl::FinishAtTheProgramsOwnTurn();
        seen.goneAtTheTurn = gone;
    }
}

using EditorFreedOnAThread = EditSettingsTest;

TEST_F(EditorFreedOnAThread, TheCallReturnsOverAWholeEditorThatGoesWithTheThreadOrAtItsTurn)
{
    const struct {
        const char* name;
        bool turn;
        std::function<void(std::function<void()>)> run;
    } rows[] = {
        {"a std::thread", false, [](std::function<void()> work) { std::thread(std::move(work)).join(); }},
        {"a std::thread taking its turn", true,
         [](std::function<void()> work) { std::thread(std::move(work)).join(); }},
        {"a TThread's Execute", false,
         [](std::function<void()> work) {
             Doing worker(std::move(work));
             worker.Start();
             worker.WaitFor();
             EXPECT_FALSE(worker.FatalException());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> gone{0};
        Seen seen;
        row.run([&] { FreedByItsChange(gone, seen, row.turn); });
        EXPECT_TRUE(seen.pendingAfterTheCall);
        EXPECT_EQ(seen.valueAfterTheCall, "新值");
        EXPECT_EQ(seen.goneAfterTheCall, 0);
        if (row.turn) {
            EXPECT_EQ(seen.goneAtTheTurn, 1);
        }
        EXPECT_EQ(gone, 1) << "the editor went once the thread ended";
        // Nothing of the thread's was left on the main thread's list.
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
    }
}

} // namespace
