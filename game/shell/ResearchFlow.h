#pragma once

class cGameProfile;

// The blueprint research the profile runs, advanced by step seconds. Once
// its time (from the building catalogue's research table) is reached it
// ends and its blueprint is bought: true. A running research the table does
// not hold could never end and would keep every other timed research from
// starting: it is cancelled, with a log line.
bool AdvanceResearchTimer(cGameProfile& profile, float step);
