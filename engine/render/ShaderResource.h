#pragma once
#include <string>

#include "engine/resources/Resource.h"

// Shader files are accepted and hold nothing: everything draws through the
// fixed-function pipeline. The three types differ only in their names.
class cShaderResource : public cResource {
public:
    cShaderResource(const std::string& name, const cResourceSource& source, const char* typeName)
        : cResource(name, source), m_typeName(typeName) {}

    // Succeeds without reading the source.
    bool Load() override { return true; }
    bool Unload() override { return true; }
    const char* GetTypeName() const override { return m_typeName; }

private:
    const char* m_typeName;
};

// Registers "fx" (extensions "fx", "fxo"), "glsl" and "ps3shader" with the
// resource manager.
void RegisterShaderResourceTypes();

// A shader by name (cResourcePtr::SetByName). Nothing enters the shader
// registry, so every look-up gives none and callers keep their
// fixed-function state.
using cShaderPtr = cResourcePtr<cShaderResource>;
