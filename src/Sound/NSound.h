#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Sound/NWaveFile.h"
#include "core/PRefObject.h"
#include "platform/audio/Device.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundBuffer3D.h"

// One sound: the whole sample data of one wave file in one sound buffer,
// plain or placed in 3D. A sound whose buffer could not be made is
// unloaded, and every operation on it does nothing. Every loaded sound is
// in the live list, which carries the master volume and the speed factor.
class CNSound : public CPRefObject {
public:
    static constexpr int32_t kFlag3D = 1;

    // Loads the wave file at path into a new buffer of the device (none:
    // an unloaded sound). It is built as a part of the load under way (or
    // as a load of its own): past the live memory ceiling the sound alone is
    // refused, with its line, and is unloaded.
    CNSound(plat::audio::Device* device, const std::string& path, int32_t flags);
    // A second sound of the original's wave and kind whose buffer is a
    // duplicate of the original's: it plays on its own, over the same
    // samples, and costs the load little.
    CNSound(plat::audio::Device* device, const CNSound& original);
    ~CNSound() override;

    int32_t GetObjectSize() const override { return sizeof(CNSound); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // Plays from the current position at the base frequency times the speed
    // factor; DSBPLAY_LOOPING in flags loops. 0 when nothing was started.
    plat::HRESULT Play(plat::audio::DWORD priority, plat::audio::DWORD flags);
    // Stops where it is.
    void Stop();
    void Rewind();
    bool IsPlaying() const;
    // This sound's own level, until the master volume is applied again.
    void SetVolume(float level);
    plat::HRESULT SetFrequencyScale(float scale);
    void ApplyMasterVolume();

    static void SetMasterVolume(float level);
    static float GetMasterVolume();
    // Takes effect at each sound's next Play; puts every live sound back at
    // the master volume now.
    static void SetSpeedFactor(float factor);
    static float GetSpeedFactor();
    static const std::vector<CNSound*>& GetLiveSounds();

    // (1 - level)^4 * -7000 hundredths of a decibel, truncated toward zero:
    // 1 is full volume, 0 is -70 dB.
    static plat::audio::LONG VolumeToHundredths(float level);

    bool IsLoaded() const { return loaded_; }
    // Bytes of samples in the buffer.
    plat::audio::DWORD GetBufferSize() const { return bufferSize_; }
    bool Is3D() const { return flags_ == kFlag3D; }
    plat::audio::DWORD GetBaseFrequency() const { return baseFrequency_; }
    plat::audio::SoundBuffer* GetBuffer() const { return buffer_.get(); }
    // Null for a plain sound.
    plat::audio::SoundBuffer3D* GetBuffer3D() const { return buffer3D_.get(); }
    // The 3D values last read from or written to the buffer.
    plat::audio::DS3DBUFFER& GetParams3D() { return params3D_; }

private:
    // The steps of the two constructors' builds: false for a sound that
    // got no buffer.
    bool Load(plat::audio::Device* device);
    bool Duplicate(plat::audio::Device* device, const CNSound& original);
    void Unload();
    void DropBuffers();
    void OpenWave();
    plat::HRESULT CreateBuffer(plat::audio::Device& device);
    // The steps after the buffer was made: position, 3D values, the live
    // list and the master volume.
    void Finish();
    void Init3D();
    void Fill();
    void SetBufferVolume(float level, int line);
    static void ApplyMasterVolumeToAll();
    // Brings a lost buffer back; restored tells whether it was lost.
    plat::HRESULT RestoreIfLost(bool& restored);

    std::shared_ptr<plat::audio::SoundBuffer> buffer_;
    plat::audio::DWORD bufferSize_ = 0;
    // Shared with the duplicates, which refill from it too.
    std::shared_ptr<CNWaveFile> wave_;
    int32_t flags_;
    plat::audio::DWORD baseFrequency_ = 0;
    bool loaded_ = false;
    std::shared_ptr<plat::audio::SoundBuffer3D> buffer3D_;
    plat::audio::DS3DBUFFER params3D_;
    // The wave file's game path.
    std::string path_;
    std::string typeName_;
};
