#pragma once
#include <string>

namespace peoplegen {

// Writes the people and the level effects made from the descriptions in
// sources (people.txt, people_motions.txt, effects/*.txt) below folder:
// models/people.gscene, textures/people_palette.png, effects/NAME.psys and
// textures/soft_dot.png (folders made when missing). False with a reason.
bool WritePeopleContent(const std::string& sources, const std::string& folder, std::string* error);

} // namespace peoplegen
