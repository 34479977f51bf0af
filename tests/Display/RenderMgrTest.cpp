// The render manager and the scene queue on the headless device: bucket order and growth, the
// target and blend switches of the render modes, the commands and their echoes, screenshot names.
#include "Display/DisplayTestFixture.h"
#include "Display/FixedScene.h"
#include "Support/TestLog.h"
#include "Support/TempDir.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"

#include <fstream>
#include <memory>
#include <optional>

namespace zr
{
namespace
{

class RenderMgrTest : public test::DisplayTest
{
protected:
    void SetUp() override
    {
        // The managers save the profile as they go: they work in a folder of their own with the
        // game's compiled effects, never in the staged game folder.
        folder_.emplace("render", ::test::TempDir::kEnter);
        test::CopyEffects(GLIMRA_GAME_DIR);
        test::DisplayTest::SetUp();
        // The echoes go to the console channel, which never passes the log-window sink: only
        // the log core keeps them.
        log_.emplace(kRing);
        commands_ = CommandMgr::AddRef();
        config_ = ConfigurationMgr::AddRef();
        test::StartRenderManagers();
        render_ = RenderMgr::Instance();
        scene_ = SceneMgr::Instance();
    }
    void TearDown() override
    {
        test::StopRenderManagers();
        ConfigurationMgr::Release();
        CommandMgr::Release();
        log_.reset();
        test::DisplayTest::TearDown();
        folder_.reset();
    }
    FXHandle Load(const char* name)
    {
        return FXResourceMgr::Instance()->LoadFX(std::string(RenderMgr::kFilterFolder) + name);
    }

    static constexpr unsigned kRing = 64;
    std::optional<::test::TempDir> folder_;
    std::optional<::test::TestLog> log_;
    CommandMgr* commands_ = nullptr;
    ConfigurationMgr* config_ = nullptr;
    RenderMgr* render_ = nullptr;
    SceneMgr* scene_ = nullptr;
};

// Records the order the queue draws its items in and the pass flags it was given.
class Probe : public RenderableGeometry
{
public:
    Probe(std::vector<std::pair<int, int>>* log, int id) : log_(log), id_(id) {}
    void Bind(bool, int) override {}
    void Draw(float, int flags) override { log_->emplace_back(id_, flags); }
    void Unbind() override {}

private:
    std::vector<std::pair<int, int>>* log_;
    int id_;
};

TEST_F(RenderMgrTest, TheQueueDrawsByClassGrowsInStepsAndForgetsItemsAtClear)
{
    const FXHandle standard = render_->GetStandardEffect();
    const FXHandle shadow = Load("ShadowVolume.fxo");
    const FXHandle fog = Load("Fog.fxo");
    ASSERT_EQ(standard->GetSortKey(), kBufferSurface);
    ASSERT_EQ(shadow->GetSortKey(), kBufferShadow);
    ASSERT_EQ(fog->GetSortKey(), kBufferFog);
    std::vector<std::pair<int, int>> drawn;
    Probe a(&drawn, 1), b(&drawn, 2);
    const plat::Matrix identity;
    // Submitted in the wrong order; an extra effect puts the item twice in one bucket.
    scene_->Submit(&a, identity, {fog, shadow}, nullptr, &fog);
    scene_->Submit(&b, identity, {standard}, nullptr);
    render_->BeginScene();
    scene_->Render(0.0f);
    const std::vector<std::pair<int, int>> expected = {{2, kPassFlagQuad},
                                                       {1, static_cast<int>(0xC0000010u)},
                                                       {1, static_cast<int>(0xC0000040u)},
                                                       {1, static_cast<int>(0xC0000040u)}};
    EXPECT_EQ(drawn, expected);
    render_->ComposeScene();
    render_->EndFrame();

    drawn.clear();
    scene_->Clear();
    scene_->Render(0.0f);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(scene_->GetBucketCount(), 3u);

    for (int i = 0; i < 51; ++i)
        scene_->Submit(&a, identity, i < 21 ? std::vector<FXHandle>{standard} : std::vector<FXHandle>{},
                       nullptr);
    EXPECT_EQ(scene_->GetItemCapacity(), 100u);
    EXPECT_EQ(scene_->GetBucketCapacity(standard), 30u);
    scene_->Clear();
}

// The ground comes after everything else of its class, whatever the order of submission and
// wherever its effects happen to lie in memory: the objects standing on it lay their depth first.
TEST_F(RenderMgrTest, TheGroundDrawsAfterTheObjectsOfItsClass)
{
    const char* const ground[] = {"VillageSurfaceLOD0.fxo", "VillageSurfaceLOD1.fxo", "VillageSurfaceLOD2.fxo"};
    const char* const objects[] = {"NormalMapping.fxo", "Skinning.fxo", "TextureSurfaceDiffuseSpecular.fxo",
                                   "MaterialSurfaceDiffuseSpecular.fxo", "Standard.fxo"};
    std::vector<FXHandle> effects;
    for (const char* name : ground)
        effects.push_back(Load(name));
    for (const char* name : objects)
        effects.push_back(Load(name));
    for (const FXHandle& fx : effects)
        ASSERT_EQ(fx->GetSortKey(), kBufferSurface) << fx->GetName();
    std::vector<std::pair<int, int>> drawn;
    std::vector<std::unique_ptr<Probe>> probes;
    const plat::Matrix identity;
    for (std::size_t i = 0; i < effects.size(); ++i)
    {
        probes.push_back(std::make_unique<Probe>(&drawn, static_cast<int>(i)));
        scene_->Submit(probes.back().get(), identity, {effects[i]}, nullptr);
    }
    render_->BeginScene();
    scene_->Render(0.0f);
    render_->ComposeScene();
    render_->EndFrame();
    scene_->Clear();
    ASSERT_EQ(drawn.size(), effects.size());
    const int groundCount = static_cast<int>(std::size(ground));
    for (std::size_t at = 0; at < drawn.size(); ++at)
        EXPECT_EQ(drawn[at].first < groundCount, at >= drawn.size() - std::size(ground))
            << effects[static_cast<std::size_t>(drawn[at].first)]->GetName() << " drawn " << at << "th";
}

TEST_F(RenderMgrTest, RenderModesSwitchTargetsOnlyBetweenFamilies)
{
    render_->BeginScene();
    render_->SetRenderMode(kBufferSurface);
    EXPECT_EQ(render_->GetTargetStack().GetDepth(), 1u);
    render_->SetRenderMode(kBufferSpecular);
    EXPECT_EQ(render_->GetTargetStack().GetDepth(), 1u);
    EXPECT_EQ(device_->GetRenderState(plat::RenderState::SrcBlend), plat::kBlendOne);
    EXPECT_EQ(device_->GetRenderState(plat::RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(render_->GetTargetStack().GetDepth(), 1u);
    render_->SetRenderMode(kBufferReflection);
    EXPECT_TRUE(render_->IsReflectionTarget());
    EXPECT_EQ(render_->GetTargetStack().GetDepth(), 1u);
    render_->ComposeScene();
    EXPECT_EQ(render_->GetTargetStack().GetDepth(), 0u);
    render_->EndFrame();
}

// Onto the screen the scene's passes draw on the back buffer and the copy is left out; the
// portraits' scene, a filtered frame, a frame onto another target and a copy rebuilt in the
// editor (it may tint the picture) keep the surface buffer.
// A technique that chooses no buffer, drawn while nothing is pushed, would land on the screen
// only to be painted over by the copy: drawn straight on the screen it is left out.
TEST_F(RenderMgrTest, TheSceneDrawsOntoTheScreenOnlyWhereTheCopyWouldBeTexelForTexel)
{
    plat::GraphicsRef<plat::Surface> back;
    ASSERT_EQ(device_->GetBackBuffer(0, back.Out()), plat::kOk);
    const FXHandle fixed = Load("SimpleNoLightFFP.fxo");
    ASSERT_EQ(fixed->GetSortKey(), kBufferFixedFunction);
    const FXHandle standard = render_->GetStandardEffect();
    std::vector<std::pair<int, int>> drawn;
    Probe stray(&drawn, 1), box(&drawn, 2);
    const plat::Matrix identity;

    struct Case
    {
        const char* name;
        bool ontoScreen;
        bool filter;
        bool otherTarget;
        bool rebuilt;
        bool direct;
    };
    const Case cases[] = {{"onto the screen", true, false, false, false, true},
                          {"through the surface buffer", false, false, false, false, false},
                          {"with a filter", true, true, false, false, false},
                          {"onto another target", true, false, true, false, false},
                          {"with the copy rebuilt", true, false, false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.rebuilt)
        {
            std::ifstream in("Resources/FX Files/StandardFilter.fxo");
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string errors;
            const FXHandle copy = FXResourceMgr::Instance()->LoadFX(RenderMgr::kStandardFilterFx);
            ASSERT_TRUE(FXResourceMgr::Instance()->Recompile(copy.Get(), source, &errors)) << errors;
        }
        render_->SetUntimedFilter(c.filter ? Load("CircleTransition.fxo") : FXHandle());
        if (c.otherTarget)
        {
            ASSERT_EQ(
                render_->GetTargetStack().Push(render_->GetRenderBuffer(kBufferReflection), nullptr, nullptr),
                plat::kOk);
        }
        drawn.clear();
        render_->BeginScene(c.ontoScreen);
        scene_->Submit(&stray, identity, {fixed}, nullptr);
        scene_->Submit(&box, identity, {standard}, nullptr);
        scene_->Render(0.0f);
        plat::GraphicsRef<plat::Surface> drawnOn;
        ASSERT_EQ(device_->GetRenderTarget(0, drawnOn.Out()), plat::kOk);
        EXPECT_EQ(drawnOn.Get() == back.Get(), c.direct);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front().first, c.direct ? 2 : 1);
        scene_->Clear();
        const std::size_t drawsBefore = record_->CountCalls("DrawPrimitive");
        render_->ComposeScene();
        EXPECT_EQ(record_->CountCalls("DrawPrimitive") > drawsBefore, !c.direct);
        render_->EndFrame();
        if (c.otherTarget)
            render_->GetTargetStack().Pop();
    }
    render_->SetUntimedFilter(FXHandle());
}

TEST_F(RenderMgrTest, CommandsSetTheirFlagsAndEchoWithoutArgument)
{
    commands_->ExecuteLine("Gfx_SetShadows yes");
    EXPECT_TRUE(render_->GetShadows());
    struct Case
    {
        const char* line;
        bool (RenderMgr::*get)() const;
        ConfigurationMgr::BoolSetting& (ConfigurationMgr::*setting)();
        bool value;
    };
    const Case cases[] = {
        {"Gfx_SetShadows 0", &RenderMgr::GetShadows, &ConfigurationMgr::Shadows, false},
        {"Gfx_SetReflections False", &RenderMgr::GetReflections, &ConfigurationMgr::Reflections, false},
        {"Gfx_SetFog FALSE", &RenderMgr::GetFog, &ConfigurationMgr::Fog, false},
        {"Gfx_SetFog True", &RenderMgr::GetFog, &ConfigurationMgr::Fog, true}};
    for (const Case& c : cases)
    {
        commands_->ExecuteLine(c.line);
        EXPECT_EQ((render_->*c.get)(), c.value) << c.line;
        EXPECT_EQ((config_->*c.setting)().value, c.value) << c.line;
    }

    // Off and on again on a ps_2_0 card: the renderer is back at 5, and the effects kept reading
    // their techniques for the card all along.
    commands_->ExecuteLine("Gfx_SetSpecular 0");
    EXPECT_EQ(render_->GetPixelShaderLevel(), 1);
    EXPECT_FALSE(config_->Specular().value);
    EXPECT_EQ(FXResourceMgr::Instance()->GetPixelShaderLevel(), 5);
    commands_->ExecuteLine("Gfx_SetSpecular 1");
    EXPECT_TRUE(config_->Specular().value);
    EXPECT_EQ(render_->GetPixelShaderLevel(), 5);
    // A ps_1_4 card stays at 1.
    commands_->ExecuteLine("Gfx_SetSpecular 0");
    FXResourceMgr::Instance()->SetPixelShaderLevel(4);
    commands_->ExecuteLine("Gfx_SetSpecular 1");
    EXPECT_TRUE(config_->Specular().value);
    EXPECT_EQ(render_->GetPixelShaderLevel(), 1);
    FXResourceMgr::Instance()->SetPixelShaderLevel(-1);
}

TEST_F(RenderMgrTest, CommandsEchoTheirFlagOnTheConsoleOnlyWithoutArgument)
{
    config_->Specular().value = true;
    log_->TakeConsole();
    struct Case
    {
        const char* line;
        std::vector<std::string> echoes;
    };
    const Case cases[] = {{"Gfx_SetShadows", {"Shadows: 1"}},
                          {"Gfx_SetReflections", {"Reflections: 1"}},
                          {"Gfx_SetFog", {"Fog: 1"}},
                          {"Gfx_SetSpecular", {"Specular: 1"}},
                          {"Gfx_SetShadows yes", {}},
                          {"Gfx_SetShadows 0", {}},
                          {"Gfx_SetShadows", {"Shadows: 0"}},
                          {"Gfx_SetReflections FALSE", {}},
                          {"Gfx_SetReflections", {"Reflections: 0"}},
                          {"Gfx_SetFog false", {}},
                          {"Gfx_SetFog", {"Fog: 0"}},
                          {"Gfx_SetSpecular 0", {}},
                          {"Gfx_SetSpecular", {"Specular: 0"}},
                          {"Gfx_SetFilter", {}},
                          {"Gfx_SetFilter CircleTransition.fxo 2", {}},
                          {"Gfx_SaveScreenShot", {}},
                          {"Gfx_SaveScreenShot shot.png", {}}};
    for (const Case& c : cases)
    {
        commands_->ExecuteLine(c.line);
        EXPECT_EQ(log_->TakeConsole(), c.echoes) << c.line;
    }

    commands_->ExecuteLine("Gfx_SetFog");
    std::vector<int> levels;
    for (const ::test::LoggedLine& line : log_->Entries())
        if (line.channel == QF::kLogConsole)
            levels.push_back(line.level);
    EXPECT_EQ(levels, std::vector<int>{QF::kLogCommand});
}

TEST_F(RenderMgrTest, FilterCommandTimesLoadsAndRefuses)
{
    commands_->ExecuteLine("Gfx_SetFilter CircleTransition.fxo 0");
    EXPECT_NE(render_->GetFilter().Get(), nullptr);
    EXPECT_TRUE(render_->IsFilterTimed());
    EXPECT_FLOAT_EQ(render_->GetFilterDuration(), 1.0f);
    commands_->ExecuteLine("Gfx_SetFilter CircleTransition.fxo -2");
    EXPECT_NE(render_->GetFilter().Get(), nullptr);
    EXPECT_FALSE(render_->IsFilterTimed());
    commands_->ExecuteLine("Gfx_SetFilter Missing.fxo");
    EXPECT_EQ(render_->GetFilter().Get(), nullptr);
    commands_->ExecuteLine("Gfx_SetFilter CircleTransition.fxo");
    commands_->ExecuteLine("Gfx_SetFilter");
    EXPECT_EQ(render_->GetFilter().Get(), nullptr);
    commands_->ExecuteLine("Gfx_SetFilter ..\\..\\FX\\CircleTransition.fxo");
    EXPECT_EQ(render_->GetFilter().Get(), nullptr);
    EXPECT_EQ(CountLines("Render Mgr: filter file refused: ..\\..\\FX\\CircleTransition.fxo", QF::kLogError),
              1u);

    // A 4-second filter: up to 1 at its middle, back to 0 at its end, then gone.
    render_->SetFilter(Load("CircleTransition.fxo"), 4.0f);
    EXPECT_FLOAT_EQ(render_->GetTimePulse(), 0.0f);
    render_->AdvanceTime(2.0f);
    EXPECT_FLOAT_EQ(render_->GetTimePulse(), 1.0f);
    render_->AdvanceTime(2.0f);
    EXPECT_FLOAT_EQ(render_->GetTimePulse(), 0.0f);
    render_->BeginScene();
    render_->ComposeScene();
    render_->EndFrame();
    EXPECT_EQ(render_->GetFilter().Get(), nullptr);
}

// Which names may be written is the platform's rule (a real folder decides it); the format
// follows the name's last three letters.
TEST(ScreenShotNames, FormatsFollowTheEnding)
{
    struct Case
    {
        const char* name;
        plat::ImageFileFormat format;
    };
    const Case cases[] = {
        {"a.bmp", plat::ImageFileFormat::Bmp}, {"a.JPG", plat::ImageFileFormat::Jpg},
        {"a.Jpg", plat::ImageFileFormat::Dds}, {"a.tga", plat::ImageFileFormat::Tga},
        {"a.png", plat::ImageFileFormat::Png}, {"a.dds", plat::ImageFileFormat::Dds},
        {"abc", plat::ImageFileFormat::Dds},   {"Shots\\a.png", plat::ImageFileFormat::Png},
        {"jpg", plat::ImageFileFormat::Dds},   {"..\\outside.bmp", plat::ImageFileFormat::Bmp}};
    for (const Case& c : cases)
        EXPECT_EQ(RenderMgr::ScreenShotFormat(c.name), c.format) << c.name;
}

TEST(ScreenShotNames, TheCounterSkipsFilesThatExist)
{
    ::test::TempDir dir("shots", ::test::TempDir::kEnter);
    std::ofstream("VQScreen0.jpg") << "x";
    std::ofstream("VQScreen1.jpg") << "x";
    int counter = 0;
    EXPECT_EQ(RenderMgr::NextScreenShotName(&counter), "VQScreen2.jpg");
    EXPECT_EQ(counter, 3);
}

} // namespace
} // namespace zr
