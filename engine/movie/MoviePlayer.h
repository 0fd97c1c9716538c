#pragma once
#include <string>

// Makes movies available: the "ogv" resource type (also found as a sound),
// the "subtilte" type of ".srt" subtitle files, and the "movie_player" and
// "ogv_movie_player" object types. Called once at start-up, after the scene
// manager exists and before scenes load. Frames are converted on the
// processor, so the shader name and the frame rate have no effect; a
// movie's model takes its shader from its own "shader" property.
void InitMoviePlayer(const std::string& shaderName, int frameRate);
