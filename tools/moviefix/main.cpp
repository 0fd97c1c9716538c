// Writes a movie of our own: "pellorin_moviefix OUT.ogv [frames fps width
// height audio-seconds hertz]", "--alpha OUT.ogv ..." for an alpha movie, or
// "--story OUT.ogv" for the sample game's opening movie; "--claim-rate N"
// first writes N as the sound's rate in its header (a damaged file).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/moviefix/MovieFixtures.h"

int main(int argc, char** argv) {
    int arg = 1;
    long claimedRate = 0;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--claim-rate") == 0) {
        claimedRate = std::atol(argv[arg + 1]);
        arg += 2;
    }
    moviefix::MovieSpec spec;
    if (arg < argc && std::strcmp(argv[arg], "--alpha") == 0) {
        spec.pattern = moviefix::Pattern::kAlphaRamp;
        spec.audioSeconds = 0.0;
        ++arg;
    } else if (arg < argc && std::strcmp(argv[arg], "--story") == 0) {
        spec = moviefix::StoryMovieSpec();
        ++arg;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: %s [--claim-rate N] [--alpha|--story] OUT.ogv [frames fps width height audio-seconds hertz]\n", argv[0]);
        return 2;
    }
    const char* out = argv[arg++];
    int* ints[] = {&spec.frames, &spec.fps, &spec.width, &spec.height};
    for (int* value : ints)
        if (arg < argc)
            *value = std::atoi(argv[arg++]);
    if (arg < argc)
        spec.audioSeconds = std::atof(argv[arg++]);
    if (arg < argc)
        spec.toneHertz = std::atof(argv[arg++]);
    spec.claimedAudioRate = claimedRate;
    const std::string movie = moviefix::MakeMovie(spec);
    if (movie.empty()) {
        std::fprintf(stderr, "movie could not be encoded\n");
        return 1;
    }
    std::ofstream file(out, std::ios::binary);
    file.write(movie.data(), static_cast<std::streamsize>(movie.size()));
    if (!file) {
        std::fprintf(stderr, "%s could not be written\n", out);
        return 1;
    }
    return 0;
}
