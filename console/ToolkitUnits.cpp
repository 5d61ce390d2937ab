#include "console/ToolkitUnits.h"

#include "console/ToolkitTexts.h"

#include "toolkit/grid/cxToolkitUnits.h"

namespace {

bool started = false;

} // namespace

void InitializeToolkitUnits()
{
    if (started)
        return;
    started = true;
    cx::cxInitializeToolkitUnits();
    // The program speaks Chinese: so do the toolkit's messages and captions.
    TranslateToolkitTexts();
}

void FinalizeToolkitUnits()
{
    if (!started)
        return;
    started = false;
    cx::cxFinalizeToolkitUnits();
}
