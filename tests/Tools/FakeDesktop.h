#pragma once
// What a tool-window test stands on: a working directory of its own (the windows write their
// settings and files there), the fake toolkit as the user, and the game's main window, which the
// toolkit leaves to SDL.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "Platform/Toolkit/FakeToolkit.h"
#include "Platform/Window/Window.h"

class FakeDesktop
{
public:
    void Start()
    {
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/glimra-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        plat::ShutdownWindowSystem();
        auto fake = std::make_unique<plat::FakeToolkit>();
        toolkit_ = fake.get();
        plat::InstallToolkit(std::move(fake));
        if (!plat::IsWindowClassRegistered("desktop.main"))
            plat::RegisterWindowClass({"desktop.main", 0, &plat::DefWindowProc, {}});
        plat::CreateParams main;
        main.className = "desktop.main";
        main.style = plat::kWsCaption;
        main.width = 640;
        main.height = 480;
        plat::CreateWindow(main);
    }

    void Stop()
    {
        plat::ShutdownWindowSystem();
        plat::StopToolkit();
        toolkit_ = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    plat::FakeToolkit& Toolkit() { return *toolkit_; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
    plat::FakeToolkit* toolkit_ = nullptr;
};
