#pragma once
// A vertical grid with a text row "Meter" and an integer row "Reading" as the filter builder's
// host, the builder on the test form, key helpers that send real Qt keys, and the builder's
// dialog run modally with a script and scripted file choosers.
#include "VGridTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxFilterControlDialog.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fbtest {

using namespace cx;
using namespace vgtest;

// Runs `open`, which shows a form of class F modally, and the script once such a form stands as
// the active one and is on its screen: the answer's tick may come before the window system's news
// that the form is exposed (a loaded machine makes the gap long), and a form painted before that
// has no pixels to look at. Answers what `open` answers.
template <class F>
bool RunModal(const std::function<bool()>& open, const std::function<void(F*)>& script)
{
    testmodal::TModalAnswer answer("the modal form");
    answer.Then(
        [&] {
            auto* form = dynamic_cast<F*>(Screen->ActiveForm());
            ASSERT_NE(form, nullptr) << "another form stands";
            vcl::GuardQtEntry(form, [&] { script(form); });
        },
        [] {
            TCustomForm* form = Screen->ActiveForm();
            QWindow* window = form && form->Peer() ? form->Peer()->windowHandle() : nullptr;
            return window && window->isExposed();
        });
    return open();
}

class HostGrid : public TcxVirtualVerticalGrid {
    RTL_CLASS(HostGrid, TcxVirtualVerticalGrid)
    explicit HostGrid(TComponent* owner) : TcxVirtualVerticalGrid(owner) { RecreateViewInfo(); }
};

// A condition on the builder's host's row `item`, its operator equality or likeness, holding
// `initial`, which has the focus with its editor not open; null when the builder made no condition.
inline TcxConditionViewInfo* FocusConditionValue(TcxFilterControl* builder, int item, const Variant& initial)
{
    builder->Clear();
    builder->AddCondition(nullptr);
    auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
    if (!c)
        return nullptr;
    c->SetItem(item);
    for (TcxFilterControlOperator op : {fcoEqual, fcoLike})
        if (c->SupportedOperators().Contains(op)) {
            c->SetOperator(op);
            break;
        }
    c->InitValues(false);
    c->Values()->Items(0)->Value = initial;
    c->Values()->Items(0)->ValueText = VarToStr(initial);
    builder->LayoutChanged();
    builder->SetFocus();
    builder->SetFocusedRow(c);
    builder->RowNavigate(fhtValue, 0);
    vcl::DrainPostedMessages();
    return c;
}

// A filter builder on `parent` at (10, 10) and 380 × 200, linked to a host grid that `hostOwner`
// owns, with the text rows "表号" and "读数"; not laid out yet.
inline TcxFilterControl* BuilderOnMeterRows(TWinControl* parent, TComponent* hostOwner)
{
    auto* builder = new TcxFilterControl(parent);
    builder->SetParent(parent);
    builder->SetBounds(10, 10, 380, 200);
    auto* host = new HostGrid(hostOwner);
    for (const char* caption : {"表号", "读数"}) {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType("String");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    builder->SetLinkComponent(host);
    return builder;
}

class FilterBuilderTest : public VGridTest {
protected:
    FilterBuilderTest() : VGridTest({cxTextEditUnit::Initialize, cxFilterControlDialogUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        HostGridOnTheForm();
    }
    // The form sized for the builder, and the builder's host on it: the grid with its text row
    // "Meter" and its integer row "Reading".
    void HostGridOnTheForm()
    {
        form->SetBounds(100, 100, 500, 300);
        host = new HostGrid(form);
        for (auto [caption, type] : {std::pair{"Meter", "String"}, std::pair{"Reading", "Integer"}}) {
            auto* row = host->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->DataBinding()->SetValueType(type);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        }
    }
    void TearDown() override
    {
        cxFilterDialogPosition = {};
        form->Free();
        form = nullptr;
        VGridTest::TearDown();
    }
    // The builder on the active form, focused, linked to the grid unless told otherwise.
    TcxFilterControl* NewBuilder(bool linked = true)
    {
        builder = new TcxFilterControl(form);
        builder->SetBounds(0, 0, 480, 260);
        builder->SetParent(form);
        builder->HandleNeeded();
        if (linked)
            builder->SetLinkComponent(host);
        EXPECT_TRUE(Activate(form));
        builder->SetFocus();
        builder->LayoutChanged();
        return builder;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr)
    {
        QTest::keyClick(to ? to : builder->Peer(), key, modifiers);
        vcl::DrainPostedMessages();
    }
    void Type(const char* text, QWidget* to = nullptr)
    {
        QTest::keyClicks(to ? to : builder->Peer(), text);
        vcl::DrainPostedMessages();
    }
    // Picks an entry of the builder's open drop-down list by arrows and Enter.
    static void Pick(TcxCustomFilterControl* fc, const std::string& text)
    {
        TcxComboBox* combo = fc->ComboBox();
        ASSERT_TRUE(combo->DroppedDown()) << text;
        const std::vector<std::string>& items = combo->Properties()->Items();
        const auto at = std::find(items.begin(), items.end(), text);
        ASSERT_NE(at, items.end()) << text << " among " << items.size();
        const int target = int(at - items.begin());
        QWidget* field = Field(combo);
        auto press = [field](Qt::Key key) {
            QTest::keyClick(field, key);
            vcl::DrainPostedMessages();
        };
        // The list opens on the part's current text.
        const auto current = std::find(items.begin(), items.end(), combo->Text());
        int index = current == items.end() ? -1 : int(current - items.begin());
        for (; index < target; ++index)
            press(Qt::Key_Down);
        for (; index > target; --index)
            press(Qt::Key_Up);
        press(Qt::Key_Return);
    }
    TcxConditionViewInfo* Condition(int row) { return dynamic_cast<TcxConditionViewInfo*>(builder->Rows(row)); }
    TcxGroupViewInfo* Group(int row) { return dynamic_cast<TcxGroupViewInfo*>(builder->Rows(row)); }
    static QWidget* Field(TcxCustomEdit* edit)
    {
        // The text field of a text editor (a memo's too), the editor itself otherwise.
        auto* text = dynamic_cast<TcxCustomTextEdit*>(edit);
        auto* field = text && text->InnerEdit() ? dynamic_cast<TCustomEdit*>(text->InnerEdit()->GetControl()) : nullptr;
        return field && field->Box() ? field->Box()->Widget() : edit->Peer();
    }

    HostGrid* host = nullptr;
    TcxFilterControl* builder = nullptr;
};

// The builder's dialog opened modally (through the grid unless told otherwise) with scripted
// file choosers that record what they were asked and answer `answer` (cancel when empty).
class FilterDialogTest : public FilterBuilderTest {
protected:
    void SetUp() override
    {
        FilterBuilderTest::SetUp();
        oldChoosers = cxSetFilterFileChoosers({[this](TcxFilterFileDialog& d) { return Choose(d, false); },
                                               [this](TcxFilterFileDialog& d) { return Choose(d, true); }});
    }
    void TearDown() override
    {
        cxSetFilterFileChoosers(oldChoosers);
        FilterBuilderTest::TearDown();
    }
    bool Choose(TcxFilterFileDialog& d, bool save)
    {
        asked.push_back({save, d.Title, d.FileName, d.Filter, d.DefaultExt});
        if (answer.empty())
            return false;
        d.FileName = answer;
        return true;
    }
    // Opens the dialog (through the grid unless told otherwise) and runs the script once it is
    // the active form; a dialog still open after ten seconds is aborted.
    bool Run(const std::function<void(TfmFilterControlDialog*)>& script, const std::function<bool()>& open = {})
    {
        return RunModal<TfmFilterControlDialog>(open ? open : [this] { return host->DoFilterDialog(); }, script);
    }
    static void Press(TcxButton* button)
    {
        QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        vcl::DrainPostedMessages();
    }
    static void KeyTo(TWinControl* c, Qt::Key key)
    {
        QTest::keyClick(c->Peer(), key);
        vcl::DrainPostedMessages();
    }
    // A condition on the grid's row `item` with one value, added to the dialog's builder.
    static void AddCondition(TcxCustomFilterControl* fc, int item, TcxFilterControlOperator op, const Variant& value)
    {
        fc->AddCondition(nullptr);
        auto* c = dynamic_cast<TcxConditionViewInfo*>(fc->FocusedRow());
        c->SetItem(item);
        c->SetOperator(op);
        c->InitValues(false);
        c->Values()->Items(0)->Value = value;
        c->Values()->Items(0)->ValueText = VarToStr(value);
    }
    // A condition "Reading equals 5".
    static void AddReadingEquals(TcxCustomFilterControl* fc, int value) { AddCondition(fc, 1, fcoEqual, Variant(value)); }
    // A file of these bytes in the test's folder: its path.
    std::string WriteFile(const char* name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The dialog's builder given "Reading equals 5" and saved to `path` by the dialog's Save: the
    // bytes of the file saved.
    std::string SaveReadingEquals(TfmFilterControlDialog* d, const std::string& path)
    {
        AddReadingEquals(d->FilterControl, 5);
        answer = path;
        Press(d->btSave);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    struct Asked {
        bool save;
        std::string title, fileName, filter, ext;
    };
    std::vector<Asked> asked;
    std::string answer;
    TcxFilterFileChoosers oldChoosers;
    QTemporaryDir dir;
};

// The text pasted into `w` by a key of the clipboard (Ctrl+V, Shift+Insert).
inline void PasteByKey(QWidget* w, const QString& text, Qt::Key key, Qt::KeyboardModifiers mods)
{
    Clipboard()->SetAsText(text.toStdString());
    QTest::keyClick(w, key, mods);
}

} // namespace fbtest
