#pragma once
#include <thread>

// Loads the Theora decoder's library (TheoraCalls) on a thread of its own,
// so that the first movie finds it loaded instead of loading it (nine shared
// objects mapped and relocated, some milliseconds) in the frame that shows
// it. Its owner makes it once the first frame is out, so that the start does
// not share its cores with it. A movie opened meanwhile waits for the load
// under way; so does the destructor.
class cTheoraHeadStart {
public:
    cTheoraHeadStart();
    ~cTheoraHeadStart();
    cTheoraHeadStart(const cTheoraHeadStart&) = delete;
    cTheoraHeadStart& operator=(const cTheoraHeadStart&) = delete;

private:
    std::thread m_loader;
};
