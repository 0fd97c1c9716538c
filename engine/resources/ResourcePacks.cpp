/*
 * Opens the start-up resource files through the resource manager singleton and, for pack mode, has
 * that manager save open ones as packs. The command line helpers split the raw line afresh on each
 * call, so they keep no state. WriteResourcePacks looks names up among what the manager already
 * has open, so the files must be opened before it runs.
 */
#include "engine/resources/ResourcePacks.h"

#include <string>
#include <vector>

#include "engine/resources/Archiver.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"

void OpenGameResourceFiles(const std::string& localisationFolder) {
    cResourceManager* manager = cResourceManager::Instance();
    manager->AddResourceFile("data");
    manager->AddResourceFile(localisationFolder);
    manager->AddResourceFile("splash");
}

namespace {

bool HasArgument(const char* commandLine, const char* argument) {
    std::vector<std::string> args;
    SplitCommandLine(args, commandLine);
    // Index 0 is a match too, hence the comparison instead of a plain truth test.
    return FindStringIndex(args, argument) >= 0;
}

} // namespace

bool IsPackCommand(const char* commandLine) { return HasArgument(commandLine, "-pack"); }

int PackModeOf(const char* commandLine) {
    return HasArgument(commandLine, "-compress") ? cArchiver::kModeDefault : cArchiver::kModeStore;
}

std::string PackFileNameFor(const std::string& name) { return name + cResourceFile::kPackFileSuffix; }

bool WriteResourcePacks(const std::vector<std::string>& names, int mode) {
    cResourceManager* manager = cResourceManager::Instance();
    // One failure does not stop the rest: if the second of three packs fails, the third is still
    // tried and the result is false.
    bool ok = true;
    for (const std::string& name : names) {
        if (!manager->GetResourceFile(name)) {
            LOG_MSG("No resources under \"%s\": no pack written", name.c_str());
            continue;
        }
        const std::string output = PackFileNameFor(name);
        // A killed earlier run may have left its half-written pack beside it.
        RemoveStaleTempFiles(std::string(), output);
        if (manager->SavePack(name, output, mode))
            LOG_MSG("Pack written: %s", output.c_str());
        else
            ok = false;
    }
    return ok;
}
