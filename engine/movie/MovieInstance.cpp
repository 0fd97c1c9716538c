/*
 * Keeps a movie's picture, alpha movie and sound in step. Open finds both movies, starts the sound
 * and creates a playback for each picture. Update then moves both clocks and picks the subtitle,
 * and DecodeFrame raises the clocks before decoding into one target. A set m_state stands for a
 * loaded movie: the methods test it and then use the decoder without a further check.
 */
#include "engine/movie/MovieInstance.h"

#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"

namespace {

// A movie's audio through an effect source of the sound manager.
class cSourceMovieAudio : public cMovieAudio {
public:
    explicit cSourceMovieAudio(cSoundSource* source) : m_source(source) {}
    // Asks only for a manager that already exists, so destroying the audio never creates one.
    ~cSourceMovieAudio() override {
        if (cSoundManager* manager = cSoundManager::InstanceIfCreated())
            manager->ReleaseSource(m_source);
    }
    bool IsPlaying() override { return m_source->IsPlaying(); }
    float GetPosition() override { return m_source->GetPosition(); }

private:
    cSoundSource* m_source;
};

} // namespace

cMovieInstance::cMovieInstance() : m_audioMaker(&cMovieInstance::MakeSoundSourceAudio) {}

cMovieInstance::~cMovieInstance() { Stop(); }

// Null, for want of a manager or a source, is not an error to Open: the picture then runs on frame
// time alone.
std::unique_ptr<cMovieAudio> cMovieInstance::MakeSoundSourceAudio(const std::string& name) {
    cSoundManager* manager = cSoundManager::InstanceIfCreated();
    if (!manager)
        return nullptr;
    cSoundHandle sound;
    sound.SetByName(name);
    cSoundSource* source = manager->CreateSource(sound, false);
    if (!source)
        return nullptr;
    source->Play(0.0f);
    return std::make_unique<cSourceMovieAudio>(source);
}

void cMovieInstance::Open(const std::string& name, bool withSound) {
    Stop();
    m_video.SetByName(name);
    m_alpha.SetByName(name + "_alpha");
    m_subtitle = {};
    // Stop leaves a silent movie's playbacks in place, so they are dropped here; otherwise an
    // unknown name would leave an old m_state beside a null decoder.
    m_state.Reset();
    m_alphaState.Reset();
    cMovieDecoder* decoder = GetDecoder();
    if (!decoder)
        return;
    if (withSound && decoder->HasAudio() && m_audioMaker)
        m_audio = m_audioMaker(name);
    m_state = decoder->CreateState(cMovieTracks::kVideo);
    if (m_alpha && m_alpha->GetDecoder())
        m_alphaState = m_alpha->GetDecoder()->CreateState(cMovieTracks::kVideo);
}

void cMovieInstance::Stop() {
    // The streams are stopped first, because the decoders are reached through the handles that are
    // reset further down.
    if (m_state)
        GetDecoder()->Stop(*m_state);
    if (m_alphaState && m_alpha && m_alpha->GetDecoder())
        m_alpha->GetDecoder()->Stop(*m_alphaState);
    if (!m_audio)
        return;
    m_audio.reset();
    m_state.Reset();
    m_alphaState.Reset();
    m_video.Reset();
    m_alpha.Reset();
}

void cMovieInstance::Update(float dt) {
    if (m_state) {
        GetDecoder()->Advance(*m_state, dt);
        if (m_alphaState)
            m_alpha->GetDecoder()->Advance(*m_alphaState, dt);
    }
    m_subtitle = SelectSubtitle(m_subtitles, static_cast<float>(GetTime()));
}

void cMovieInstance::DecodeFrame(cFrameTarget& target) {
    if (!m_state)
        return;
    cMovieDecoder* decoder = GetDecoder();
    // With the clock at 1.00, a sound at 1.05 moves it to 1.05, and a sound at 0.95 leaves it
    // alone. Once the sound has stopped, its position is ignored.
    if (m_audio && m_audio->IsPlaying())
        decoder->CatchUp(*m_state, m_audio->GetPosition());
    if (!m_alphaState) {
        target.mode = eFrameMode::kColourOpaque;
        decoder->DecodeFrame(*m_state, target);
        return;
    }
    cMovieDecoder* alpha = m_alpha->GetDecoder();
    alpha->CatchUp(*m_alphaState, decoder->GetTime(*m_state));
    // The mode must be set before each decode, as both passes share the target. The colour pass
    // keeps the alpha already there, so the alpha survives when only the colour movie has a new
    // frame.
    target.mode = eFrameMode::kColourKeepAlpha;
    decoder->DecodeFrame(*m_state, target);
    target.mode = eFrameMode::kAlphaOnly;
    alpha->DecodeFrame(*m_alphaState, target);
}

bool cMovieInstance::IsPlaying() {
    if (!m_state)
        return false;
    // Sound that outlasts the picture keeps the movie playing.
    if (m_audio && m_audio->IsPlaying())
        return true;
    return GetDecoder()->IsPlaying(*m_state);
}

double cMovieInstance::GetTime() { return m_state ? GetDecoder()->GetTime(*m_state) : 0.0; }

double cMovieInstance::GetAlphaTime() {
    return m_alphaState ? m_alpha->GetDecoder()->GetTime(*m_alphaState) : 0.0;
}

const cTheoraStream* cMovieInstance::GetVideoStream() const {
    return m_state && m_state->tracks ? m_state->tracks->GetVideo() : nullptr;
}
