#pragma once
#include <string>

// Makes movies available: the "ogv" resource type (also found as a sound),
// the "subtilte" type of ".srt" subtitle files, and the "movie_player" and
// "ogv_movie_player" object types. Called once at start-up, after the scene
// manager exists and before scenes load. The shader name, when not empty,
// is the shader of movie models; the frame rate has no effect.
void InitMoviePlayer(const std::string& shaderName, int frameRate);

// The shader name given to InitMoviePlayer.
const std::string& GetMovieShaderName();
