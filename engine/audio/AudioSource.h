#pragma once
// A sound emitter on a scene object: one clip of its own (Play, Stop, Pause, loop, play on
// wake) and any number of overlapping one-shots (PlayOneShot). Time and state are kept by the
// engine, not read back from the device, so a run without a sound card plays "the same" and
// tests can ask what is playing. Playback runs on real time: slow motion does not stretch it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;   // the source's own clip (content path in scene data)
    float volume = 1;           // 0..1
    float pitch = 1;            // 0..3; 2 plays twice as fast (and an octave up); 0 holds still
    bool loop = false;          // the own clip restarts at its end
    bool playOnAwake = true;    // play the own clip whenever the source becomes enabled
    bool mute = false;          // silent, but time runs on
    float spatialBlend = 0;     // 0 = 2D (no position, UI), 1 = fully 3D, between blends the two
    float minDistance = 1;      // m; full volume up to here, then falls as minDistance / distance
    float maxDistance = 500;    // m; no further fall beyond here

    void Play();
    void Stop();                // the own clip and every one-shot
    void Pause();
    void UnPause();
    // Plays a clip once over whatever is playing, at volume * volumeScale (volumeScale 0..1).
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1) { PlayOneShot(oneShot.asset, volumeScale); }

    // Sets the own clip in code (stops it if it was playing, as a new clip starts from 0).
    void SetClip(std::shared_ptr<AudioClip> c);

    bool isPlaying() const { return playing_ && !paused_; }  // the own clip (one-shots not counted)
    bool isPaused() const { return paused_; }
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    float time() const { return static_cast<float>(time_); }  // s into the own clip
    void SetTime(float seconds);  // clamped to the clip; out of range is a diagnostic
    // Gain applied on the last audio update: volume, mute, distance and listener volume together.
    float effectiveGain() const { return lastGain_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Audio module: advances time by realSeconds and pushes gain, pitch and position to the device.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double time = 0;
        uint32_t voice = 0;
    };
    void AudioUpdate(double realSeconds, bool paused, const AudioListener::Pose& listener);
    friend class AudioSourceRegistry;
    ~AudioSource() override;

private:
    void PlayNow();
    void StopOwn();
    void StartOwnVoice(const AudioListener::Pose& listener);
    float GainAt(const AudioListener::Pose& listener, Vector3& direction) const;
    std::string ObjectPath() const;
    void ReleaseVoices();
    void ValidateFields();
    float SafePitch() const;

    std::shared_ptr<AudioClip> playingClip_;  // what the own voice plays (clip may change under it)
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    uint32_t voice_ = 0;
    std::vector<OneShot> oneShots_;
    float lastGain_ = 0;
    bool registered_ = false;
};

}  // namespace engine
