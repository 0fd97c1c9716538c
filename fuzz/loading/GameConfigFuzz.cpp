// The game configuration as the program reads it at start: any XML, with
// texts that are not there, fonts and cursors of any name and ids and
// offsets of any text. Whatever it holds, the store values it sets are the
// ones its last "appstore" element names, and a language it forces is one
// of its "localename" values.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/core/XmlNode.h"
#include "framework/loading/FrameworkUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct sExpected {
    bool store = false;
    std::string link;
    std::set<std::string> languages;
};

sExpected ExpectedOf(const cXmlNode& root) {
    sExpected expected;
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext()) {
        std::string value;
        if (child->m_name == "appstore") {
            expected.store = true;
            GetXmlAttribute(expected.link, child, "link", "");
        } else if (child->m_name == "config") {
            GetXmlAttribute(value, child, "localename", "");
            if (!value.empty())
                expected.languages.insert(value);
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    SetCommandLineLanguage("");
    cConfig* config = cConfig::Instance();
    config->SetString("app_link", "before");
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document(stream);
    cFrameworkUtils::ApplyGameConfig(document.GetRoot(), "pc,en");

    const sExpected expected = ExpectedOf(document.GetRoot());
    FuzzRequire(config->GetString("app_link") == (expected.store ? expected.link : std::string("before")));
    const std::string language = GetLanguage();
    FuzzRequire(expected.languages.empty() ? language == "en" : expected.languages.count(language) == 1);
    SetCommandLineLanguage("");
    return 0;
}
