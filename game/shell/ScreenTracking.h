#pragma once

// Lets the dialog manager count the screens scripts open besides its own
// (the mini-games and the movie screen), so everything below ignores clicks
// while one is up. Needs the texts (the dialog manager reads its dialogs).
// Main thread only.
void InstallScreenTracking();
void RemoveScreenTracking();
