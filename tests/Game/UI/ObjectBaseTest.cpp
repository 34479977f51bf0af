/*
 * Builds small trees of probes by hand and checks what every widget shares: hit tests, positions,
 * showing and hiding, stepping and drawing, states, lookup, parameters and copies. Parameters are
 * set as text and take effect on place, size and name only once Bake has read them with a scale. A
 * parent takes over the raw pointers given to AddChild, so tests hold just the root in a
 * unique_ptr. Probes write what happens to them to the shared list Probe::Events, which is cleared
 * before each action whose entries are compared exactly.
 */
#include "Game/UI/ObjectBase.h"
#include "Game/UI/Header.h"

#include "UiSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using test::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VQ::UI::ObjectBase;

// A scale of 1 by 1, so baked positions and sizes equal the numbers in the text.
const float kUnit[2] = {1.0f, 1.0f};

// A probe laid out in screen units.
Probe* MakeProbe(const char* name, const char* pos = nullptr, const char* size = nullptr, bool hit = true)
{
    // The result is a raw pointer: the caller either wraps it or hands it to a parent. With hit
    // false the probe is one that can never be hit.
    Probe* p = new Probe(hit);
    p->SetParamText(VQ::UI::kParamName, name);
    if (pos != nullptr)
        p->SetParamText(VQ::UI::kParamHitBoxPos, pos);
    if (size != nullptr)
        p->SetParamText(VQ::UI::kParamHitBoxSize, size);
    // Bake comes last because it reads the parameters set above. A position or size left out stays
    // an absent parameter, and an absent size means the whole screen.
    p->Bake(kUnit);
    return p;
}

std::string HitName(ObjectBase& root, float x, float y)
{
    const float point[2] = {x, y};
    ObjectBase* hit = root.HitTestTree(point);
    return hit != nullptr ? hit->GetName().CStr() : "none";
}

class WidgetTreeTest : public test::UiTest
{
};

TEST_F(WidgetTreeTest, HitTestKeepsTheRightEdgeOutAndTheBottomEdgeIn)
{
    // The box runs from 0.25 to 0.5 on both axes, numbers a float holds exactly, so the edge cases
    // do not hang on rounding. A point at x = 0.5 misses while one at y = 0.5 hits; the left and
    // top edges belong to the box.
    std::unique_ptr<Probe> w(MakeProbe("W", "(0.25, 0.25)", "(0.25, 0.25)"));
    const struct
    {
        float x, y;
        bool hit;
    } cases[] = {
        {0.5f, 0.3f, false}, {0.3f, 0.5f, true},   {0.25f, 0.25f, true},
        {0.2f, 0.3f, false}, {0.3f, 0.51f, false}, {0.49f, 0.49f, true},
    };
    for (const auto& c : cases)
    {
        const float point[2] = {c.x, c.y};
        EXPECT_EQ(w->HitTest(point), c.hit) << c.x << ", " << c.y;
    }
}

TEST_F(WidgetTreeTest, HitTestTreeFindsChildrenFirstAndSkipsWhatCannotBeHit)
{
    // On both axes Root covers 0 to 0.5, First 0.1 to 0.3, Second 0.1 to 0.4 and Outside 0.7 to
    // 0.8. First and Second overlap on purpose, to show which one is asked first.
    std::unique_ptr<Probe> root(MakeProbe("Root", "(0, 0)", "(0.5, 0.5)"));
    Probe* first = MakeProbe("First", "(0.1, 0.1)", "(0.2, 0.2)");
    Probe* second = MakeProbe("Second", "(0.1, 0.1)", "(0.3, 0.3)");
    Probe* outside = MakeProbe("Outside", "(0.7, 0.7)", "(0.1, 0.1)");
    Probe* blind = MakeProbe("Blind", "(0.0, 0.6)", "(0.2, 0.2)", false);
    // UnderBlind covers 0 to 0.1 across and 0.6 to 0.7 down. The point (0.05, 0.65) tried below
    // lies inside it, yet its parent keeps it from being found.
    blind->AddChild(MakeProbe("UnderBlind", "(0, 0)", "(0.1, 0.1)"));
    root->AddChild(first);
    root->AddChild(second);
    root->AddChild(outside);
    root->AddChild(blind);

    EXPECT_EQ(HitName(*root, 0.2f, 0.2f), "none") << "nothing is shown yet";
    root->ShowWidget();
    EXPECT_EQ(HitName(*root, 0.2f, 0.2f), "First") << "earlier children win";
    // 0.35 is past First's edge at 0.3 but inside Second, which ends at 0.4.
    EXPECT_EQ(HitName(*root, 0.35f, 0.35f), "Second");
    EXPECT_EQ(HitName(*root, 0.45f, 0.05f), "Root");
    EXPECT_EQ(HitName(*root, 0.75f, 0.75f), "Outside") << "children are found outside their parent";
    EXPECT_EQ(HitName(*root, 0.05f, 0.65f), "none") << "nor anything below a widget that is never hit";
    first->HideTree();
    // Once First is hidden, the same point falls through to the next child that covers it.
    EXPECT_EQ(HitName(*root, 0.2f, 0.2f), "Second");

    // A header is never hit itself, even when shown; it only carries the widgets of its menu.
    VQ::UI::Header header;
    header.ShowWidget();
    const float point[2] = {0.5f, 0.5f};
    EXPECT_FALSE(header.HitTest(point));
}

TEST_F(WidgetTreeTest, PositionsAddUpAndSmallMovesDoNotRelayOut)
{
    std::unique_ptr<Probe> root(MakeProbe("Root", "(0.1, 0.2)"));
    Probe* mid = MakeProbe("Mid", "(0.1, 0.1)");
    Probe* leaf = MakeProbe("Leaf", "(0.05, 0.0)");
    root->AddChild(mid);
    mid->AddChild(leaf);
    float at[2];
    leaf->GetAbsolutePosition(at);
    // Across, 0.1 + 0.1 + 0.05 = 0.25; down, 0.2 + 0.1 + 0 = 0.3.
    EXPECT_FLOAT_EQ(at[0], 0.25f);
    EXPECT_FLOAT_EQ(at[1], 0.3f);

    Probe::Events().clear();
    // Moves of 0.00005 and 0.00009 are too small to count: the children are not laid out again and
    // the stored position keeps its old value. The move of 0.05 further down is taken.
    root->SetPositionXY(0.10005f, 0.20009f);
    EXPECT_THAT(Probe::Events(), IsEmpty());
    EXPECT_FLOAT_EQ(root->GetPosition()[0], 0.1f);
    const float moved[2] = {0.1f, 0.25f};
    root->SetPosition(moved);
    // Everything below the moved widget is told, parents before their children; the moved widget
    // itself makes no entry.
    EXPECT_THAT(Probe::Events(), ElementsAre("relayout Mid", "relayout Leaf"));
    leaf->GetAbsolutePosition(at);
    EXPECT_FLOAT_EQ(at[1], 0.35f);

    // Sizes ignore tiny changes in the same way. Root was given no size, so it starts at 1 by 1.
    root->SetSize(1.00005f, 1.0f);
    EXPECT_FLOAT_EQ(root->GetSize()[0], 1.0f);
    root->SetSize(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(root->GetSize()[0], 0.5f);
}

TEST_F(WidgetTreeTest, ShowAndHideRunTheirCommandsOncePerChange)
{
    std::unique_ptr<Probe> menu(MakeProbe("Menu"));
    Probe* child = MakeProbe("Child");
    child->SetParamText(VQ::UI::kParamExecCommand, "Echo shown");
    child->SetParamText(VQ::UI::kParamExecOnShow, "TRUE");
    Probe* hider = MakeProbe("Hider");
    hider->SetParamText(VQ::UI::kParamExecCommand, "Echo hidden");
    hider->SetParamText(VQ::UI::kParamExecOnHide, "true");
    Probe* grandchild = MakeProbe("Grandchild");
    grandchild->SetParamText(VQ::UI::kParamExecCommand, "Echo deep");
    grandchild->SetParamText(VQ::UI::kParamExecOnHide, "true");
    hider->AddChild(grandchild);
    menu->AddChild(child);
    menu->AddChild(hider);

    menu->ShowWidget();
    // The second call finds the tree already visible, so it records nothing and queues no further
    // command.
    menu->ShowWidget();
    EXPECT_EQ(commands_->GetPendingCount(), 1u) << "shown once, queued once";
    EXPECT_THAT(Probe::Events(), ElementsAre("show Menu", "show Child", "show Hider", "show Grandchild"));

    hider->HideTree();
    // Hider and its grandchild both run a command on hiding, which adds two to the one still
    // waiting from the showing.
    EXPECT_EQ(commands_->GetPendingCount(), 3u);
    Probe::Events().clear();
    menu->HideTree();
    // Hider's subtree is already hidden: neither it nor its child runs its hide work again.
    EXPECT_THAT(Probe::Events(), ElementsAre("hide Menu", "hide Child"));
    EXPECT_EQ(commands_->GetPendingCount(), 3u);
    // Commands wait for the queue's own update and then run in the order they were queued.
    commands_->Update(0.0f);
    EXPECT_THAT(TakeLog(), ElementsAre("shown", "hidden", "deep"));
}

TEST_F(WidgetTreeTest, UpdateSkipsDisabledHiddenAndDeadSubtreesButDrawsDisabledOnes)
{
    std::unique_ptr<Probe> menu(MakeProbe("Menu"));
    Probe* off = MakeProbe("Off");
    off->AddChild(MakeProbe("UnderOff"));
    Probe* panel = MakeProbe("Panel");
    // MakeProbe builds only plain probes, so this one gets its name by hand and is baked after
    // that, in the same order.
    Probe* meter = new test::LiveProbe();
    meter->SetParamText(VQ::UI::kParamName, "Meter");
    meter->Bake(kUnit);
    panel->AddChild(meter);
    menu->AddChild(off);
    menu->AddChild(panel);
    menu->ShowWidget();
    // Disabling Off also cuts UnderOff out of the stepping, although that child is in its normal
    // state.
    off->SetState(VQ::UI::kStateDisabled);

    Probe::Events().clear();
    EXPECT_TRUE(menu->UpdateTree(0.1f, false));
    EXPECT_THAT(Probe::Events(), ElementsAre("update Menu", "update Panel", "update Meter"));

    Probe::Events().clear();
    menu->UpdateTree(0.1f, true);
    EXPECT_THAT(Probe::Events(), ElementsAre("update Menu", "update Panel", "update Meter"))
        << "while text is typed only the way to live widgets is stepped";
    Probe::Events().clear();
    // Called on the disabled widget directly, the walk returns false and does not even step the
    // widget itself.
    EXPECT_FALSE(off->UpdateTree(0.1f, false));
    EXPECT_THAT(Probe::Events(), IsEmpty());

    // Drawing leaves out only what is hidden. The disabled branch is still drawn, each parent
    // before its children.
    menu->RenderTree(0.0f);
    EXPECT_THAT(Probe::Events(),
                ElementsAre("render Menu", "render Off", "render UnderOff", "render Panel", "render Meter"));
    Probe::Events().clear();
    panel->HideTree();
    // Hiding the panel made entries of its own, which have to go before the step and the frame are
    // compared.
    Probe::Events().clear();
    menu->UpdateTree(0.1f, false);
    menu->RenderTree(0.0f);
    EXPECT_THAT(Probe::Events(), ElementsAre("update Menu", "render Menu", "render Off", "render UnderOff"));
}

TEST_F(WidgetTreeTest, StatesKeepTheOneBefore)
{
    Probe w;
    EXPECT_EQ(w.GetState(), VQ::UI::kStateNormal);
    w.SetState(VQ::UI::kStateMouseOver);
    // If the repeat were stored, the state before would become MouseOver as well and the Normal
    // one would be lost.
    w.SetState(VQ::UI::kStateMouseOver);
    EXPECT_EQ(w.GetState(), VQ::UI::kStateMouseOver);
    EXPECT_EQ(w.GetPreviousState(), VQ::UI::kStateNormal) << "setting the same state again changes nothing";
    w.SetState(VQ::UI::kStateActive);
    EXPECT_EQ(w.GetPreviousState(), VQ::UI::kStateMouseOver);
}

TEST_F(WidgetTreeTest, NamesToolTipsAndRemoval)
{
    std::unique_ptr<Probe> root(MakeProbe("Root"));
    root->SetParamText(VQ::UI::kParamToolTip, "From the root");
    Probe* a = MakeProbe("Twin");
    Probe* deep = MakeProbe("Deep");
    Probe* b = MakeProbe("twin");
    b->SetParamText(VQ::UI::kParamToolTip, "Own tip");
    a->AddChild(deep);
    root->AddChild(a);
    root->AddChild(b);

    // Both twins match, since case does not count. The search goes through the first one and all
    // below it before it reaches the second.
    EXPECT_EQ(root->FindByName("TWIN"), a) << "depth first, the first found wins";
    EXPECT_EQ(root->FindByName("deep"), deep);
    EXPECT_EQ(root->FindByName("none"), nullptr);

    QF::String tip;
    // Deep and its parent have no tip, so the search climbs to the root and takes the text there.
    // A widget with its own tip stops at once, and one with neither tip nor parent gives false.
    ASSERT_TRUE(deep->FindToolTip(tip));
    EXPECT_STREQ(tip.CStr(), "From the root");
    ASSERT_TRUE(b->FindToolTip(tip));
    EXPECT_STREQ(tip.CStr(), "Own tip");
    Probe lone;
    EXPECT_FALSE(lone.FindToolTip(tip));

    // Removal also takes the first match in any case. That is a, which leaves the tree with all
    // below it, so neither a nor deep is used from here on.
    EXPECT_TRUE(root->RemoveChild("TWIN"));
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren()[0], b);
    EXPECT_FALSE(root->RemoveChild("Deep")) << "only direct children are removed";
}

TEST_F(WidgetTreeTest, BakeReadsNamePlaceSizeAndCursorStyle)
{
    const float scale[2] = {800.0f, 600.0f};
    Probe w;
    w.Bake(scale);
    EXPECT_STREQ(w.GetName().CStr(), "Unnamed Object");
    EXPECT_FLOAT_EQ(w.GetSize()[0], 1.0f) << "no size: the whole screen";
    // An empty name is still a name: it replaces the default, which is meant for widgets with no
    // name parameter at all.
    w.SetParamText(VQ::UI::kParamName, "");
    w.SetParamText(VQ::UI::kParamHitBoxPos, "(400, 300)");
    w.SetParamText(VQ::UI::kParamHitBoxSize, "80, 60");
    w.Bake(scale);
    EXPECT_STREQ(w.GetName().CStr(), "");
    EXPECT_FLOAT_EQ(w.GetPosition()[0], 0.5f);
    EXPECT_FLOAT_EQ(w.GetPosition()[1], 0.5f);
    // Read as a pair, the height would be 60 / 600 = 0.1. Without the bracket the size stays the
    // whole screen.
    EXPECT_FLOAT_EQ(w.GetSize()[1], 1.0f) << "a pair without its bracket counts as none";

    // InteractText counts as text and gives 2, not the 1 of interact. The same widget is baked
    // again for each row, so the last one also shows that an unknown word resets the style to 0.
    const struct
    {
        const char* words;
        int style;
    } styles[] = {{"interact", 1}, {"TEXT", 2}, {"InteractText", 2}, {"arrow", 0}};
    for (const auto& s : styles)
    {
        w.SetParamText(VQ::UI::kParamCursorStyle, s.words);
        w.Bake(scale);
        EXPECT_EQ(w.GetCursorStyle(), s.style) << s.words;
    }
}

TEST_F(WidgetTreeTest, ParametersReadInEachForm)
{
    Probe w;
    std::int32_t i = -7;
    EXPECT_FALSE(w.GetParamInt(VQ::UI::kParamFontSize, i));
    EXPECT_EQ(i, -7) << "an absent parameter leaves the default";

    // One text is read in four ways. Numbers stop at the first character that does not fit, so
    // "12px" is 12, or 0x12 in base 16. Only the base 16 and float readings understand "0x". In
    // base 16 "-3" wraps to 0xFFFFFFFD, and numbers too large end at the limit of their type. Any
    // text containing "true" is true.
    const struct
    {
        const char* text;
        std::int32_t i;
        std::uint32_t hex;
        float f;
        bool b;
    } cases[] = {
        {"12px", 12, 0x12, 12.0f, false},
        {"0xFF8000FF", 0, 0xFF8000FFu, 4286578943.0f, false},
        {"  -3.5", -3, 0xFFFFFFFDu, -3.5f, false},
        {"untrue", 0, 0, 0.0f, true},
        {"TRUE", 0, 0, 0.0f, true},
        {"99999999999", 2147483647, 0xFFFFFFFFu, 99999999999.0f, false},
    };
    for (const auto& c : cases)
    {
        w.SetParamText(VQ::UI::kParamContext, c.text);
        std::int32_t iv = 0;
        std::uint32_t hv = 0;
        float fv = 0;
        bool bv = false;
        // Every read succeeds because the parameter is present, even where the text has no number
        // and the value becomes 0.
        EXPECT_TRUE(w.GetParamInt(VQ::UI::kParamContext, iv));
        EXPECT_EQ(iv, c.i) << c.text;
        EXPECT_TRUE(w.GetParamUnsigned(VQ::UI::kParamContext, hv, 16));
        EXPECT_EQ(hv, c.hex) << c.text;
        EXPECT_TRUE(w.GetParamFloat(VQ::UI::kParamContext, fv));
        EXPECT_FLOAT_EQ(fv, c.f) << c.text;
        EXPECT_TRUE(w.GetParamBool(VQ::UI::kParamContext, bv));
        EXPECT_EQ(bv, c.b) << c.text;
    }

    // A pair needs an opening bracket and a comma; words around it are ignored. A part that is no
    // number reads as 0 and the pair is still valid.
    const struct
    {
        const char* text;
        bool valid;
        float x, y;
    } pairs[] = {
        {"(400, 300)", true, 400, 300}, {"( 1.5 ,2.5)", true, 1.5f, 2.5f},
        {"at (3,4) or so", true, 3, 4}, {"(7)", false, 0, 0},
        {"5, 6", false, 0, 0},          {"(x, 2)", true, 0, 2},
    };
    for (const auto& p : pairs)
    {
        w.SetParamText(VQ::UI::kParamHitBoxPos, p.text);
        float out[2] = {-1, -1};
        ASSERT_EQ(w.GetParamPair(VQ::UI::kParamHitBoxPos, out), p.valid) << p.text;
        // The numbers are compared only for valid pairs; what a refused pair leaves in out is not
        // fixed here.
        if (p.valid)
        {
            EXPECT_FLOAT_EQ(out[0], p.x) << p.text;
            EXPECT_FLOAT_EQ(out[1], p.y) << p.text;
        }
    }

    // Writing to the invalid key is quietly dropped, so it can never appear as a parameter.
    w.SetParamText(VQ::UI::kParamInvalid, "never");
    EXPECT_FALSE(w.HasParam(VQ::UI::kParamInvalid));
}

TEST_F(WidgetTreeTest, ACopyIsNamedCopyAndKeepsParametersButNoParent)
{
    std::unique_ptr<Probe> parent(MakeProbe("Panel", "(0.5, 0.5)"));
    Probe* ok = MakeProbe("OK", "(0.1, 0.2)", "(0.3, 0.4)");
    ok->SetParamText(VQ::UI::kParamFontColor, "0xFF00FF00");
    std::uint32_t colour = 0;
    // The original is first read as a number in base 16, so that the copy can later be read as a
    // float. Reading a parameter in one form must not tie it, or its copies, to that form.
    ok->GetParamUnsigned(VQ::UI::kParamFontColor, colour, 16);
    ok->SetState(VQ::UI::kStateDepressed);
    ok->AddChild(MakeProbe("Label"));
    parent->AddChild(ok);

    // The caller owns the copy. It takes over the present state but starts with Normal as the one
    // before, and it has the baked size without being baked again.
    std::unique_ptr<ObjectBase> copy(ok->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName().CStr(), "OK Copy");
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetState(), VQ::UI::kStateDepressed);
    EXPECT_EQ(copy->GetPreviousState(), VQ::UI::kStateNormal);
    EXPECT_FLOAT_EQ(copy->GetSize()[1], 0.4f);
    EXPECT_FALSE(copy->HasParam(VQ::UI::kParamName)) << "the name is no parameter of the copy";
    ASSERT_TRUE(copy->GetParamUnsigned(VQ::UI::kParamFontColor, colour, 16));
    EXPECT_EQ(colour, 0xFF00FF00u);
    float fv = 0;
    ASSERT_TRUE(copy->GetParamFloat(VQ::UI::kParamFontColor, fv)) << "read in another form than the original";
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_STREQ(copy->GetChildren()[0]->GetName().CStr(), "Label Copy");
    // Children are copied too, get their own "Copy" names and point to the new parent, not the old
    // one.
    EXPECT_EQ(copy->GetChildren()[0]->GetParent(), copy.get());
    float at[2];
    copy->GetAbsolutePosition(at);
    // The original stands at 0.5 + 0.1 = 0.6 inside Panel. The copy has no parent, so its own 0.1
    // is all that counts.
    EXPECT_FLOAT_EQ(at[0], 0.1f);
}

} // namespace
