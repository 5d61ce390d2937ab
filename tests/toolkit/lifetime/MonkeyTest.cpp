// The monkey on every control kind of the lifetime table (MonkeyPlays.h): for each seed a random
// sequence of user actions (Monkey.h) while handlers of the kind's events free the control, its
// form, a sibling or its grid, or show a modal box. Each kind is a test of its own
// (Monkey/Plays.SeededSequencesEndCleanly/<layer>_<kind>), so that ctest and sharded runs spread it;
// the console's kinds play in the console's tests.
//
// It is the walk MONKEY (tests/common/SeededWalk.h: MONKEY_SEEDS, MONKEY_SECONDS, MONKEY_TRACE);
// its fixed seeds are 1 and 2 on every kind, and every seed that ever failed on its kind.
#include "tests/toolkit/lifetime/MonkeyPlays.h"

using namespace lifetime;

namespace {

const std::vector<MonkeyKind>& MonkeyKinds()
{
    static const std::vector<MonkeyKind> all = MonkeyKindsOf(TableKinds());
    return all;
}

// Seeds that failed once, by kind: they play on every run.
const FixedSeed failedOnce[] = {
    // A box shown while a list dropped gave the activation to another window of the program; the
    // list opened over the editor that had lost the focus, out of reach of Esc.
    {"editors_MRU_editor", 885119499735048781u, 60},
    {"grids_combo_box_in_place", 16283581450212603739u, 60},
    {"grids_MRU_editor_in_place", 1202207491836449765u, 60},
    {"grids_text_editor_in_place", 3},   // paste and undo go on after the grid went
    {"grids_mask_editor_in_place", 3},
    {"grids_memo_in_place", 3},
    {"grids_currency_editor_in_place", 3},   // the exit's validation goes on after the grid went
    {"editors_combo_box", 3},            // a middle-button paste opened the list of an editor without focus
    {"editors_MRU_editor", 3},
    {"editors_button_editor", 1},        // a middle click kept the mouse captured
    {"platform_button", 3},
    {"grids_vertical_grid_bands", 16218011752708904779u},  // a dialog whose editor did not validate stayed open
    {"editors_image_combo_box", 7349108338393384833u},     // the modal dialog freed while it hid (its popup closing)
    {"grids_vertical_grid_bands", 8778751483421581236u, 60},   // a last middle click left the grid panning
    // Found by fresh seeds near the navigator and the filter dialog:
    {"editors_navigator", 10171026464427980769u},  // the filter dialog's builder outlived the grid it was linked to
    {"grids_vertical_grid_bands", 176476751142530429u},  // the init handler's modal box closed the editor it opened
    {"grids_vertical_grid_multi_record", 17802600066174637598u, 60},  // the finish closed the filter dialog under its file dialog
    {"grids_vertical_grid_multi_record", 8162953636235992353u},  // a paint that freed the form opened a modal box: the grid's widget went inside it
    {"grids_combo_box_in_place", 5325039648873443019u, 60},  // a click closed the list, whose box took the release: the grid kept the mouse
    // The list closed and its dialog with it: the window system's late notice for the dialog let the
    // main form's through inside its handler, and Qt told the main form last that it was inactive.
    {"editors_popup_editor", 36877386136990489u},
    // The popup's window still named the panel given back to the editor as its active control:
    // an arrow key to the window selected among the panel's (absent) siblings.
    {"editors_popup_editor", 5003812838665912178u, 60},
    {"editors_popup_editor", 10713619332021365071u, 60},
    // A box shown by the in-place editor's validation disabled the form; the focus leaving the
    // editor then raised a second validation error out of the modal run, which left the form
    // disabled and a modal level counted with no modal window.
    {"grids_spin_editor_in_place", 15737622225025816404u, 60},
    // A box a handler showed in the middle of a double click on the list; once it closed, the
    // list showed over its editor while the focus was in another field, out of reach of Esc.
    {"editors_fixed_list_combo_box", 8331244227996841100u},
    // A click outside the list closed it, and the box its closing showed took the click's
    // release before the press reached the editor's field: the field kept the mouse after it.
    {"editors_popup_editor", 4341809684044940874u},
    // The finish's Esc closed the popup, whose closing handler showed a box: the hand's next look
    // waited behind that Esc, outside the box's loop, and the box stood unanswered.
    {"editors_BLOB_editor", 14272374649857413293u},
    // A key opened the list, and its item's drawing handler showed a box as the hand let the
    // program settle, inside the hand's own tick: the hand's timer never fired again inside the
    // box's loop, and the box stood unanswered.
    {"grids_combo_box_in_place", 17880887085477812580u},
    // A click's press came while a control read the queue ahead and waited there; its release,
    // handled at once, overtook it, and the in-place editor the press opened kept the mouse.
    {"grids_spin_editor_in_place", 88979210437260328u},
    // The last key's character opened the grid's editor, which read the queue ahead as it was
    // placed; the hand's ticks ran in there and its finish, seeing nothing open, ended the
    // sequence before the editor had asked for its list: the list opened afterwards.
    {"grids_image_combo_box_in_place", 8159775936814659366u},
    // A modal dialog closed while the builder's list was down: the list's close-up gave the focus
    // back to its field on the hidden dialog, which raised out of the dialog's modal run.
    {"grids_filter_builder", 17754392439212037259u},
    // The window system's activation closed the grid's edit while its editor was being placed for
    // the next one: the editor read the data it kept from an earlier edit, which its row had freed
    // meanwhile (a change of the row's editor kind).
    {"grids_combo_box_in_place", 12191778579234796856u},
};

using Plays = MonkeyTest<MonkeyPlays, MonkeyKinds, failedOnce>;

TEST_P(Plays, SeededSequencesEndCleanly) { PlaySeeds(); }

INSTANTIATE_TEST_SUITE_P(Monkey, Plays, Plays::Params(), Plays::NameOf);

} // namespace
