// The filter builder of a multi-record grid, on a form beside a text field: a value editor
// closed by every road a user or the program takes. Esc drops what was typed; every other road
// that ends the editor (Enter, Tab and Shift+Tab, Up and Down, a click elsewhere in the builder or
// on another control, the program's apply) keeps it; the focus going to another window ends
// nothing and loses nothing. A value the row's type refuses keeps its editor open on every road
// that would keep it, with one message and the focus where it was. And what the builder's dialog
// is given to open beside a filter file: nothing in it, a folder, a path gone, links.
#include "FilterBuilderKindRows.h"
#include "FilterFileRefused.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>

#include <functional>
#include <string>

namespace {

using namespace fbtest;

class FilterValueEditorRoadsTest : public SpinReadingBuilderTest {
protected:
    void SetUp() override
    {
        SpinReadingBuilderTest::SetUp();
        form->SetBounds(100, 100, 500, 340);
        // "Meter" stays a text row; "Reading" a spin row; "Count" is an integer typed in a plain
        // text editor, which lets a letter in for the type to refuse.
        auto* count = host->Add<TcxEditorRow>();
        count->Properties()->SetCaption("Count");
        count->Properties()->DataBinding()->SetValueType("Integer");
        count->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        host->DataController()->SetRecordCount(3);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 270, 120, 24);
    }
    void TearDown() override
    {
        if (second)
            second->Free();
        SpinReadingBuilderTest::TearDown();
    }
    // A fresh builder with two conditions on the item, "equals 5" and "equals 6", the first's
    // value focused.
    TcxConditionViewInfo* Fresh(int item, bool wantTabs)
    {
        if (builder)
            builder->Free();
        host->DataController()->Filter()->Clear();   // what an apply before gave the grid
        NewBuilder();
        builder->SetWantTabs(wantTabs);
        for (int value : {5, 6}) {
            builder->AddCondition(nullptr);
            auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->FocusedRow());
            c->SetItem(item);
            c->SetOperator(fcoEqual);
            c->InitValues(false);
            c->Values()->Items(0)->Value = Variant(value);
            c->Values()->Items(0)->ValueText = std::to_string(value);
        }
        builder->LayoutChanged();
        builder->SetFocusedRow(Condition(1));
        builder->RowNavigate(fhtValue, 0);
        return Condition(1);
    }
    // The value editor opened by a typed character, then one more typed into it.
    void OpenAndType(const char* first, const char* more)
    {
        Type(first);
        ASSERT_TRUE(builder->ValueEditor()) << "no editor after " << first;
        Type(more, Field(builder->ValueEditor()));
    }
    std::string FirstValue() { return Condition(1)->Values()->Items(0)->ValueText; }

    struct Road {
        const char* name;
        std::function<void()> end;
        bool wantTabs = false;
    };
    std::vector<Road> Roads()
    {
        const auto inEditor = [this](Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return [this, key, m] {
                ASSERT_TRUE(builder->ValueEditor());
                Key(key, m, Field(builder->ValueEditor()));
            };
        };
        return {
            {"Enter", inEditor(Qt::Key_Return)},
            {"Tab, the builder wanting tabs", inEditor(Qt::Key_Tab), true},
            {"Shift+Tab, the builder wanting tabs", inEditor(Qt::Key_Backtab, Qt::ShiftModifier), true},
            {"Tab to the form's next control", inEditor(Qt::Key_Tab)},
            {"Down", inEditor(Qt::Key_Down)},
            {"Up", inEditor(Qt::Key_Up)},
            {"a click on the builder's empty area",
             [this] {
                 QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier,
                                   QPoint(builder->ClientWidth() - 15, builder->ClientHeight() - 15));
                 vcl::DrainPostedMessages();
             }},
            {"a click on the other condition's item",
             [this] {
                 const TRect r = Condition(2)->ItemRect;
                 QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier,
                                   QPoint(r.Left + 2, r.Top + r.Height() / 2));
                 vcl::DrainPostedMessages();
             }},
            {"a click on the form's text field",
             [this] {
                 QTest::mouseClick(other->Box()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                 vcl::DrainPostedMessages();
             }},
            {"the program's ApplyFilter",
             [this] {
                 try {
                     builder->ApplyFilter();
                 } catch (const Exception& e) {
                     applyRaised = e.Message;
                 }
                 vcl::DrainPostedMessages();
             }},
        };
    }

    void PlayEscBesideAMenu(const char* name, const std::function<void()>& open);

    TEdit* other = nullptr;
    TForm* second = nullptr;
    std::string applyRaised;
};

// A value typed into the text or the spin editor and the editor ended by each road: the value
// holds what was typed and the editor is closed; Esc beside them gives the value back. (Up and
// Down in the spin editor step its value and end nothing.)
TEST_F(FilterValueEditorRoadsTest, ATypedValueIsKeptByEveryRoadThatEndsTheEditorAndDroppedByEsc)
{
    std::vector<Road> roads = Roads();
    roads.push_back({"Esc", [this] { Key(Qt::Key_Escape, Qt::NoModifier, Field(builder->ValueEditor())); }});
    for (const auto& [kind, item] : {std::pair{"text", 0}, std::pair{"spin", 1}})
        for (const Road& road : roads) {
            const std::string_view name = road.name;
            if (item == 1 && (name == "Up" || name == "Down"))
                continue;   // the spin editor's own keys: they step its value
            SCOPED_TRACE(testing::Message() << kind << ", " << road.name);
            Fresh(item, road.wantTabs);
            ASSERT_NO_FATAL_FAILURE(OpenAndType("7", "8"));
            shown.clear();
            applyRaised.clear();
            road.end();
            EXPECT_EQ(builder->ValueEditor(), nullptr);
            EXPECT_NE(builder->State(), fcsSelectingValue);   // a click on an item opens its list
            EXPECT_EQ(FirstValue(), std::string_view(road.name) == "Esc" ? "5" : "78");
            EXPECT_EQ(Condition(2)->Values()->Items(0)->ValueText, "6");
            EXPECT_TRUE(shown.empty()) << shown.front();
            EXPECT_EQ(applyRaised, "");
        }
}

// The focus taken by another form of the program while a value is being typed, and given back:
// nothing typed is lost; Enter then stores it.
TEST_F(FilterValueEditorRoadsTest, AnotherWindowTakingTheFocusLosesNothingTyped)
{
    for (const auto& [kind, item] : {std::pair{"text", 0}, std::pair{"spin", 1}}) {
        SCOPED_TRACE(kind);
        Fresh(item, false);
        ASSERT_NO_FATAL_FAILURE(OpenAndType("7", "8"));
        TEdit* field = nullptr;
        if (!second)
            second = ShowAnotherFormWithAField(field);
        ASSERT_TRUE(Activate(second));
        ASSERT_TRUE(Activate(form));
        vcl::DrainPostedMessages();
        if (builder->ValueEditor()) {
            EXPECT_EQ(dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor())->Text(), "78");
            Key(Qt::Key_Return, Qt::NoModifier, FocusedWidget());
        }
        EXPECT_EQ(builder->ValueEditor(), nullptr);
        EXPECT_EQ(FirstValue(), "78");
        EXPECT_TRUE(shown.empty());
    }
}

// A letter typed for an integer value and the editor ended by each road that keeps a value: the
// type refuses it, the user is told once, the editor stays open on the letter with the focus,
// the focused condition and part stay the value's (one value drawn focused), the value keeps
// what it held; Esc then ends the editor.
TEST_F(FilterValueEditorRoadsTest, ARefusedValueKeepsItsEditorAndTheFocusOnEveryRoad)
{
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        TcxConditionViewInfo* c = Fresh(2, road.wantTabs);
        ASSERT_NO_FATAL_FAILURE(OpenAndType("x", "y"));
        TcxCustomEdit* editor = builder->ValueEditor();
        shown.clear();
        applyRaised.clear();
        road.end();
        const bool program = std::string_view(road.name) == "the program's ApplyFilter";
        EXPECT_EQ(program ? std::vector<std::string>{} : std::vector<std::string>{"Invalid value."}, shown);
        if (program) {
            EXPECT_NE(applyRaised, "") << "the program's call raised nothing";
        }
        EXPECT_EQ(builder->ValueEditor(), editor);
        if (builder->ValueEditor()) {
            EXPECT_EQ(dynamic_cast<TcxCustomTextEdit*>(editor)->Text(), "xy");
            EXPECT_TRUE(editor->IsFocused());
        }
        EXPECT_EQ(builder->FocusedRow(), c);
        EXPECT_EQ(builder->FocusedPart(), fhtValue);
        EXPECT_EQ(FirstValue(), "5");
        if (builder->ValueEditor())
            Key(Qt::Key_Escape, Qt::NoModifier, Field(builder->ValueEditor()));
        EXPECT_EQ(builder->ValueEditor(), nullptr);
        EXPECT_EQ(FirstValue(), "5");
    }
}

// The builder on a form whose menu holds Esc (取消) as a short cut, as beside a Cancel button: Esc
// in a value editor ends that editor only and the menu hears nothing of it; the next Esc, on the
// builder, is the menu's.
void FilterValueEditorRoadsTest::PlayEscBesideAMenu(const char* name, const std::function<void()>& open)
{
    int escapes = 0;
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(menu);
    item->Caption = "取消";
    item->ShortCut = ShortCut(VK_ESCAPE, TShiftState{});
    item->OnClick = [&escapes](TObject*) { ++escapes; };
    menu->Items()->Add(item);
    form->SetPopupMenu(menu);
    for (const auto& [kind, row] : {std::pair{"text", 0}, std::pair{"spin", 1}}) {
        SCOPED_TRACE(testing::Message() << kind << ", " << name);
        Fresh(row, false);
        open();
        ASSERT_TRUE(builder->ValueEditor());
        escapes = 0;
        Key(Qt::Key_Escape, Qt::NoModifier, FocusedWidget());
        EXPECT_EQ(builder->ValueEditor(), nullptr);
        EXPECT_EQ(escapes, 0) << "the menu's Esc ran";
        EXPECT_EQ(FirstValue(), "5");
        Key(Qt::Key_Escape, Qt::NoModifier, FocusedWidget());
        EXPECT_EQ(escapes, 1) << "the Esc after";
    }
    form->SetPopupMenu(nullptr);
    menu->Free();
}

TEST_F(FilterValueEditorRoadsTest, EscInAChangedValueEditorEndsItBeforeTheFormsMenu)
{
    PlayEscBesideAMenu("opened by a typed key", [this] { Type("7"); });
    PlayEscBesideAMenu("opened by Enter, then a key typed",
                       [this] { Key(Qt::Key_Return); Type("7", Field(builder->ValueEditor())); });
}

// The same with the value editor opened by Enter or by a click and left unchanged: the first Esc
// closes the editor (as it does beside a Cancel button, where the form never hears it); the menu
// runs 取消 only for the second. (The menu ran at the first and the editor stayed open.)
TEST_F(FilterValueEditorRoadsTest, EscInAnUnchangedValueEditorEndsItBeforeTheFormsMenu)
{
    PlayEscBesideAMenu("opened by Enter, unchanged", [this] { Key(Qt::Key_Return); });
    PlayEscBesideAMenu("opened by a click, unchanged", [this] {
        const TRect r = Condition(1)->Values()->Items(0)->ValueRect;
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 2, r.Top + r.Height() / 2));
        vcl::DrainPostedMessages();
    });
}

// What a user may pick in Open beside a filter file: an empty file, a folder, a path whose file
// went, a link whose file went. Each is refused with one message, the conditions and the title as
// they were, and the program's LoadFromFile of each raises and keeps the conditions; a link to a
// filter opens as the filter does.
TEST_F(FilterDialogTest, AnEmptyFileAFolderOrAGonePathIsRefusedAndTheConditionsKept)
{
    const std::string good = dir.filePath("good.flt").toStdString();
    const std::string folder = dir.filePath("a folder.flt").toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    const std::string gone = dir.filePath("gone.flt").toStdString();
    const std::string dangling = dir.filePath("dangling.flt").toStdString();
    QFile::link(QString::fromStdString(gone), QString::fromStdString(dangling));
    const std::string link = dir.filePath("link.flt").toStdString();
    struct Case {
        const char* name;
        std::function<std::string()> path;
    };
    const Case cases[] = {
        {"an empty file", [&] { return WriteFile("empty.flt", ""); }},
        {"a folder", [&] { return folder; }},
        {"a path whose file went", [&] { return gone; }},
        {"a link whose file went", [&] { return dangling; }},
    };
    Run([&](TfmFilterControlDialog* d) {
        SaveReadingEquals(d, good);
        QFile::link(QString::fromStdString(good), QString::fromStdString(link));
        const std::string title = d->Caption();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            shown.clear();
            answer = c.path();
            QTest::keyClick(FocusedWidget(), Qt::Key_O, Qt::AltModifier);
            vcl::DrainPostedMessages();
            ExpectOpenRefused(d, answer, title, shown);
        }
        d->FilterControl->Clear();
        shown.clear();
        answer = link;
        QTest::keyClick(FocusedWidget(), Qt::Key_O, Qt::AltModifier);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(shown.empty()) << shown.front();
        EXPECT_EQ(d->FilterControl->RowCount(), 2);
        d->SetModalResult(mrCancel);
    });
}

// The dialog's buttons reached by their keys (Alt+A, Alt+S) while a value is being typed: the
// keys leave the focus in the value editor, and what was typed is what the grid is filtered by
// and what the file holds, as with a click on the buttons (which ends the editor first).
TEST_F(FilterDialogTest, TheApplyAndSaveKeysTakeTheValueBeingTyped)
{
    const std::string saved = dir.filePath("typed.flt").toStdString();
    std::string applied, inFile;
    Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        AddReadingEquals(fc, 5);
        fc->LayoutChanged();
        fc->SetFocus();
        fc->SetFocusedRow(fc->Rows(1));
        fc->RowNavigate(fhtValue, 0);
        QTest::keyClicks(fc->Peer(), "7");
        vcl::DrainPostedMessages();
        ASSERT_TRUE(fc->ValueEditor());
        QTest::keyClicks(Field(fc->ValueEditor()), "8");
        vcl::DrainPostedMessages();
        shown.clear();
        QTest::keyClick(FocusedWidget(), Qt::Key_A, Qt::AltModifier);
        vcl::DrainPostedMessages();
        applied = host->DataController()->Filter()->GetFilterText();
        if (fc->ValueEditor())
            QTest::keyClicks(Field(fc->ValueEditor()), "9");
        else {
            fc->SetFocus();
            fc->SetFocusedRow(fc->Rows(1));
            fc->RowNavigate(fhtValue, 0);
            QTest::keyClicks(fc->Peer(), "789");
        }
        vcl::DrainPostedMessages();
        answer = saved;
        QTest::keyClick(FocusedWidget(), Qt::Key_S, Qt::AltModifier);
        vcl::DrainPostedMessages();
        fc->Clear();
        fc->LoadFromFile(saved);
        inFile = dynamic_cast<TcxConditionViewInfo*>(fc->Rows(1))->Values()->Items(0)->ValueText;
        EXPECT_TRUE(shown.empty()) << shown.front();
        d->SetModalResult(mrCancel);
    });
    EXPECT_NE(applied.find("78"), std::string::npos) << applied;
    EXPECT_EQ(inFile, "789");
}

} // namespace
