#pragma once

// Show commands of the window, as the entry receives them.
enum eShowCommand {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowDefault = 10,
};

// What the entry hands to the game main and on to cWin32Application::Create.
struct cWindowParams {
    void* instance = nullptr;
    int showCommand = kShowDefault;
    // A parent window would make the game window a child of it; this
    // platform has none, so the game always has a top-level window.
    void* parentWindow = nullptr;
    const char* commandLine = nullptr;
    bool singleInstance = true;
};
