#include "engine/movie/TheoraHeadStart.h"

#include <system_error>

#include "engine/movie/TheoraCalls.h"

cTheoraHeadStart::cTheoraHeadStart() {
    try {
        m_loader = std::thread([] { TheoraCalls(); });
    } catch (const std::system_error&) {
        // No thread to spare: the first movie loads the library itself.
    }
}

cTheoraHeadStart::~cTheoraHeadStart() {
    if (m_loader.joinable())
        m_loader.join();
}
