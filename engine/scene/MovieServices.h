#pragma once

// Registrations the movie player owes the rest of the engine. Until the
// movie player's own resource types exist, subtitles ("subtilte", ".srt")
// and movies ("ogv", ".ogv") are kept as their raw bytes: packs carry them
// unchanged (subtitles compressed, movies stored) and they load without
// being parsed.
void RegisterSubtitleResource();
void RegisterMovieResource();
