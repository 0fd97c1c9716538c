/*
 * Registers the movie, subtitle and object types that scenes refer to by name.
 */
#include "engine/movie/MoviePlayer.h"

#include "engine/movie/GameMoviePlayer.h"
#include "engine/movie/MovieColor.h"
#include "engine/movie/OgvResource.h"
#include "engine/movie/Subtitles.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"

void InitMoviePlayer(const std::string& /*shaderName*/, int /*frameRate*/) {
    // Builds the colour tables at start-up, so the first converted frame does not have to wait for
    // them.
    cYuvTables::Get();
    cResourceManager::Instance()->RegisterType<cOgvResource>({"ogv"});
    RegisterSubtitleResourceType();
    RegisterObjectType("movie_player", &cGameMoviePlayer::CreateMoviePlayer);
    RegisterObjectType("ogv_movie_player", &cGameMoviePlayer::CreateOgvMoviePlayer);
}
