// Decoding Ogg Vorbis through our reader against a plain ov_read loop over the
// same bytes, one sound-thread update of many playing streams against
// the same refills written directly against OpenAL, and a source given back
// among many others against the same among a few. Each pair runs in the
// same rounds, so "ratio" (ours / baseline) is taken under one load.
#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/MemoryStream.h"
#include "engine/sound/OggFormatReader.h"
#include "tools/soundfix/SoundFixtures.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "engine/sound/WavFormatReader.h"

namespace {

using bench::Clock;
using bench::Seconds;

// Ten seconds of a stereo chord at 44.1 kHz.
const std::string& OggFile() {
    static const std::string bytes = [] {
        const int rate = 44100;
        std::vector<int16_t> samples = soundfix::Tone16(rate, 2, 10.0, 220.0, 6000.0);
        const std::vector<int16_t> upper = soundfix::Tone16(rate, 2, 10.0, 331.0, 5000.0);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(samples[i] + upper[i]);
        return soundfix::EncodeOgg(samples, 2, rate, 0.4f);
    }();
    return bytes;
}

// The baseline's datasource: the bytes in memory with a read position.
struct MemoryFile {
    const std::string* bytes;
    size_t position = 0;
};

ov_callbacks MemoryCallbacks() {
    ov_callbacks c;
    c.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* f = static_cast<MemoryFile*>(source);
        const size_t n = std::min(size * count, f->bytes->size() - f->position);
        std::memcpy(out, f->bytes->data() + f->position, n);
        f->position += n;
        return size ? n / size : 0;
    };
    c.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
        auto* f = static_cast<MemoryFile*>(source);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(f->position)
                                                                         : static_cast<int64_t>(f->bytes->size());
        const int64_t to = base + offset;
        if (to < 0 || to > static_cast<int64_t>(f->bytes->size()))
            return -1;
        f->position = static_cast<size_t>(to);
        return 0;
    };
    c.close_func = nullptr;
    c.tell_func = [](void* source) -> long { return static_cast<long>(static_cast<MemoryFile*>(source)->position); };
    return c;
}

size_t DecodePlain(OggVorbis_File& file, std::vector<char>& buffer) {
    ov_pcm_seek(&file, 0);
    size_t total = 0;
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section);
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    return total;
}

size_t DecodeOurs(cSoundFormatReader& reader, cSoundReadCursor& cursor, std::vector<char>& buffer) {
    reader.Rewind(cursor);
    size_t total = 0;
    for (;;) {
        const size_t got = reader.Read(cursor, buffer.data(), buffer.size());
        total += got;
        if (got < buffer.size())
            break;
    }
    return total;
}

std::unique_ptr<cSoundFormatReader> ReaderOf(cSoundFormatReader* (*probe)(cOwnedPtr<cStream>&), const std::string& bytes) {
    cOwnedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return std::unique_ptr<cSoundFormatReader>(probe(stream));
}

void BM_OggDecode_Ratio(benchmark::State& state) {
    MemoryFile memory{&OggFile()};
    OggVorbis_File plain;
    if (ov_open_callbacks(&memory, &plain, nullptr, 0, MemoryCallbacks()) != 0) {
        state.SkipWithError("baseline cannot open the file");
        return;
    }
    auto reader = ReaderOf(&cOggFormatReader::Probe, OggFile());
    auto cursor = reader->CreateCursor();
    // Both read a second of PCM per call, as a voice buffer is filled.
    std::vector<char> buffer(reader->GetFormat()->avgBytesPerSec);
    if (DecodePlain(plain, buffer) != DecodeOurs(*reader, *cursor, buffer)) {
        state.SkipWithError("the two decoders disagree on the length");
        ov_clear(&plain);
        return;
    }
    bench::RunRatio(
        state, "ogg decode: reader vs ov_read", bench::kNoTarget, 1,
        [&] { benchmark::DoNotOptimize(DecodeOurs(*reader, *cursor, buffer)); },
        [&] { benchmark::DoNotOptimize(DecodePlain(plain, buffer)); });
    ov_clear(&plain);
}

// --- one update of many streams ------------------------------------------

constexpr int kRate = 44100;

ALCdevice* OpenLoopback(std::vector<ALCint>& attributes) {
    attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, kRate, 0};
    return alcLoopbackOpenDeviceSOFT(nullptr);
}

double g_now = 0.0;
double ManualClock() { return g_now; }

// The refills of one update written straight against OpenAL: for every
// voice, unqueue what was played, read one second for it and queue it again.
struct DirectStream {
    cSoundVoice* voice;
    cOwnedPtr<cSoundReadCursor> cursor;
    cSoundFormatReader* reader;
    // One second of PCM on its way into an AL buffer.
    std::vector<uint8_t> staging;
};

void StartDirect(DirectStream& s) {
    for (int i = 0; i < cSoundVoice::kBufferCount; ++i) {
        const size_t got = s.reader->Read(*s.cursor, s.staging.data(), s.staging.size());
        alBufferData(s.voice->buffers[i], s.voice->format, s.staging.data(), static_cast<ALsizei>(got),
                     s.voice->frequency);
        alSourceQueueBuffers(s.voice->source, 1, &s.voice->buffers[i]);
    }
    alSourcePlay(s.voice->source);
}

void RefillDirect(DirectStream& s) {
    ALint processed = 0;
    alGetSourcei(s.voice->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(s.voice->source, 1, &buffer);
        const size_t got = s.reader->Read(*s.cursor, s.staging.data(), s.staging.size());
        alBufferData(buffer, s.voice->format, s.staging.data(), static_cast<ALsizei>(got),
                     s.voice->frequency);
        alSourceQueueBuffers(s.voice->source, 1, &buffer);
    }
}

void BM_SoundThreadUpdate_Ratio(benchmark::State& state) {
    const int streams = static_cast<int>(state.range(0));
    const bool ogg = state.range(1) != 0;
    cSoundDeviceOptions options;
    options.openDevice = OpenLoopback;
    options.startThread = false;
    const cSoundDeviceOptions previous = cSoundImpl::SetDeviceOptions(options);
    cSoundManager::SetClock(&ManualClock);
    cSoundManager* manager = cSoundManager::Instance();

    const std::vector<int16_t> tone = soundfix::Tone16(kRate, 1, 2.5, 440.0, 4000.0);
    const std::string bytes = ogg ? soundfix::EncodeOgg(tone, 1, kRate, 0.4f)
                                  : soundfix::MakeWav(soundfix::WavLayout(), soundfix::Pcm16Bytes(tone));
    // One reader for our sources and one for the direct streams, so neither
    // moves the other's decoder.
    auto reader = ReaderOf(ogg ? &cOggFormatReader::Probe : &cWavFormatReader::Probe, bytes);
    auto directReader = ReaderOf(ogg ? &cOggFormatReader::Probe : &cWavFormatReader::Probe, bytes);

    std::vector<cSoundSource*> sources;
    std::vector<DirectStream> direct;
    for (int i = 0; i < streams; ++i) {
        cSoundSource* source = manager->CreateSourceForReader(reader.get(), reader.get(), false);
        source->SetLoop(true);
        source->Play(0.0f);
        sources.push_back(source);
        DirectStream d{manager->GetImpl().GetVoice(directReader.get()), directReader->CreateCursor(),
                       directReader.get()};
        d.cursor->loop = true;
        d.staging.resize(d.voice ? d.voice->bufferBytes : 0);
        StartDirect(d);
        direct.push_back(std::move(d));
    }

    ALCdevice* device = manager->GetImpl().GetDevice();
    std::vector<int16_t> mix(static_cast<size_t>(kRate / 5) * 2);
    // One update: a fifth of a second is played between two updates, as on
    // the thread; then the direct refills and ours are timed.
    auto update = [&](double& baseline, double& ours) {
        alcRenderSamplesSOFT(device, mix.data(), kRate / 5);
        g_now += 0.2;
        const auto t0 = Clock::now();
        for (DirectStream& d : direct)
            RefillDirect(d);
        const auto t1 = Clock::now();
        manager->UpdateTask();
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        ours += Seconds(t1, t2);
    };
    constexpr int kUpdatesPerRound = 10;
    double warmBase = 0.0, warmOurs = 0.0;
    for (int i = 0; i < kUpdatesPerRound; ++i)
        update(warmBase, warmOurs);
    bench::cRatio ratio(std::string("sound thread update: 64 ") + (ogg ? "Ogg" : "WAV") + " streams vs direct refills",
                        bench::kNoTarget, "us");
    for (auto _ : state) {
        double baseline = 0.0, ours = 0.0;
        for (int i = 0; i < kUpdatesPerRound; ++i)
            update(baseline, ours);
        ratio.Add(ours / kUpdatesPerRound, baseline / kUpdatesPerRound);
    }
    for (DirectStream& d : direct) {
        alSourceStop(d.voice->source);
        alSourcei(d.voice->source, AL_BUFFER, 0);
        d.cursor.Reset();
        manager->GetImpl().ReturnVoice(d.voice);
    }
    for (cSoundSource* source : sources)
        manager->ReleaseSource(source);
    SingletoneBase::DestroyAll();
    cSoundImpl::SetDeviceOptions(previous);
    cSoundManager::SetClock(nullptr);
    ratio.Report(state);
}

// --- giving a source back among many ------------------------------------

// A source made and given back while the manager holds 20,000 others (a
// script that started effects without end) against the same while it holds
// 16: what giving one back costs must not grow with the others.
void BM_SourceRelease_Ratio(benchmark::State& state) {
    cSoundDeviceOptions options;
    options.openDevice = OpenLoopback;
    options.startThread = false;
    const cSoundDeviceOptions previous = cSoundImpl::SetDeviceOptions(options);
    cSoundManager::SetClock(&ManualClock);
    cSoundManager* manager = cSoundManager::Instance();
    const std::string bytes =
        soundfix::MakeWav(soundfix::WavLayout(), soundfix::Pcm16Bytes(soundfix::Tone16(kRate, 1, 0.5, 440.0, 4000.0)));
    auto reader = ReaderOf(&cWavFormatReader::Probe, bytes);

    constexpr int kFew = 16;
    constexpr int kMany = 20'000;
    constexpr int kReps = 400;
    auto hold = [&](std::vector<cSoundSource*>& held, int count) {
        while (static_cast<int>(held.size()) < count)
            held.push_back(manager->CreateSourceForReader(reader.get(), reader.get(), false));
    };
    // The newest source goes first: the one a search from the front reaches last.
    auto makeAndGiveBack = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kReps; ++i)
            manager->ReleaseSource(manager->CreateSourceForReader(reader.get(), reader.get(), false));
        return Seconds(t0, Clock::now()) / kReps;
    };
    std::vector<cSoundSource*> few, more;
    hold(few, kFew);
    auto round = [&](double& ours, double& base) {
        base = makeAndGiveBack();
        hold(more, kMany - kFew);
        ours = makeAndGiveBack();
        for (cSoundSource* source : more) // oldest first, untimed
            manager->ReleaseSource(source);
        more.clear();
    };
    double ours = 0.0, base = 0.0;
    round(ours, base); // warm both sides
    bench::cRatio ratio("sound source: made and given back among 20,000 vs among 16", bench::kNoTarget, "us");
    for (auto _ : state) {
        round(ours, base);
        ratio.Add(ours, base);
    }
    for (cSoundSource* source : few)
        manager->ReleaseSource(source);
    SingletoneBase::DestroyAll();
    cSoundImpl::SetDeviceOptions(previous);
    cSoundManager::SetClock(nullptr);
    ratio.Report(state);
}

} // namespace

BENCHMARK(BM_SourceRelease_Ratio)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggDecode_Ratio)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundThreadUpdate_Ratio)
    ->ArgNames({"streams", "ogg"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
