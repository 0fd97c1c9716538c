#pragma once
#include <string>

#include "engine/core/Singleton.h"
#include "engine/resources/Resource.h"

class cSceneResource;

// Scenes made for one screen size are named with "_" + width + "x" +
// height after the plain name ("mainmenu_1024x768"); FindScene takes that
// variant for the virtual screen's size first and the plain scene else.
// Created on first use with the graphics device's virtual-screen size.
class cResolutionSuffix : public Singletone<cResolutionSuffix> {
public:
    void SetSize(int width, int height);
    const std::string& GetSuffix() const { return m_suffix; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The handle holds the sized scene, else the plain one, else nothing.
    void FindScene(cResourcePtr<cSceneResource>& scene, const std::string& name) const;

private:
    friend class Singletone<cResolutionSuffix>;
    cResolutionSuffix();

    std::string m_suffix;
    int m_width = 0;
    int m_height = 0;
};
