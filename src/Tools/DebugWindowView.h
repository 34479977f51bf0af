#pragma once
// The debug window manager on screen: each paint of its list hands the toolkit the texts drawn
// and the state of every "On / Off" box, so the native window shows what the list holds.
class DebugWindowManager;

void InstallDebugWindowView(DebugWindowManager& manager);
