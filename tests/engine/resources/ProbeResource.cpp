/*
 * Loads a probe from its describing element; repeats count as bad.
 */
#include "tests/engine/resources/ProbeResource.h"

void cProbeResource::LoadFromXml(const cXmlNode& element) {
    ++m_xmlLoads;
    GetXmlAttribute(m_described, &element, "value", "");
    if (m_loaded.exchange(true))
        ++m_badTransitions;
}
