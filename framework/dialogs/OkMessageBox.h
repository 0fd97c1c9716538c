#pragma once

// Lets the framework's Ok messages (the damaged profile list, the cheat
// switch) appear in the shared Ok box. A message that comes before the box
// has arrived is only logged. Main thread only.
void InstallOkMessageBox();
