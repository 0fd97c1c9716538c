/*
 * Checks the mapping between SDL scancodes and the engine's key codes in both directions, first by
 * fixed samples and then by sweeps over all scancodes and all 256 byte values. kKeyNone stands for
 * a scancode without a key, and SDL_SCANCODE_UNKNOWN for a key code without a scancode.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>

#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"

namespace {

TEST(ScancodeTable, GivesTheKeyCodesTheEngineTests) {
    struct Case {
        SDL_Scancode scancode;
        int key;
    };
    // The expected codes are plain numbers, not the constants of InputKeys.h, so changing a
    // constant can't shift both sides of the comparison unnoticed.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_V, 47},
        {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F7, 65},        {SDL_SCANCODE_F8, 66},
        {SDL_SCANCODE_F9, 67},      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},  {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_LALT, 56},    {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_LCTRL, 29},   {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},  {SDL_SCANCODE_A, 0x1E},       {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_1, 0x02},     {SDL_SCANCODE_0, 0x0B},       {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_KP_0, 0x52},  {SDL_SCANCODE_DELETE, 0xD3},  {SDL_SCANCODE_F12, 0x58},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

TEST(ScancodeTable, NoTwoKeysShareACodeExceptTheSamePlaceOnAnotherLayout) {
    std::map<int, SDL_Scancode> owner;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const int key = KeyCodeFromScancode(s);
        if (key == kKeyNone)
            continue;
        // emplace leaves an existing entry alone and returns it, so it->second is the lower
        // scancode of a pair. The exceptions below depend on that order: SDL's backslash is 49 and
        // the non-US hash 50.
        auto [it, inserted] = owner.emplace(key, static_cast<SDL_Scancode>(s));
        if (inserted)
            continue;
        const bool sharedOnPurpose =
            (it->second == SDL_SCANCODE_BACKSLASH && s == SDL_SCANCODE_NONUSHASH) ||
            (it->second == SDL_SCANCODE_MUTE && s == SDL_SCANCODE_AUDIOMUTE);
        EXPECT_TRUE(sharedOnPurpose) << SDL_GetScancodeName(it->second) << " and "
                                     << SDL_GetScancodeName(static_cast<SDL_Scancode>(s))
                                     << " both give " << key;
    }
}

TEST(ScancodeTable, UnknownAndOutOfRangeScancodesHaveNoKey) {
    // SDL_NUM_SCANCODES is the first value past the end, so it catches a bounds check that is off
    // by one.
    for (int s : {static_cast<int>(SDL_SCANCODE_UNKNOWN), -1, static_cast<int>(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(KeyCodeFromScancode(s), kKeyNone) << s;
}

// Injected input names keys by the code the engine reads; the scancode it
// sends must come back as that code, and codes no key gives have none.
TEST(ScancodeTable, EveryKeyCodeHasAScancodeThatGivesItBack) {
    std::map<int, bool> given;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        given[KeyCodeFromScancode(s)] = true;
    for (int key = 0; key < 256; ++key) {
        const int scancode = ScancodeFromKeyCode(static_cast<unsigned char>(key));
        if (key == kKeyNone || !given.count(key)) {
            EXPECT_EQ(scancode, SDL_SCANCODE_UNKNOWN) << key;
            continue;
        }
        // Codes are compared, not scancodes: where two scancodes share a code, either would pass.
        EXPECT_EQ(KeyCodeFromScancode(scancode), key) << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    }
    // Settles which one of the sharing pair is sent.
    EXPECT_EQ(ScancodeFromKeyCode(kKeyBackslash), SDL_SCANCODE_BACKSLASH);
    EXPECT_EQ(ScancodeFromKeyCode(kKeyPadEnter), SDL_SCANCODE_KP_ENTER);
}

} // namespace
