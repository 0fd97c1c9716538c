#pragma once
#include <string>

enum class eMessageBoxIcon { kError, kWarning, kInformation };

// A modal box with the text and caption (UTF-8), owned by no window. False
// when no box could be shown (no display, headless video driver, or the
// system refused); the caller then reports the text another way.
bool ShowMessageBox(const std::string& text, const std::string& caption,
                    eMessageBoxIcon icon = eMessageBoxIcon::kError);

// Replaces the box (for tests: a recorder); null restores the real one. The
// hook's answer is what ShowMessageBox answers.
using MessageBoxHook = bool (*)(const std::string& text, const std::string& caption, eMessageBoxIcon icon);
void SetMessageBoxHook(MessageBoxHook hook);
