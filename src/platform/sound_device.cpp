/*
 * Stands between the machine's port and speaker calls and an OPL2 emulator. OutPort and InPort run
 * on the caller's thread and answer the timer status themselves. Register writes and speaker
 * changes are queued in events_, stamped with machine time. Render drains that queue in time order
 * while producing samples, called from an audio thread or through RenderUntil, and mutex_ guards
 * the queue, emulator and WAV file between them. CloseWav completes the header that OpenWav left
 * empty.
 */
#include "platform/sound_device.h"

#include <adplug/emuopl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

constexpr double kPitClock = 1193182.0;
constexpr int kSpeakerAmplitude = 6000;
// Port accesses per timer count: timer 1 counts every 80 us, timer 2 every 320 us.
constexpr uint64_t kTimerTicks[2] = {80, 320};

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v & 0xFFFF);
    PutLe16(p + 2, v >> 16);
}

// Fills the 44-byte PCM header for a 16-bit mono stream: RIFF size 36 plus the data bytes, byte
// rate twice the sample rate, block align 2.
void WavHeader(uint8_t* h, uint32_t samples) {
    const uint32_t bytes = samples * 2;
    std::memcpy(h, "RIFF", 4);
    PutLe32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe32(h + 16, 16);
    PutLe16(h + 20, 1);  // PCM
    PutLe16(h + 22, 1);  // mono
    PutLe32(h + 24, SoundDevice::kSampleRate);
    PutLe32(h + 28, SoundDevice::kSampleRate * 2);
    PutLe16(h + 32, 2);
    PutLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutLe32(h + 40, bytes);
}

}  // namespace

SoundDevice::SoundDevice(bool emulate) {
    if (emulate) {
        // The emulator renders 16-bit mono samples at kSampleRate; without it HasCard is false and
        // the ports behave as an empty bus.
        opl_ = std::make_unique<CEmuopl>(kSampleRate, true, false);
        opl_->init();
    }
}

SoundDevice::~SoundDevice() { CloseWav(); }

void SoundDevice::OutPort(uint16_t port, uint8_t value, uint64_t micros) {
    // Every access, to any port and with or without a card, advances the clock the timers count
    // in.
    ++busTicks_;
    if (!opl_) return;
    if (port == kAdlibIndexPort) {
        index_ = value;
        return;
    }
    if (port != kAdlibDataPort) return;
    if (logging_) log_.push_back({micros, index_, value});
    if (index_ == 0x02) timerCount_[0] = value;
    if (index_ == 0x03) timerCount_[1] = value;
    if (index_ == 0x04) {
        if (value & 0x80) {
            // Reset the status flags (the other bits are ignored). A running timer goes
            // on counting: it overflows again a whole period after its last overflow.
            flags_ = 0;
            for (int t = 0; t < 2; ++t) {
                if (!timerRunning_[t]) continue;
                // A period is measured in accesses: count FFh on timer 1 gives 80 and count 0
                // gives 256 x 80 = 20480. With period 80, start 0 and 250 accesses elapsed, the
                // start moves to 240, so the flag rises again at 320.
                const uint64_t period = (256u - timerCount_[t]) * kTimerTicks[t];
                timerStart_[t] += (busTicks_ - timerStart_[t]) / period * period;
            }
        } else {
            timerMasked_[0] = value & 0x40;
            timerMasked_[1] = value & 0x20;
            for (int t = 0; t < 2; ++t) {
                const bool start = value & (1 << t);
                // Starting a timer that already runs keeps its start, so repeated start writes do
                // not postpone its overflow.
                if (start && !timerRunning_[t]) timerStart_[t] = busTicks_;
                timerRunning_[t] = start;
            }
        }
        return;  // the timers are ours; the emulator needs no word of them
    }
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({micros, false, index_, value});
}

uint8_t SoundDevice::InPort(uint16_t port) {
    ++busTicks_;
    if (!opl_ || port != kAdlibIndexPort) return 0xFF;
    // A stopped or masked timer raises no flag; bit 7 is added whenever either flag is set.
    for (int t = 0; t < 2; ++t) {
        if (!timerRunning_[t] || timerMasked_[t]) continue;
        const uint64_t period = (256u - timerCount_[t]) * kTimerTicks[t];
        if (busTicks_ - timerStart_[t] >= period) flags_ |= t == 0 ? 0x40 : 0x20;
    }
    uint8_t status = flags_;
    if (status & 0x60) status |= 0x80;
    return static_cast<uint8_t>(status | 0x06 | stuckBits_);
}

void SoundDevice::Speaker(int hertz, uint64_t micros) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({micros, true, hertz, 0});
}

void SoundDevice::Apply(const Event& e) {
    if (e.speaker) {
        if (e.a <= 0) {
            speakerStep_ = 0;
            return;
        }
        // The timer chip divides its clock by a whole number.
        const double divisor = std::clamp(std::floor(kPitClock / e.a), 1.0, 65535.0);
        speakerStep_ = kPitClock / divisor / kSampleRate;
        return;
    }
    if (opl_) opl_->write(e.a, e.b);
    quiet_ = false;
}

void SoundDevice::Render(int16_t* out, size_t count, uint64_t startMicros) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t done = 0;
    while (done < count) {
        const uint64_t now = startMicros + static_cast<uint64_t>(static_cast<double>(done) * 1000000.0 / kSampleRate);
        while (!events_.empty() && events_.front().micros <= now) {
            Apply(events_.front());
            events_.pop_front();
        }
        // Render up to the next event, in one piece.
        size_t run = count - done;
        if (!events_.empty()) {
            // With start 0 and the next event at 1000 us, until is 44.1, so 45 samples are
            // rendered in one piece and the event is applied before sample 45 (1020 us).
            const double until = static_cast<double>(events_.front().micros - startMicros) * (kSampleRate / 1000000.0);
            run = std::clamp<size_t>(static_cast<size_t>(std::ceil(until)) - done, 1, run);
        }
        int16_t* dst = out + done;
        if (opl_ && !quiet_) {
            opl_->update(dst, static_cast<int>(run));
            // Once the chip has fallen silent it stays so until the next write: skip
            // the emulation meanwhile (an idle program then costs next to nothing).
            quiet_ = run >= 64 && std::all_of(dst, dst + run, [](int16_t v) { return v == 0; });
        } else {
            std::fill_n(dst, run, int16_t{0});
        }
        if (speakerStep_ > 0) {
            for (size_t i = 0; i < run; ++i) {
                // The square wave is added on top of the chip's output and saturated to 16 bits,
                // and the phase is kept in [0, 1).
                const int s = dst[i] + (speakerPhase_ < 0.5 ? kSpeakerAmplitude : -kSpeakerAmplitude);
                dst[i] = static_cast<int16_t>(std::clamp(s, -32768, 32767));
                speakerPhase_ += speakerStep_;
                speakerPhase_ -= std::floor(speakerPhase_);
            }
        }
        done += run;
    }
    WriteWav(out, count);
}

void SoundDevice::RenderUntil(uint64_t micros) {
    if (live_) return;
    // renderedSamples_ counts samples from machine time 0; target is the index of the sample at
    // micros.
    const auto target = static_cast<uint64_t>(static_cast<double>(micros) * (kSampleRate / 1000000.0));
    if (!wav_) {
        // Nobody listens: keep the chip's state, skip the samples.
        std::lock_guard<std::mutex> lock(mutex_);
        while (!events_.empty() && events_.front().micros <= micros) {
            Apply(events_.front());
            events_.pop_front();
        }
        renderedSamples_ = std::max(renderedSamples_, target);
        return;
    }
    while (renderedSamples_ < target) {
        // Chunks of at most 4096 samples bound scratch_. Each chunk starts at the machine time of
        // its first sample, rounded to a microsecond.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(target - renderedSamples_, 4096));
        scratch_.resize(n);
        const auto start = static_cast<uint64_t>(std::llround(static_cast<double>(renderedSamples_) * (1000000.0 / kSampleRate)));
        Render(scratch_.data(), n, start);
        renderedSamples_ += n;
    }
}

bool SoundDevice::OpenWav(const std::string& path, std::string* error) {
    CloseWav();
    wav_ = std::fopen(path.c_str(), "wb");
    if (!wav_) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t header[44];
    // A placeholder header with zero length; CloseWav rewrites it once the count is known.
    WavHeader(header, 0);
    std::fwrite(header, 1, sizeof header, wav_);
    wavSamples_ = 0;
    return true;
}

void SoundDevice::WriteWav(const int16_t* samples, size_t count) {
    if (!wav_) return;
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) PutLe16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
    std::fwrite(bytes.data(), 1, bytes.size(), wav_);
    wavSamples_ += count;
}

void SoundDevice::CloseWav() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wav_) return;
    uint8_t header[44];
    // The sample count is capped at 0x7FFFFFF0 / 2 so that the data size, and 36 plus it, fit the
    // 32-bit header fields.
    WavHeader(header, static_cast<uint32_t>(std::min<uint64_t>(wavSamples_, 0x7FFFFFF0u / 2)));
    std::fseek(wav_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, wav_);
    std::fclose(wav_);
    wav_ = nullptr;
}

}  // namespace qm
