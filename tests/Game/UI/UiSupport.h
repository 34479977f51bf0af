#pragma once
// What the UI tests share: a widget kind that writes down what is done to it, and a fixture with
// the log, the command bus and the menu manager, working in a folder of its own where menu files
// can be laid out under the default skin.
#include "Application/CommandMgr.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/ObjectBase.h"

#include "Support/ConsoleLog.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <optional>

namespace test
{

// "Probe" (hit-testable), "LiveProbe" (live) and "BlindProbe" (never hit): each Update, Render,
// Show, Hide and Relayout appends "<op> <name>" to Events().
class Probe : public VQ::UI::ObjectBase
{
public:
    explicit Probe(bool hitTestable = true, bool live = false) : ObjectBase(hitTestable) { SetLive(live); }
    Probe(const Probe& other) : ObjectBase(other) {}

    static std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }
    // Runs at once in the probe's next Update, once.
    static std::string& LineOnUpdate()
    {
        static std::string line;
        return line;
    }

    ObjectBase* Clone() const override
    {
        Probe* copy = new Probe(*this);
        CloneChildrenInto(*copy);
        return copy;
    }
    void Update(float) override
    {
        Note("update");
        if (!LineOnUpdate().empty())
        {
            const QF::String line(LineOnUpdate().c_str());
            LineOnUpdate().clear();
            zr::CommandMgr::Instance()->ExecuteLine(line);
        }
    }
    void Render(float) override { Note("render"); }
    void Show() override
    {
        Note("show");
        ShowChildren();
    }
    void Hide() override { Note("hide"); }
    void Relayout() override
    {
        Note("relayout");
        ObjectBase::Relayout();
    }

private:
    void Note(const char* op) { Events().push_back(std::string(op) + " " + GetName().CStr()); }
};

class LiveProbe : public Probe
{
public:
    LiveProbe() : Probe(true, true) {}
};

class BlindProbe : public Probe
{
public:
    BlindProbe() : Probe(false, false) {}
};

class UiTest : public TempDirTest
{
protected:
    static constexpr unsigned kRing = 512;

    void SetUp() override
    {
        TempDirTest::SetUp();
        Probe::Events().clear();
        Probe::LineOnUpdate().clear();
        log_.emplace(kRing);
        commands_ = zr::CommandMgr::AddRef();
        menus_ = VQ::UI::MenuMgr::AddRef();
        ASSERT_NE(menus_, nullptr);
        menus_->RegisterWidgetType("Probe", &VQ::UI::CreateWidget<Probe>);
        menus_->RegisterWidgetType("LiveProbe", &VQ::UI::CreateWidget<LiveProbe>);
        menus_->RegisterWidgetType("BlindProbe", &VQ::UI::CreateWidget<BlindProbe>);
        TakeLog();
    }

    void TearDown() override
    {
        VQ::UI::MenuMgr::Release();
        zr::CommandMgr::Release();
        log_.reset();
        TempDirTest::TearDown();
    }

    std::optional<::test::TestLog> log_;
    std::vector<std::string> TakeLog() { return log_->TakeConsole(); }

    // A file of the default skin's layout folder.
    void Layout(const std::string& name, const std::string& text)
    {
        Put("Resources/UI/Default/" + name, text);
    }

    void Run(const char* line) { commands_->ExecuteLine(QF::String(line)); }

    zr::CommandMgr* commands_ = nullptr;
    VQ::UI::MenuMgr* menus_ = nullptr;
};

} // namespace test
