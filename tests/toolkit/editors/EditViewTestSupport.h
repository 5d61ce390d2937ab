/*
 * Lays out an edit view on a painter canvas with no real editor control behind it. The fixture
 * owns a properties object, a style, the view data made from both, and the view info that receives
 * the result. A test adds its buttons, calls Calc, then reads bounds and states out of the view
 * info, so those readers show the last calculation only.
 */
#pragma once
// The editor view tests: the editor units around each test, a properties object with buttons, a
// style with a fixed frame, and a stand-in for the editor control.
#include "tests/toolkit/core/PainterTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditViewInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace cx;

// What the editor control would answer; every answer settable.
struct FakeEditHost : IcxEditViewHost {
    // The container, the active style and the background answers are fixed; the others come from
    // the fields below.
    TcxContainer* GetEditContainer() override { return nullptr; }
    TcxCustomEditStyle* GetEditActiveStyle() override { return nullptr; }
    bool IsEditFocused() override { return focused; }
    bool HasBackground() const override { return false; }
    int GetCaptureButtonVisibleIndex() override { return captureButton; }
    bool HasMouseCapture() override { return mouseCapture; }
    TcxEditSizeConstraints GetSizeConstraints() override { return constraints; }
    TcxEditContentOptions GetEditContentOptions() override { return contentOptions; }
    TcxLookAndFeelKind GetPopupWindowControlsLookAndFeelKind() override { return popupKind; }

    bool focused = false;
    int captureButton = -1;
    bool mouseCapture = false;
    TcxEditSizeConstraints constraints;
    TcxEditContentOptions contentOptions{ecoOffsetButtonContent};
    TcxLookAndFeelKind popupKind = lfFlat;
};

class EditViewTest : public PainterCanvasTest {
protected:
    void SetUp() override
    {
        PainterCanvasTest::SetUp();
        units.Initialize();
        properties = std::make_unique<TcxCustomEditProperties>(nullptr);
        style = std::make_unique<TcxEditStyle>(nullptr, false);
        style->SetBorderStyle(ebsSingle);
        style->SetTransparentBorder(false);
        style->SetColor(clWindow);
        style->SetBorderColor(clBlack);
        viewInfo = std::make_unique<TcxCustomEditViewInfo>();
    }
    void TearDown() override
    {
        // Objects go in reverse order of dependence: the view data was created from the style and
        // properties, so it is freed before them, and the units stop only once all four are gone.
        viewInfo.reset();
        viewData.reset();
        style.reset();
        properties.reset();
        units.Finalize();
        PainterCanvasTest::TearDown();
    }
    TcxEditButton* AddButton(TcxEditButtonKind kind, int width, bool leftAlignment = false)
    {
        TcxEditButton* b = properties->Buttons()->Add();
        b->SetKind(kind);
        b->SetWidth(width);
        b->SetLeftAlignment(leftAlignment);
        return b;
    }
    // The fixture keeps ownership. A second call deletes the earlier view data, so pointers from
    // previous calls end there.
    TcxCustomEditViewData* MakeViewData(bool isInplace = false)
    {
        viewData.reset(properties->CreateViewData(style.get(), isInplace));
        return viewData.get();
    }
    // Lays the editor out in r (a new view data unless one was made).
    TcxCustomEditViewInfo* Calc(const TRect& r, TPoint p = {-1, -1}, TcxMouseButton button = cxmbNone,
                                TShiftState shift = {}, bool isMouseEvent = false)
    {
        // View data is created once and reused by later calls. A test that wants in-place layout
        // calls MakeViewData(true) first, since this fallback makes a stand-alone one. The default
        // point (-1, -1) lies outside any r with non-negative edges.
        if (!viewData)
            MakeViewData();
        viewData->Calculate(canvas.get(), r, p, button, shift, viewInfo.get(), isMouseEvent);
        return viewInfo.get();
    }
    TRect ButtonBounds(int visibleIndex) const { return viewInfo->ButtonsInfo[visibleIndex]->Bounds; }
    TcxEditButtonState ButtonState(int visibleIndex) const { return viewInfo->ButtonsInfo[visibleIndex]->Data.State; }

    const EditorUnits units;
    std::unique_ptr<TcxCustomEditProperties> properties;
    std::unique_ptr<TcxEditStyle> style;
    std::unique_ptr<TcxCustomEditViewData> viewData;
    std::unique_ptr<TcxCustomEditViewInfo> viewInfo;
};
