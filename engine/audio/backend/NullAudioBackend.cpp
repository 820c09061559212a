// The device of headless runs and machines without sound: accepts everything, renders nothing.
// It still tracks buffers and voices so leaks show up in tests.
#include <map>
#include <set>

#include "engine/audio/AudioBackend.h"

namespace engine {
namespace {

class NullAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    uint32_t CreateBuffer(const AudioClip&) override {
        buffers_.insert(next_);
        return next_++;
    }
    void DestroyBuffer(uint32_t buffer) override { buffers_.erase(buffer); }
    uint32_t StartVoice(uint32_t buffer, const VoiceParams& p, float) override {
        if (!buffers_.count(buffer)) return 0;
        voices_[next_] = p;
        return next_++;
    }
    void UpdateVoice(uint32_t voice, const VoiceParams& p) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second = p;
    }
    void PauseVoice(uint32_t, bool) override {}
    void StopVoice(uint32_t voice) override { voices_.erase(voice); }
    void SetListenerGain(float) override {}
    int ActiveVoices() const override { return static_cast<int>(voices_.size()); }

private:
    uint32_t next_ = 1;
    std::set<uint32_t> buffers_;
    std::map<uint32_t, VoiceParams> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace engine
