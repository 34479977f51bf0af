#pragma once
// What the tests of the widget kinds share: the menu manager, a headless display with the 2D
// overlay of four layers, the configuration, and the mouse and keyboard of a headless window,
// which the tests drive step by step as the game manager would. It stands on a ground of the
// test's choosing: a log and the command manager for the kit's own kinds, a village of objects
// for the kinds that read the game (tests/Game/Flow/VillageWidgetsTest.cpp).
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Application/Window/InputMgr.h"
#include "Display/DisplayMgr.h"
#include "Display/QuadSupport.h"
#include "Game/Links/GameChoices.h"
#include "Game/UI/Button.h"
#include "Game/UI/Checkbox.h"
#include "Game/UI/Image.h"
#include "Game/UI/KeyTrigger.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/ObjectBase.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Window/Window.h"
#include "Support/PointerInput.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace uitest
{

using VQ::UI::ObjectBase;

constexpr float kStep = 1.0f / 30.0f;
const float kUnitScale[2] = {1.0f, 1.0f};

// Command lines that reached a recorder: its name and arguments, joined by blanks.
inline std::vector<std::string>& Recorded()
{
    static std::vector<std::string> lines;
    return lines;
}

template <const char* Name> void RecordLine(const zr::CommandMgr::ArgumentList& args)
{
    std::string line = Name;
    for (const QF::String& arg : args)
        line += std::string(" ") + arg.CStr();
    Recorded().push_back(line);
}

// The widgets' own commands in these tests.
inline constexpr char kRecord[] = "Record";

inline constexpr float kEps = 1e-5f;

// The quad's four texture corners and its rectangle.
struct QuadShape
{
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    std::uint32_t colour;
};

inline QuadShape ShapeOf(const zr::Quad& quad)
{
    const auto& v = quad.GetVertices();
    return {quad.GetTopLeft().x,
            quad.GetTopLeft().y,
            quad.GetBottomRight().x,
            quad.GetBottomRight().y,
            v[0].u,
            v[0].v,
            v[3].u,
            v[3].v,
            v[0].colour};
}

inline void ExpectShape(const zr::Quad& quad, const QuadShape& want)
{
    const QuadShape got = ShapeOf(quad);
    EXPECT_NEAR(got.left, want.left, kEps);
    EXPECT_NEAR(got.top, want.top, kEps);
    EXPECT_NEAR(got.right, want.right, kEps);
    EXPECT_NEAR(got.bottom, want.bottom, kEps);
    EXPECT_NEAR(got.u0, want.u0, kEps);
    EXPECT_NEAR(got.v0, want.v0, kEps);
    EXPECT_NEAR(got.u1, want.u1, kEps);
    EXPECT_NEAR(got.v1, want.v1, kEps);
    EXPECT_EQ(got.colour, want.colour);
}

// The save slots and choices the game manager would answer; each close request is counted.
class FakeChoices : public VQ::UI::GameChoices
{
public:
    FakeChoices() { VQ::UI::SetGameChoices(this); }
    ~FakeChoices() override { VQ::UI::SetGameChoices(nullptr); }

    bool GetSaveSlot(int slot, VQ::UI::SaveSlotSummary& out) const override
    {
        const auto it = saves.find(slot);
        if (slot >= slotCount || it == saves.end())
            return false;
        out = it->second;
        return true;
    }
    int GetChosenSaveSlot() const override { return chosen; }
    void ChooseSaveSlot(int slot) override
    {
        chosen = slot;
        chooses.push_back(slot);
    }
    bool IsNewVillagerMale() const override { return male; }
    void RequestCloseInteractMenu() override { ++closes; }

    int slotCount = 0;
    std::map<int, VQ::UI::SaveSlotSummary> saves;
    int chosen = 0;
    std::vector<int> chooses;
    bool male = true;
    int closes = 0;
};

// The kit's own ground: a log that keeps the recent console lines and the command manager the
// widgets send their lines to.
// What a kind's name makes: its flags and what its copy is.
enum class Copy
{
    kNone,
    kImage,
    kButton,
    kCheckbox,
    kKeyTrigger,
};

inline bool IsCopyOf(const ObjectBase* copy, Copy kind)
{
    if (copy == nullptr)
        return kind == Copy::kNone;
    const std::type_info& made = typeid(*copy);
    switch (kind)
    {
    case Copy::kNone:
        return false;
    case Copy::kImage:
        return made == typeid(VQ::UI::Image);
    case Copy::kButton:
        return made == typeid(VQ::UI::Button);
    case Copy::kCheckbox:
        return made == typeid(VQ::UI::Checkbox);
    case Copy::kKeyTrigger:
        return made == typeid(VQ::UI::KeyTrigger);
    }
    return false;
}

struct KindRow
{
    const char* name;
    bool hit, live;
    Copy copy;
};

// Each row's kind is made by its name, in any case, with its flags and its copy.
template <std::size_t N> void ExpectKindsMade(const VQ::UI::MenuMgr& menus, const KindRow (&rows)[N])
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string upper = row.name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::unique_ptr<ObjectBase> widget(menus.CreateWidget(row.name));
        std::unique_ptr<ObjectBase> shouted(menus.CreateWidget(upper.c_str()));
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(shouted, nullptr);
        const ObjectBase& made = *widget;
        const ObjectBase& madeShouted = *shouted;
        EXPECT_EQ(typeid(made), typeid(madeShouted));
        EXPECT_EQ(widget->IsHitTestable(), row.hit);
        EXPECT_EQ(widget->IsLive(), row.live);
        EXPECT_EQ(widget->GetState(), VQ::UI::kStateNormal);
        std::unique_ptr<ObjectBase> copy(widget->Clone());
        EXPECT_TRUE(IsCopyOf(copy.get(), row.copy));
    }
}

class LogAndCommandsTest : public ::testing::Test
{
protected:
    static constexpr unsigned kRing = 200;

    void SetUp() override
    {
        log_.emplace(kRing);
        commands_ = zr::CommandMgr::AddRef();
    }
    void TearDown() override
    {
        zr::CommandMgr::Release();
        log_.reset();
    }

    // The console lines logged since the last call, oldest first.
    std::vector<std::string> TakeConsole() { return log_->TakeConsole(); }

    std::optional<test::TestLog> log_;
    zr::CommandMgr* commands_ = nullptr;
};

// Ground gives commands_ and TakeConsole(), and is set up first and torn down last.
template <typename Ground> class WidgetTestOn : public Ground
{
protected:
    static constexpr int kLayers = 4;

    void SetUp() override
    {
        Ground::SetUp();
        config_ = zr::ConfigurationMgr::AddRef();
        menus_ = VQ::UI::MenuMgr::AddRef();
        ASSERT_NO_FATAL_FAILURE(StartDisplay());
        ASSERT_NO_FATAL_FAILURE(StartInput());
        this->commands_->RegisterCommand(kRecord, &RecordLine<kRecord>);
        Recorded().clear();
        this->TakeConsole();
    }

    void TearDown() override
    {
        roots_.clear();
        StopInput();
        zr::test::StopOverlayManagers();
        zr::DisplayMgr::Release();
        VQ::UI::MenuMgr::Release();
        zr::ConfigurationMgr::Release();
        Ground::TearDown();
    }

    // What the headless adapter offers; the tests change it before SetUp when they need to.
    virtual plat::NullGraphicsScript Adapter() const { return {}; }

    // The adapter's device at 800 x 600, with the overlay's managers on it.
    void StartDisplay()
    {
        zr::test::CopyEffects(GLIMRA_GAME_DIR);
        zr::test::WriteLayerFile("layers.txt", kLayers);
        zr::DisplayMgr* display = zr::DisplayMgr::AddRef();
        display->UseGraphicsSystem(std::make_unique<plat::NullGraphicsSystem>(Adapter()));
        zr::DisplaySettings settings;
        settings.windowed = true;
        settings.vertexProcessing = 0;
        ASSERT_EQ(display->Init(nullptr, nullptr, plat::WindowHandle::None, settings, nullptr), 0);
        zr::test::StartOverlayManagers("layers.txt");
    }

    void StartInput()
    {
        ASSERT_TRUE(plat::InitWindowSystem(plat::VideoBackend::Headless));
        if (!plat::IsWindowClassRegistered(kWindowClass))
        {
            ASSERT_TRUE(plat::RegisterWindowClass({kWindowClass, 3, &plat::DefWindowProc, {}}));
        }
        plat::CreateParams p;
        p.className = kWindowClass;
        p.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible;
        p.width = 400;
        p.height = 300;
        window_ = plat::CreateWindow(p);
        ASSERT_NE(window_, plat::WindowHandle::None);
        input_ = zr::InputMgr::Create(window_, nullptr);
        ASSERT_NE(input_, nullptr);
        // The first read acquires the devices.
        input_->Update();
    }

    void StopInput()
    {
        zr::InputMgr::Release();
        plat::ReleaseAllKeys();
        for (int b = 0; b < 8; ++b)
            plat::InjectMouseButton(b, false);
        plat::ShutdownWindowSystem();
        plat::UnregisterWindowClass(kWindowClass);
    }

    // The widget laid out in screen units from parameter lines.
    template <typename T>
    static T* Baked(T* widget, std::initializer_list<std::pair<int, const char*>> params)
    {
        for (const auto& [key, text] : params)
            widget->SetParamText(key, text);
        widget->Bake(kUnitScale);
        return widget;
    }
    // A widget of the kind laid out in screen units from parameter lines; the test owns it
    // until it is given to a parent.
    template <typename T> T* Make(std::initializer_list<std::pair<int, const char*>> params = {})
    {
        return Baked(new T(), params);
    }
    // As Make, and kept until the end of the test.
    template <typename T> T* Root(std::initializer_list<std::pair<int, const char*>> params = {})
    {
        T* widget = Make<T>(params);
        roots_.emplace_back(widget);
        return widget;
    }
    // As Root, for a kind made by the name a layout gives it (one class may serve several
    // names); null, and the test failed, when the name makes no T.
    template <typename T>
    T* RootNamed(const char* kind, std::initializer_list<std::pair<int, const char*>> params = {})
    {
        ObjectBase* made = menus_->CreateWidget(kind);
        if (made == nullptr)
        {
            ADD_FAILURE() << kind << " makes no widget";
            return nullptr;
        }
        roots_.emplace_back(Baked(made, params));
        T* widget = dynamic_cast<T*>(made);
        EXPECT_NE(widget, nullptr) << kind;
        return widget;
    }

    void PointAt(float x, float y) { test::PointAt(*input_, x, y); }
    static void Press(bool down) { plat::InjectMouseButton(plat::kMouseLeft, down); }

    // Where the pointer is and whether the left button is down during one step.
    struct Move
    {
        float x, y;
        bool pressed;
    };
    // One step per move; the widget's state after each.
    std::vector<int> Drive(ObjectBase& root, ObjectBase& watched, std::initializer_list<Move> moves)
    {
        std::vector<int> states;
        for (const Move& m : moves)
        {
            PointAt(m.x, m.y);
            Press(m.pressed);
            Step(root);
            states.push_back(watched.GetState());
        }
        return states;
    }
    std::vector<int> Drive(ObjectBase& widget, std::initializer_list<Move> moves)
    {
        return Drive(widget, widget, moves);
    }

    // The indices of the widget's visible children.
    static std::vector<int> VisibleChildren(const ObjectBase& widget)
    {
        std::vector<int> shown;
        for (std::size_t i = 0; i < widget.GetChildren().size(); ++i)
            if (widget.GetChildren()[i]->IsVisible())
                shown.push_back(static_cast<int>(i));
        return shown;
    }
    // Plain images as the first `count` children, named "0", "1", ...
    template <typename T> void AddImages(T& widget, int count)
    {
        for (int i = 0; i < count; ++i)
            widget.AddChild(Make<VQ::UI::Image>({{VQ::UI::kParamName, kDigits[i]}}));
    }
    static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

    // One logic step of the widget's tree as the menu manager runs it.
    void Step(ObjectBase& root, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            input_->Update();
            input_->Snapshot();
            root.UpdateTree(kStep, false);
        }
    }

    // Runs what the widgets queued; the lines that reached a recorder, in order.
    std::vector<std::string> RunQueued()
    {
        Recorded().clear();
        for (int i = 0; i < 10 && this->commands_->GetPendingCount() > 0; ++i)
            this->commands_->Update(kStep);
        return Recorded();
    }

    // A file of the default skin's layout folder.
    static void Layout(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories("Resources/UI/Default");
        std::ofstream("Resources/UI/Default/" + name, std::ios::binary) << text;
    }

    static const zr::QuadLayer* Layer(int layer) { return zr::QuadMgr::Instance()->GetLayer(layer); }
    static int QuadCount() { return zr::QuadMgr::Instance()->GetQuadCount(); }

    static constexpr const char* kWindowClass = "WidgetTest";

    zr::ConfigurationMgr* config_ = nullptr;
    VQ::UI::MenuMgr* menus_ = nullptr;
    zr::InputMgr* input_ = nullptr;
    plat::WindowHandle window_ = plat::WindowHandle::None;
    test::TempDir folder_{"widgets", test::TempDir::kEnter};
    std::vector<std::unique_ptr<ObjectBase>> roots_;
};

using WidgetTest = WidgetTestOn<LogAndCommandsTest>;

} // namespace uitest
