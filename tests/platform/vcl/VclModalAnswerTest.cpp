// The answers that play the tests' modal runs (tests/common/ModalAnswer.h) nest as the runs do: a
// box a handler opens while another run goes, with an answer of its own armed for it, is played by
// that answer; the outer answer plays its own box once the inner one is gone. Which answer looks
// first while the inner box stands decides nothing.
#include "VclTestSupport.h"

#include <QMessageBox>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

class VclModalAnswerTest : public ::testing::Test, public VclFixture {};

// A modal form whose activation opens an inner run (a Qt box, or a form of ours shown modally),
// each run with its answer. The inner answer holds back its step for a number of its own looks, so
// that the outer answer, whose timer runs at the same pace and was armed first, looks at the inner
// box many times while it stands: an outer answer that took whatever stood newest would take the
// inner box then.
TEST_F(VclModalAnswerTest, ABoxOpenedInsideAnotherRunIsPlayedByItsOwnAnswer)
{
    struct Inner {
        const char* name;
        // Runs the inner box over `owner` with an answer of its own, which ends it once `looks`
        // passed the number held back, and tells `played`.
        std::function<void(TForm* owner, int& looks, bool& played)> run;
    };
    const auto heldBack = [](int& looks) { return [&looks] { return ++looks > 20; }; };
    const std::vector<Inner> inners = {
        {"a Qt box",
         [heldBack](TForm* owner, int& looks, bool& played) {
             QMessageBox box(QMessageBox::Information, "t", "m", QMessageBox::Ok, owner->Peer());
             testmodal::TModalAnswer answer("the inner Qt box");
             answer.WhenShown().Then(
                 [&played, &box] {
                     played = true;
                     box.done(0);
                 },
                 heldBack(looks));
             box.exec();
         }},
        {"a form shown modally",
         [heldBack](TForm*, int& looks, bool& played) {
             auto* form = new TForm(nullptr);
             form->SetBounds(400, 300, 120, 80);
             testmodal::TModalAnswer answer("the inner modal form");
             answer.WhenShown().Then(
                 [&played, form] {
                     played = true;
                     form->SetModalResult(mrOk);
                 },
                 heldBack(looks));
             form->ShowModal();
             form->Free();
         }},
    };
    for (const Inner& inner : inners) {
        auto* outer = new TForm(nullptr);
        outer->SetBounds(200, 300, 160, 100);
        std::string outerPlayed;
        bool innerPlayed = false;
        int looks = 0;
        bool opened = false;
        outer->OnActivate = [&](rtl::TObject*) {
            if (std::exchange(opened, true))
                return;
            inner.run(outer, looks, innerPlayed);
        };
        testmodal::TModalAnswer answer("the outer modal form");
        // (Played once the inner run opened: the outer form's activation may come after the
        // outer answer's first look.)
        answer.WhenShown().Then(
            [&outerPlayed, outer](QWidget* w) {
                outerPlayed = w == outer->Peer() ? "its own" : testkeys::Describe(w);
                outer->SetModalResult(mrOk);
            },
            [&opened] { return opened; });
        outer->ShowModal();
        outer->OnActivate = nullptr;
        EXPECT_TRUE(opened) << inner.name << ": the outer form's activation opened no inner run";
        EXPECT_EQ(outerPlayed, "its own") << inner.name << ": the box the outer answer played";
        EXPECT_TRUE(innerPlayed) << inner.name;
        outer->Free();
        Settle();
    }
}

} // namespace
