#pragma once
#include <string>

#include "engine/movie/MovieVisual.h"
#include "engine/scene/GameObject.h"

// The "movie_player" and "ogv_movie_player" objects (the same but for the
// type name): a model that shows a movie, started by a "movie_" clip.
class cGameMoviePlayer : public cGameObject {
public:
    cGameMoviePlayer(const std::string& name, cGameObject* parent, const char* typeName);
    ~cGameMoviePlayer() override;

    const char* GetTypeName() const override { return m_typeName; }
    cMovieVisual& GetMovieVisual() { return m_visual; }

    static cGameObject* CreateMoviePlayer(const std::string& name, cGameObject* parent);
    static cGameObject* CreateOgvMoviePlayer(const std::string& name, cGameObject* parent);

private:
    cMovieVisual m_visual;
    const char* m_typeName;
};
