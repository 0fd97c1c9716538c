// Writes a sine tone as a WAV file and as Ogg Vorbis encoded from the same
// samples, for fixtures and fuzz seeds:
//   pellorin_soundfix OUT_BASE [seconds] [rate] [channels] [hertz] [quality]
// writes OUT_BASE.wav and OUT_BASE.ogg.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/soundfix/SoundFixtures.h"

// A failed open leaves the stream in its fail state and write then does nothing, so the one test
// at the end covers both.
static bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_BASE [seconds] [rate] [channels] [hertz] [quality]\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    // atof and atoi give 0 for text that is no number, so such a duration, rate or channel count
    // is caught by the range check below.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 1.0;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 44100;
    const int channels = argc > 4 ? std::atoi(argv[4]) : 1;
    const double hertz = argc > 5 ? std::atof(argv[5]) : 440.0;
    const float quality = argc > 6 ? static_cast<float>(std::atof(argv[6])) : 0.4f;
    if (seconds <= 0.0 || rate <= 0 || (channels != 1 && channels != 2)) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    // Peaks of 16000 stay well inside the 16-bit range that Tone16 needs.
    const auto samples = soundfix::Tone16(rate, channels, seconds, hertz, 16000.0);
    // The default of 16 bits already fits what Pcm16Bytes writes; channels and rate have to follow
    // the arguments.
    soundfix::WavLayout layout;
    layout.channels = static_cast<uint16_t>(channels);
    layout.rate = static_cast<uint32_t>(rate);
    // Encoding comes before the first write, so a quality or rate the encoder refuses leaves no
    // WAV file behind.
    const std::string ogg = soundfix::EncodeOgg(samples, channels, rate, quality);
    if (ogg.empty()) {
        std::fprintf(stderr, "encoding failed\n");
        return 1;
    }
    // The Ogg file is tried only after the WAV file was written; if it then fails, the WAV file
    // stays.
    if (!Write(base + ".wav", soundfix::MakeWav(layout, soundfix::Pcm16Bytes(samples))) || !Write(base + ".ogg", ogg)) {
        std::fprintf(stderr, "cannot write %s.*\n", base.c_str());
        return 1;
    }
    return 0;
}
