/*
 * Cuts the text into runs in one pass and puts each finished run in front of the result, which
 * reverses the order of the runs.
 */
#include "engine/text/RightToLeftText.h"

namespace {

bool IsRightToLeft(char16_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB40); }

} // namespace

wstring16 ReorderRightToLeftText(const wstring16& text) {
    wstring16 result;
    wstring16 run;
    bool rightToLeft = false;
    for (char16_t c : text) {
        // A blank belongs to whichever run is in progress.
        if (c != u' ' && IsRightToLeft(c) != rightToLeft) {
            result.insert(0, run);
            run.clear();
            rightToLeft = !rightToLeft;
        }
        if (rightToLeft)
            run.insert(run.begin(), c);
        else
            run.push_back(c);
    }
    // The last run is still pending here. With A and B as Hebrew letters, "ab AB" ends as "BAab ".
    result.insert(0, run);
    return result;
}
