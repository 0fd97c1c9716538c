/*
 * Builds both movie player types from one class; they differ only in the type name passed in.
 */
#include "engine/movie/GameMoviePlayer.h"

cGameMoviePlayer::cGameMoviePlayer(const std::string& name, cGameObject* parent, const char* typeName)
    : cGameObject(name, parent), m_typeName(typeName) {
    SetVisual(&m_visual);
}

// Members die before the base class, so the visual is detached while it still exists.
cGameMoviePlayer::~cGameMoviePlayer() { SetVisual(nullptr); }

cGameObject* cGameMoviePlayer::CreateMoviePlayer(const std::string& name, cGameObject* parent) {
    return new cGameMoviePlayer(name, parent, "movie_player");
}

cGameObject* cGameMoviePlayer::CreateOgvMoviePlayer(const std::string& name, cGameObject* parent) {
    return new cGameMoviePlayer(name, parent, "ogv_movie_player");
}
