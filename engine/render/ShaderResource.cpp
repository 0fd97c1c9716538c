/*
 * Registers three shader type names with one factory template, whose instances differ only in the
 * name they pass to the resource.
 */
#include "engine/render/ShaderResource.h"

#include "engine/resources/ResourceManager.h"

namespace {
// Takes the address of a name variable, because a string literal cannot be a template argument.
template <const char* const* Name>
cResource* CreateShader(const std::string& name, const cResourceSource& source) {
    return new cShaderResource(name, source, *Name);
}
const char* const kFx = "fx";
const char* const kGlsl = "glsl";
const char* const kPs3 = "ps3shader";
} // namespace

void RegisterShaderResourceTypes() {
    cResourceManager* manager = cResourceManager::Instance();
    manager->RegisterType(kFx, &CreateShader<&kFx>, {"fx", "fxo"});
    manager->RegisterType(kGlsl, &CreateShader<&kGlsl>, {"glsl"});
    manager->RegisterType(kPs3, &CreateShader<&kPs3>, {"ps3shader"});
}
