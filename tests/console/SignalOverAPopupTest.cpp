// The program ended from outside while a popup of its own stands: the tool bar's drop-down menu
// (which runs an event loop of its own), a drop-down list, the field menu. As an ordinary user
// on an X server with a window manager, real X input: a setting made through the window, the
// popup opened, then the signal (to the program alone, or a hang-up to the program and the X
// server together), or the X server killed with no signal to the program. The program ends by itself, not by the signal's default, and the setting
// made is in the settings file, as when no popup stands.
#include "SignalOverAWindow.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <string>

#ifdef AMMERLIN_HAS_PROGRAM
namespace signalpopup {

enum class TPopup { ModeMenu, VoltageList, FieldMenu };

using TCase = signalover::TSignalCase<TPopup>;

class SignalOverAPopup : public signalover::SignalOverAWindow<TPopup> {};

TEST_P(SignalOverAPopup, TheProgramEndsAndKeepsWhatWasSet)
{
    const TCase& c = GetParam();
    TFrmMain& replica = run->Replica();
    ASSERT_NO_FATAL_FAILURE(MakeTheSettings());
    xcb_window_t popup = 0;
    switch (c.What) {
    case TPopup::ModeMenu: popup = OpenBy(replica.TbtnPara, 1); break;
    case TPopup::VoltageList: popup = OpenBy(replica.CbbxVolt[0], 1); break;
    case TPopup::FieldMenu: popup = OpenBy(replica.EditPw, 3); break;
    }
    ASSERT_NE(popup, 0u) << "the popup did not open: " << run->Errors();
    ASSERT_NO_FATAL_FAILURE(SignalAndCheckKept(c.HangUpBoth, c.ServerDiesFirst));
    EXPECT_EQ(rtl::TIniFile(run->Ini().string()).ReadString("电表", "密码", ""), "123456");
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SignalOverAPopup,
                         ::testing::Values(TCase{"TheModeMenuStandsAtSIGTERM", TPopup::ModeMenu, false},
                                           TCase{"TheVoltageListStandsAtSIGTERM", TPopup::VoltageList, false},
                                           TCase{"TheFieldMenuStandsAtSIGTERM", TPopup::FieldMenu, false},
                                           TCase{"TheModeMenuStandsWhenTheTerminalHangsUp", TPopup::ModeMenu, true},
                                           TCase{"TheFieldMenuStandsWhenTheTerminalHangsUp", TPopup::FieldMenu, true},
                                           TCase{"TheModeMenuStandsWhenTheServerDies", TPopup::ModeMenu, false, true},
                                           TCase{"TheVoltageListStandsWhenTheServerDies", TPopup::VoltageList, false, true},
                                           TCase{"TheFieldMenuStandsWhenTheServerDies", TPopup::FieldMenu, false, true}),
                         SignalOverAPopup::CaseName);

} // namespace signalpopup
#endif
