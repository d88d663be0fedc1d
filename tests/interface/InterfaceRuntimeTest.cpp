#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Input/NInput.h"
#include "InterfaceFixture.h"
#include "core/PScriptHandles.h"
#include "interface/InterfaceRegistry.h"

namespace interfacetest {
namespace {

// One window named cursor. Tests that add this block give the interface a cursor; the no-cursor
// test shows that without one a mouse move makes nothing hot.
const char* const kCursor = "window\ncursor 0,0,8,8,0,0,8,8\n";

// A button block: its three looks at the same place and size.
std::string Button(const std::string& name, int x, int y, int w, int h) {
    // The last four fields are the same for every look. For example, Button("a", 10, 10, 100, 20)
    // gives "a 10,10,100,20,0,0,8,8", and the same text again after a_over and a_down.
    const std::string place = " " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                              std::to_string(h) + ",0,0,8,8\n";
    return "button\n" + name + place + name + "_over" + place + name + "_down" + place;
}

// Buttons a, b and c one above the other, 100 x 20 each.
const std::string kThreeButtons = Button("a", 10, 10, 100, 20) + Button("b", 10, 40, 100, 20) +
                                  Button("c", 10, 70, 100, 20);

class InterfaceRuntimeTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        // At 1000 x 1000 a pixel position divided by 1000 is the fraction the scripts hear, so a
        // move to (50, 20) is heard as mouse_move(0.05|0.02).
        SetScreen(1000, 1000);
    }

    void TearDown() override {
        // The registry is reached through a global accessor, so a mouse source set by one test
        // would still be set in the next one unless it is cleared here.
        GetInterfaceRegistry().SetMousePositionSource(nullptr);
        // Each add took a reference for the scripts, and an interface put
        // away and shown again took two.
        CPScriptHandles::DropAllScriptReferences();
        made_.clear();
        InterfaceFixture::TearDown();
    }

    // An interface read from a file with its own script (line 1) and body.
    CPRefPtr<CPInterface> Make(const std::string& body, const std::string& script = "own") {
        // Names run ui0, ui1 and so on from the count already made, so each interface a test makes
        // reads its own file.
        const std::string name = "ui" + std::to_string(made_.size());
        WriteInterface(name, script + "\nui.tga,64,64\nlight,off\n" + body);
        CPRefPtr<CPInterface> ui(new CPInterface);
        ui->Load(name, 0);
        // Holding the interface here keeps it alive after the caller's handle is gone, up to
        // TearDown.
        made_.push_back(ui);
        return ui;
    }

    static std::string Hot(const CPInterface& ui) {
        return ui.GetHotElement() ? ui.GetHotElement()->GetName() : std::string("none");
    }

    static CPButton& ButtonOf(const CPInterface& ui, const std::string& name) {
        // at() throws when no window has that name, and the cast relies on the window having been
        // read from a button block.
        return static_cast<CPButton&>(*ui.GetWindows().at(name));
    }

    static InterfaceRegistry& Registry() { return GetInterfaceRegistry(); }

    // Drops what the scripts heard so far.
    void Forget() {
        // Reading what was heard also drops it, so both results are thrown away.
        Heard(*listener_);
        Heard(*own_);
    }

    std::vector<CPRefPtr<CPInterface>> made_;
};

TEST_F(InterfaceRuntimeTest, TheTopmostElementUnderTheMouseIsHot) {
    // s1, s2 and s3 share one rectangle inside the panel. s3, read last, is the only one the moves
    // make hot.
    const CPRefPtr<CPInterface> ui = Make(std::string(kCursor) + "window\npanel 0,0,300,300,0,0,8,8\n" +
                                          Button("s1", 10, 10, 100, 20) + Button("s2", 10, 10, 100, 20) +
                                          Button("s3", 10, 10, 100, 20));
    ui->Activate(0);
    Forget();
    // At (200, 200) the pointer leaves s3 but is still inside the 300 x 300 panel, so s3 gets a
    // button_out and the panel a window_over, yet the panel never becomes hot. Both kinds of over
    // are heard again on every move. At (400, 400) only the move itself is heard.
    const struct {
        float x, y;
        const char* hot;
        const char* heard;
    } moves[] = {
        {50, 20, "s3", "mouse_move(0.05|0.02);mouse_button_over(s3);"},
        {60, 20, "s3", "mouse_move(0.06|0.02);mouse_button_over(s3);"},
        {200, 200, "none", "mouse_move(0.20|0.20);mouse_button_out(s3);mouse_window_over(panel);"},
        {210, 200, "none", "mouse_move(0.21|0.20);mouse_window_over(panel);"},
        {400, 400, "none", "mouse_move(0.40|0.40);"},
    };
    for (const auto& move : moves) {
        Registry().InterfaceMouseMove(move.x, move.y);
        EXPECT_EQ(Hot(*ui), move.hot) << move.x << "," << move.y;
        EXPECT_EQ(Heard(*listener_), move.heard) << move.x << "," << move.y;
    }
    // Hovering never pressed anything. s1, hidden under s3, stayed normal, and s3 went back to
    // normal once the pointer left it.
    EXPECT_EQ(ButtonOf(*ui, "s1").GetState(), CPButton::StateNormal);
    EXPECT_EQ(ButtonOf(*ui, "s3").GetState(), CPButton::StateNormal);
}

TEST_F(InterfaceRuntimeTest, MovesWithoutACursorOrWhileInactiveOnlyRecordThePosition) {
    const CPRefPtr<CPInterface> noCursor = Make(kThreeButtons);
    // noCursor is active but has no cursor; inactive has a cursor but is never activated. (20, 15)
    // lies over button a in both.
    const CPRefPtr<CPInterface> inactive = Make(kCursor + kThreeButtons);
    noCursor->Activate(0);
    Registry().InterfaceMouseMove(20.0f, 15.0f);
    for (const CPInterface* ui : {noCursor.Get(), inactive.Get()}) {
        EXPECT_EQ(Hot(*ui), "none");
        EXPECT_FLOAT_EQ(ui->GetCursorX(), 20.0f);
        EXPECT_FLOAT_EQ(ui->GetCursorY(), 15.0f);
    }
    // The move is heard once in total, not once for each interface.
    EXPECT_EQ(Heard(*listener_), "mouse_move(0.02|0.01);");
    // Keyboard selection still works on the interface that has no cursor.
    noCursor->SelectNextButton();
    EXPECT_EQ(Hot(*noCursor), "a") << "the keyboard still selects";
}

TEST_F(InterfaceRuntimeTest, TwoActiveInterfacesBothFollowTheMouseNewestFirst) {
    // back covers 0 to 100 and front covers 50 to 150, so (70, 80) lies over both buttons.
    const CPRefPtr<CPInterface> back = Make(kCursor + Button("back", 0, 0, 100, 100));
    const CPRefPtr<CPInterface> front = Make(kCursor + Button("front", 50, 50, 100, 100));
    back->Activate(0);
    front->Activate(0);
    Forget();
    Registry().InterfaceMouseMove(70.0f, 80.0f);
    // front was activated last and is heard first. The broadcast goes on past the first hit, so
    // back also hears its button over.
    EXPECT_EQ(Heard(*listener_), "mouse_move(0.07|0.08);mouse_button_over(front);mouse_button_over(back);");
    for (const CPInterface* ui : {back.Get(), front.Get()}) {
        // Each cursor's world matrix translation is the mouse position.
        const plat::gfxx::D3DXMATRIX& placed = ui->GetCursor()->GetWorldMatrix();
        EXPECT_FLOAT_EQ(placed._41, 70.0f) << "the cursor's corner at the mouse";
        EXPECT_FLOAT_EQ(placed._42, 80.0f);
    }
    EXPECT_EQ(Hot(*back), "back");
    EXPECT_EQ(Hot(*front), "front");
}

struct SelectionCase {
    const char* name;
    const char* hotBefore;  // "none" or a button
    bool next;
    const char* hotAfter;
    const char* heard;
};

// Makes gtest print a case by its name.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

class InterfaceSelectionTest : public InterfaceRuntimeTest, public ::testing::WithParamInterface<SelectionCase> {};

// Buttons a, b (disabled) and c.
TEST_P(InterfaceSelectionTest, SkipsButtonsThatCannotBeChosen) {
    const SelectionCase& c = GetParam();
    const CPRefPtr<CPInterface> ui = Make(kThreeButtons);
    ui->Activate(0);
    // b stays between a and c, so each step in the cases below has to skip over it.
    ButtonOf(*ui, "b").SetEnabled(false);
    if (std::string(c.hotBefore) != "none") {
        const CPWindow& hot = ButtonOf(*ui, c.hotBefore);
        // One pixel inside the chosen button makes it hot before the key is sent.
        ui->HoverAt(hot.GetX() + 1.0f, hot.GetY() + 1.0f);
    }
    Forget();
    if (c.next) {
        // MenuRight selects the next button and MenuLeft the previous one. From c, next wraps to
        // a; from a, previous wraps to c; and b is never chosen.
        Registry().InterfaceMenuRight();
    } else {
        Registry().InterfaceMenuLeft();
    }
    EXPECT_EQ(Hot(*ui), c.hotAfter);
    EXPECT_EQ(Heard(*listener_), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, InterfaceSelectionTest,
    ::testing::Values(
        SelectionCase{"NextFromNoneIsTheFirst", "none", true, "a", "mouse_button_over(a);"},
        SelectionCase{"PreviousFromNoneIsTheLast", "none", false, "c", "mouse_button_over(c);"},
        SelectionCase{"NextSkipsTheDisabled", "a", true, "c", "mouse_button_out(a);mouse_button_over(c);"},
        SelectionCase{"NextWrapsRound", "c", true, "a", "mouse_button_out(c);mouse_button_over(a);"},
        SelectionCase{"PreviousWrapsRound", "a", false, "c", "mouse_button_out(a);mouse_button_over(c);"},
        SelectionCase{"PreviousSkipsTheDisabled", "c", false, "a", "mouse_button_out(c);mouse_button_over(a);"}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(InterfaceRuntimeTest, SelectionWithNothingToChooseChangesNothing) {
    const CPRefPtr<CPInterface> ui = Make(Button("only", 10, 10, 100, 20));
    ui->Activate(0);
    // The only button is disabled, so neither direction finds anything to select and nothing is
    // heard.
    ButtonOf(*ui, "only").SetEnabled(false);
    Forget();
    Registry().InterfaceMenuRight();
    Registry().InterfaceMenuLeft();
    EXPECT_EQ(Hot(*ui), "none");
    EXPECT_EQ(Heard(*listener_), "");
}

TEST_F(InterfaceRuntimeTest, MenuKeysGoToTheOwnScriptsOfActiveInterfaces) {
    // Only active and scriptless are activated. inactive reports to the listener script, so any
    // key that reached it would show up there.
    const CPRefPtr<CPInterface> active = Make(kThreeButtons);
    const CPRefPtr<CPInterface> inactive = Make(kThreeButtons, "listener");
    const CPRefPtr<CPInterface> scriptless = Make(kThreeButtons, "nobody");
    active->Activate(0);
    scriptless->Activate(0);
    Forget();
    const struct {
        void (InterfaceRegistry::*broadcast)();
        const char* heard;
    } keys[] = {
        {&InterfaceRegistry::InterfaceSendMenuDown, "menu_down();"},
        {&InterfaceRegistry::InterfaceSendMenuUp, "menu_up();"},
        {&InterfaceRegistry::InterfaceSendMenuLeft, "menu_left();"},
        {&InterfaceRegistry::InterfaceSendMenuRight, "menu_right();"},
    };
    for (const auto& key : keys) {
        (Registry().*key.broadcast)();
        // Each key is heard once, from active's own script, and scriptless adds nothing that is
        // heard.
        EXPECT_EQ(Heard(*own_), key.heard);
        EXPECT_EQ(Heard(*listener_), "") << key.heard;
    }
}

TEST_F(InterfaceRuntimeTest, EnterClicksTheSelectedButton) {
    const CPRefPtr<CPInterface> ui = Make(kThreeButtons);
    ui->Activate(0);
    // With nothing hot, next selects a, the first button.
    Registry().InterfaceMenuRight();
    Forget();
    Registry().InterfaceEnterPressed();
    // Pressing Enter presses a but sends nothing yet. The button event comes only on release, and
    // a then goes back to over because it is still selected.
    EXPECT_EQ(ButtonOf(*ui, "a").GetState(), CPButton::StatePressed);
    EXPECT_EQ(Heard(*own_), "");
    Registry().InterfaceEnterReleased();
    EXPECT_EQ(ButtonOf(*ui, "a").GetState(), CPButton::StateOver);
    EXPECT_EQ(Heard(*own_), "button(a);");
}

TEST_F(InterfaceRuntimeTest, ARemovedInterfaceIgnoresAllButClicksOnItsHotElement) {
    const CPRefPtr<CPInterface> ui = Make(kCursor + kThreeButtons);
    ui->Activate(0);
    Registry().InterfaceMouseMove(20.0f, 15.0f);
    ASSERT_EQ(Hot(*ui), "a");
    Forget();
    // Remove deactivates the interface and tells its own script which handle was deleted.
    ui->Remove();
    EXPECT_FALSE(ui->IsActive());
    EXPECT_EQ(Heard(*own_), "delete_object(" + CPScriptHandles::Format(ui.Get()) + ");");
    // (20, 42) lies over b, yet a stays hot. The listener hears the move anyway because moves are
    // sent to the scripts whatever the interfaces do, and the menu keys and Enter that follow
    // reach nothing.
    Registry().InterfaceMouseMove(20.0f, 42.0f);
    Registry().InterfaceMenuRight();
    Registry().InterfaceSendMenuDown();
    Registry().InterfaceEnterPressed();
    EXPECT_EQ(Hot(*ui), "a");
    EXPECT_EQ(ButtonOf(*ui, "a").GetState(), CPButton::StateOver);
    EXPECT_EQ(Heard(*listener_), "mouse_move(0.02|0.04);");
    EXPECT_EQ(Heard(*own_), "");
    // A click at a's position still presses the element that was hot when the interface was
    // removed, and the release is heard as a button event.
    Registry().InterfaceMouseDown(0, 20.0f, 15.0f);
    EXPECT_EQ(ButtonOf(*ui, "a").GetState(), CPButton::StatePressed);
    Registry().InterfaceMouseUp(0, 20.0f, 15.0f);
    EXPECT_EQ(Heard(*own_), "button(a);");
}

struct ChangeUnderThePointerCase {
    const char* name;
    // What changes on the screen while the pointer rests at (20, 42), over
    // button b.
    std::function<void(CPInterface&)> change;
};

void PrintTo(const ChangeUnderThePointerCase& c, std::ostream* out) { *out << c.name; }

class InterfaceChangeUnderThePointerTest : public InterfaceRuntimeTest,
                                           public ::testing::WithParamInterface<ChangeUnderThePointerCase> {};

// The screen changes under a pointer at rest: the click that follows,
// without a move, presses the button now under it.
TEST_P(InterfaceChangeUnderThePointerTest, AClickWithoutAMovePressesTheButtonUnderThePointer) {
    // The move to (20, 42) makes b hot. Each change below then takes that selection away without
    // moving the pointer.
    const CPRefPtr<CPInterface> ui = Make(kCursor + kThreeButtons);
    ui->Activate(0);
    Registry().InterfaceMouseMove(20.0f, 42.0f);
    GetParam().change(*ui);
    Forget();
    // A press and release at the same point, with no move first, still reach b.
    Registry().InterfaceMouseDown(0, 20.0f, 42.0f);
    Registry().InterfaceMouseUp(0, 20.0f, 42.0f);
    EXPECT_EQ(Heard(*own_), "button(b);");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InterfaceChangeUnderThePointerTest,
    ::testing::Values(
        ChangeUnderThePointerCase{"the_screen_put_away_and_shown_again",
                                  [](CPInterface& ui) {
                                      // The order matters here: the hot button is dropped first,
                                      // then the interface is removed and activated again.
                                      ui.DeselectHotButton();
                                      ui.Remove();
                                      ui.Activate(0);
                                  }},
        ChangeUnderThePointerCase{"the_button_locked_and_unlocked",
                                  [](CPInterface& ui) {
                                      CPWindow& b = *ui.GetWindows().at("b");
                                      // b is locked while the selection is dropped, then unlocked,
                                      // before the click.
                                      b.SetEnabled(false);
                                      ui.DeselectHotButton();
                                      b.SetEnabled(true);
                                  }},
        ChangeUnderThePointerCase{"the_keys_taking_the_selection_away",
                                  [](CPInterface& ui) { ui.DeselectHotButton(); }}),
    [](const ::testing::TestParamInfo<ChangeUnderThePointerCase>& info) { return std::string(info.param.name); });

TEST_F(InterfaceRuntimeTest, AddingLooksAtTheMouseAtOnceAndActivatingDoesNot) {
    // Gives the registry a fixed mouse position of (20, 15), which lies over a.
    Registry().SetMousePositionSource([](int32_t& x, int32_t& y) {
        x = 20;
        y = 15;
        return true;
    });
    const struct {
        const char* name;
        std::function<void(CPInterface&)> enter;
        const char* hot;
        const char* heard;
    } ways[] = {
        {"Add", [](CPInterface& ui) { ui.Add(0); }, "a", "mouse_move(0.02|0.01);mouse_button_over(a);"},
        {"Activate", [](CPInterface& ui) { ui.Activate(0); }, "none", ""},
    };
    for (const auto& way : ways) {
        const CPRefPtr<CPInterface> ui = Make(kCursor + kThreeButtons);
        Forget();
        way.enter(*ui);
        EXPECT_TRUE(ui->IsActive()) << way.name;
        EXPECT_TRUE(ui->IsAdded()) << way.name;
        EXPECT_EQ(Hot(*ui), way.hot) << way.name;
        EXPECT_EQ(Heard(*listener_), way.heard) << way.name;
        EXPECT_EQ(Heard(*own_), "add_object(" + CPScriptHandles::Format(ui.Get()) + ");") << way.name;
        // Removed before the next pass, so that only the next pass's interface is active.
        ui->Remove();
    }
}

TEST_F(InterfaceRuntimeTest, AddingReadsTheInputTasksCursorWhenThereIsOne) {
    const CPRefPtr<CPInterface> first = Make(kCursor + kThreeButtons);
    Forget();
    // No mouse source is set and no input task exists yet, so there is no cursor to read.
    first->Add(0);
    EXPECT_EQ(Heard(*listener_), "") << "no input task, no cursor to read";
    // The input task exists only while this reference holds it. Add then reads its cursor, which
    // is at (0, 0).
    const CPRefPtr<CNInput> input(new CNInput);
    const CPRefPtr<CPInterface> second = Make(kCursor + kThreeButtons);
    second->Add(0);
    EXPECT_EQ(Heard(*listener_), "mouse_move(0.00|0.00);");
}

struct MoveCase {
    const char* name;
    int width, height;
    float x, y;
    const char* heard;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class InterfaceMouseMoveTest : public InterfaceRuntimeTest, public ::testing::WithParamInterface<MoveCase> {};

// Each fraction is the position divided by the screen size, printed to two places. In the Quarter
// case, 150 / 600 gives 0.25; in the Corner case, 480 / 480 gives 1.00.
TEST_P(InterfaceMouseMoveTest, SendsThePositionAsScreenFractions) {
    const MoveCase& c = GetParam();
    SetScreen(c.width, c.height);
    Registry().InterfaceMouseMove(c.x, c.y);
    EXPECT_EQ(Heard(*listener_), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Screens, InterfaceMouseMoveTest,
                         ::testing::Values(MoveCase{"Centre", 1024, 768, 512, 384, "mouse_move(0.50|0.50);"},
                                           MoveCase{"Quarter", 800, 600, 400, 150, "mouse_move(0.50|0.25);"},
                                           MoveCase{"Corner", 640, 480, 0, 480, "mouse_move(0.00|1.00);"}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A window that stays hot under the mouse and notes each release it gets
// by its name; it may delete an interface directly, as an owner may.
class ReleaseNote : public CPWindow {
public:
    ReleaseNote(CPInterface* owner, std::string& heard) : CPWindow(owner), heard_(heard) {}

    // Claiming every point keeps the note hot wherever the mouse is.
    bool MouseOver(float, float) override { return true; }
    bool MouseUp(int32_t, float, float) override {
        heard_ += GetName() + ";";
        // The pointer is cleared after the delete, so a second release deletes nothing more,
        // because deleting a null pointer does nothing.
        delete deletes;
        deletes = nullptr;
        return false;
    }

    // A raw pointer that the note deletes directly, with no reference count involved.
    CPInterface* deletes = nullptr;

private:
    std::string& heard_;
};

// Of four interfaces, the third made deletes the second while a release
// reaches them newest first: the walk passes over the deleted one and
// reaches each other once, and the others keep their order afterwards.
TEST_F(InterfaceRuntimeTest, AnInterfaceDeletedDuringABroadcastIsPassedOverAndTheOthersKeepTheirOrder) {
    std::string heard;
    const auto noted = [&heard](CPInterface& ui, const std::string& name) {
        const CPRefPtr<ReleaseNote> note(new ReleaseNote(&ui, heard));
        note->Create(name, 8, 8, 0, 0, 100, 100, 0, 0, 8, 8);
        ui.AddElement(note);
        // Making the note hot lets the release reach it.
        ui.HoverAt(10, 10);
        return note;
    };
    const CPRefPtr<CPInterface> a(new CPInterface);
    // b is held by no reference, so c's note is the only thing that deletes it.
    CPInterface* const b = new CPInterface;
    const CPRefPtr<CPInterface> c(new CPInterface);
    const CPRefPtr<CPInterface> d(new CPInterface);
    noted(*a, "a");
    noted(*b, "b");
    noted(*c, "c")->deletes = b;
    noted(*d, "d");

    // Newest first the order is d, c, b, a. b is deleted while c handles the release, so the walk
    // passes over it and goes on to a.
    Registry().InterfaceMouseUp(0, 10, 10);
    EXPECT_EQ(heard, "d;c;a;");
    heard.clear();
    Registry().InterfaceMouseUp(0, 10, 10);
    EXPECT_EQ(heard, "d;c;a;");
}

TEST_F(InterfaceRuntimeTest, AnInterfaceDestroyedWhileHotAndActiveLeavesNothingBehind) {
    CPRefPtr<CPInterface> ui = Make(kCursor + kThreeButtons);
    ui->Add(0);
    Registry().InterfaceMouseMove(20.0f, 15.0f);
    // Keeps the hot button alive after its interface is gone.
    const CPRefPtr<CPWindow> kept = ui->GetHotElement();
    const CPInterface* const gone = ui.Get();
    const int32_t handle = CPScriptHandles::HandleOf(ui.Get());
    // The script reference, made_ and ui are the holders released here, so after garbage
    // collection the interface is destroyed.
    CPScriptHandles::DropScriptReference(ui.Get());
    made_.clear();
    ui = nullptr;
    CollectGarbage();
    const auto& live = Registry().GetInterfaces();
    // The destroyed interface is gone from the registry's list, its handle no longer resolves, and
    // the kept button has no owner.
    EXPECT_EQ(std::find(live.begin(), live.end(), gone), live.end());
    EXPECT_EQ(CPScriptHandles::Find(handle), nullptr);
    EXPECT_EQ(kept->GetOwner(), nullptr);
    Forget();
    Registry().InterfaceMouseMove(20.0f, 15.0f);
    Registry().InterfaceMouseUp(0, 20.0f, 15.0f);
    Registry().InterfaceEnterReleased();
    // A release sent straight to the orphaned button, like the broadcasts before it, makes no
    // script hear anything.
    kept->MouseUp(0, 20.0f, 15.0f);
    EXPECT_EQ(Heard(*own_), "");
}

}  // namespace
}  // namespace interfacetest
