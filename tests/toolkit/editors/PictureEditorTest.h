#pragma once
// A picture editor of 140 x 100 at the top left of the shown form, with the picture unit started:
// the fixture of the tests of one picture editor, which set up what they need around it.
#include "tests/toolkit/editors/EditorKindTestSupport.h"

#include "toolkit/editors/cxImage.h"

class PictureEditorTest : public EditorKindTest {
protected:
    PictureEditorTest() : EditorKindTest({cx::cxImageUnit::Initialize}) {}
    void SetUp() override
    {
        EditorKindTest::SetUp();
        if (HasFatalFailure())
            return;
        image = new cx::TcxImage(form);
        image->SetParent(form);
        image->SetBounds(10, 10, 140, 100);
    }
    cx::TcxImage* image = nullptr;
};
