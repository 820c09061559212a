/*
 * Runs a source's playback on counters of its own and mirrors them to backend voices, where voice
 * 0 means none. PlayNow, SetTime and PlayOneShot start voices; AudioUpdate then advances the
 * times, ends what has run out and pushes gain, pitch and hold. A sound that got no voice still
 * counts as playing and ends on time. PlayNow sets playing_ and playingClip_ together and StopOwn
 * clears both, which AudioUpdate relies on when it reads the clip's length. Awake enters the
 * source in the registry, and OnDestroy or the destructor takes it out.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayLog.h"
#include "engine/audio/AudioSourceRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(AudioSource, engine::Component) {
    r.Field("clip", &AudioSource::clip);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Field("mute", &AudioSource::mute);
    r.Field("spatialBlend", &AudioSource::spatialBlend);
    r.Field("minDistance", &AudioSource::minDistance);
    r.Field("maxDistance", &AudioSource::maxDistance);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
}

namespace {

float clampOr(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

}  // namespace

std::string AudioSource::ObjectPath() const {
    return gameObject() && transform() ? transform()->Path() : std::string("(detached)");
}

// Scene data may carry anything; say which field was off and play with the nearest sane value.
void AudioSource::ValidateFields() {
    auto check = [this](const char* field, float& v, float lo, float hi, float fallback) {
        if (std::isfinite(v) && v >= lo && v <= hi) return;
        float fixed = clampOr(v, lo, hi, fallback);
        Diag::Warning("AudioSource on '" + ObjectPath() + "': " + field + " " + std::to_string(v) + " is outside " +
                      std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(fixed));
        v = fixed;
    };
    check("volume", volume, 0, 1, 1);
    check("pitch", pitch, 0, 3, 1);
    check("spatialBlend", spatialBlend, 0, 1, 0);
    // minDistance is settled first because it is the lower bound for maxDistance: with 600 and
    // 500, maxDistance becomes 600.
    check("minDistance", minDistance, 0.01f, 1e6f, 1);
    check("maxDistance", maxDistance, minDistance, 1e7f, std::max(minDistance, 500.f));
}

float AudioSource::SafePitch() const { return clampOr(pitch, 0, 3, 1); }

// Distance gain and pan direction, blended between 2D (full gain, centred) and 3D.
float AudioSource::GainAt(const AudioListener::Pose& listener, Vector3& direction) const {
    float gain = mute ? 0.f : clampOr(volume, 0, 1, 0);
    float blend = clampOr(spatialBlend, 0, 1, 0);
    direction = Vector3::zero();
    if (blend <= 0 || !transform()) return gain;
    Vector3 rel = listener.rotation.Inverse() * (transform()->position() - listener.position);
    float d = rel.magnitude();
    float minD = std::max(clampOr(minDistance, 0.01f, 1e6f, 1), 0.01f);
    // std::clamp needs its bounds in order, and the fallback of 500 can lie below minD.
    float maxD = std::max(clampOr(maxDistance, minD, 1e7f, 500), minD);
    float attenuation = minD / std::clamp(d, minD, maxD);
    // With minDistance 1 and distance 4, attenuation is 0.25: blend 1 leaves a quarter of the
    // gain, blend 0.5 leaves 1 - 0.75 x 0.5 = 0.625 of it.
    gain *= 1.f + (attenuation - 1.f) * blend;
    // A source almost on top of the listener has no usable direction, so it stays zero and nothing
    // is divided by a tiny d.
    if (d > 1e-5f) direction = Vector3::LerpUnclamped(Vector3::forward(), rel / d, blend);
    return gain;
}

void AudioSource::Awake() {
    ValidateFields();
    if (!registered_) {
        AudioSourceRegistry::Add(this);
        registered_ = true;
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip.asset) PlayNow();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    ReleaseVoices();
    playing_ = false;
    oneShots_.clear();
    if (registered_) AudioSourceRegistry::Remove(this);
    registered_ = false;
}

AudioSource::~AudioSource() {
    // The registry holds a bare pointer, so the source must leave it before its memory goes, even
    // if OnDestroy never ran.
    ReleaseVoices();
    if (registered_) AudioSourceRegistry::Remove(this);
}

// Gives up the voices but keeps playing_, the one-shots and their times, so AudioUpdate can go on
// counting without sound.
void AudioSource::ReleaseVoices() {
    if (!AudioDevice::isOpen() && voice_ == 0 && oneShots_.empty()) return;
    AudioBackend& b = AudioDevice::backend();
    if (voice_) b.StopVoice(voice_);
    voice_ = 0;
    for (auto& o : oneShots_) {
        if (o.voice) b.StopVoice(o.voice);
        o.voice = 0;
    }
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Diag::Warning("AudioSource on '" + ObjectPath() + "': Play ignored, the source is disabled or its object inactive");
        return;
    }
    PlayNow();
}

void AudioSource::PlayNow() {
    if (!clip.asset) return;  // a source without a clip is silent, as scene data may leave it
    StopOwn();
    // StartOwnVoice reads playingClip_, paused_ and time_, so they are set before the call. The
    // shared pointer keeps the clip alive if the clip field changes.
    playingClip_ = clip.asset;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    StartOwnVoice(AudioListener::CurrentPose());
    AudioPlayLog::Record({playingClip_->name, ObjectPath(), Ref<GameObject>(gameObject()), false,
                          clampOr(volume, 0, 1, 0), SafePitch(), Time::time(), Time::frameCount()});
}

// Replaces the own voice with one that starts at time_. SetTime uses it to seek, as UpdateVoice
// takes no offset.
void AudioSource::StartOwnVoice(const AudioListener::Pose& listener) {
    if (!playingClip_) return;
    AudioBackend& b = AudioDevice::backend();
    if (voice_) b.StopVoice(voice_);
    voice_ = 0;
    uint32_t buffer = AudioDevice::BufferFor(*playingClip_);
    if (!buffer) return;
    VoiceParams p;
    p.gain = GainAt(listener, p.direction);
    p.pitch = SafePitch();
    p.loop = loop;
    voice_ = b.StartVoice(buffer, p, static_cast<float>(time_));
    if (voice_ && paused_) b.PauseVoice(voice_, true);
}

// Ends the own clip only: one-shots and paused_ stay as they are.
void AudioSource::StopOwn() {
    if (voice_) AudioDevice::backend().StopVoice(voice_);
    voice_ = 0;
    playing_ = false;
    time_ = 0;
    playingClip_.reset();
}

void AudioSource::Stop() {
    StopOwn();
    AudioBackend* b = voice_ || !oneShots_.empty() ? &AudioDevice::backend() : nullptr;
    for (auto& o : oneShots_)
        if (o.voice && b) b->StopVoice(o.voice);
    oneShots_.clear();
    // Left set, it would make the next PlayOneShot start held.
    paused_ = false;
}

void AudioSource::Pause() {
    // An idle source does not become paused, so a later one-shot is not held back.
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    paused_ = true;
    AudioBackend& b = AudioDevice::backend();
    if (voice_) b.PauseVoice(voice_, true);
    for (auto& o : oneShots_)
        if (o.voice) b.PauseVoice(o.voice, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioBackend& b = AudioDevice::backend();
    if (voice_) b.PauseVoice(voice_, false);
    for (auto& o : oneShots_)
        if (o.voice) b.PauseVoice(o.voice, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Diag::Warning("AudioSource on '" + ObjectPath() + "': PlayOneShot with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Diag::Warning("AudioSource on '" + ObjectPath() + "': PlayOneShot ignored, the source is disabled or its object inactive");
        return;
    }
    if (!std::isfinite(volumeScale)) {
        Diag::Warning("AudioSource on '" + ObjectPath() + "': PlayOneShot volume scale is not a number; using 0");
        volumeScale = 0;
    }
    OneShot o;
    o.clip = oneShot;
    o.volumeScale = std::clamp(volumeScale, 0.f, 1.f);
    if (uint32_t buffer = AudioDevice::BufferFor(*oneShot)) {
        VoiceParams p;
        p.gain = GainAt(AudioListener::CurrentPose(), p.direction) * o.volumeScale;
        p.pitch = SafePitch();
        o.voice = AudioDevice::backend().StartVoice(buffer, p, 0);
        if (o.voice && paused_) AudioDevice::backend().PauseVoice(o.voice, true);
    }
    oneShots_.push_back(o);
    AudioPlayLog::Record({oneShot->name, ObjectPath(), Ref<GameObject>(gameObject()), true,
                          clampOr(volume, 0, 1, 0) * o.volumeScale, SafePitch(), Time::time(), Time::frameCount()});
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    if (playing_) StopOwn();
    // The name is read before the move below empties c.
    clip.path = c ? c->name : std::string();
    clip.asset = std::move(c);
}

void AudioSource::SetTime(float seconds) {
    // The clip being played wins, since the clip field may already hold another. With neither, the
    // length is 0, and a time other than 0 is reported and set to 0.
    const AudioClip* c = playingClip_ ? playingClip_.get() : clip.get();
    float len = c ? c->length() : 0.f;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > len) {
        Diag::Warning("AudioSource on '" + ObjectPath() + "': time " + std::to_string(seconds) + " is outside the clip (0.." +
                      std::to_string(len) + ")");
        seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.f, len) : 0.f;
    }
    time_ = seconds;
    // When nothing is playing only time_ changes, and the next PlayNow sets it to 0.
    if (playing_) StartOwnVoice(AudioListener::CurrentPose());
}

void AudioSource::AudioUpdate(double realSeconds, bool paused, const AudioListener::Pose& listener) {
    Vector3 direction;
    // Set before the early return, so effectiveGain follows the listener while the source is idle
    // too. Listener volume enters only this reported value, not the gain pushed to the voices
    // below.
    lastGain_ = GainAt(listener, direction) * clampOr(AudioListener::volume, 0, 1, 1);
    if (!playing_ && oneShots_.empty()) return;
    AudioBackend& b = AudioDevice::backend();
    // A new clip set under a playing source ends what it played (it does not switch mid-sound).
    if (playing_ && clip.asset != playingClip_) StopOwn();

    const bool hold = paused || paused_;
    // Clip time runs with pitch: 0.02 s at pitch 2 moves it by 0.04 s.
    const double advance = hold ? 0.0 : realSeconds * SafePitch();
    VoiceParams p;
    p.gain = GainAt(listener, p.direction);
    p.pitch = SafePitch();

    if (playing_) {
        time_ += advance;
        const double len = playingClip_->length();
        if (time_ >= len) {
            // The overshoot is kept: at 2.1 s in a 2 s loop, time_ becomes 0.1. The voice loops by
            // its own flag and is not restarted. A length of 0 stops instead, since fmod by 0
            // gives NaN.
            if (loop && len > 0) time_ = std::fmod(time_, len);
            else StopOwn();
        }
        if (voice_) {
            p.loop = loop;
            b.UpdateVoice(voice_, p);
            b.PauseVoice(voice_, hold);
        }
    }
    p.loop = false;
    // p is reused for the one-shots and its gain overwritten, so each scale applies to this saved
    // value.
    const float ownGain = p.gain;
    for (auto& o : oneShots_) {
        o.time += advance;
        if (o.time >= o.clip->length()) {
            if (o.voice) b.StopVoice(o.voice);
            o.voice = 0;
            // An empty clip marks the entry as finished; it is erased after the loop, as erasing
            // here would invalidate the iteration.
            o.clip.reset();
            continue;
        }
        if (o.voice) {
            p.gain = ownGain * o.volumeScale;
            b.UpdateVoice(o.voice, p);
            b.PauseVoice(o.voice, hold);
        }
    }
    std::erase_if(oneShots_, [](const OneShot& o) { return !o.clip; });
}

}  // namespace engine
