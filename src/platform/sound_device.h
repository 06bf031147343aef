// The sound hardware of the machine: an AdLib card (an OPL2 chip behind ports 388h and
// 389h) and the PC speaker.
//
// Register writes go to an OPL2 emulator. The emulator does not model the status port,
// so status reads are answered here from the timer writes seen so far, with time counted
// in port accesses (each about a microsecond on the old bus): timer 1 expires 80 us per
// count after it is started, timer 2 320 us per count. Without the emulator the port
// reads as FFh, as an empty bus does, and no card is found.
//
// Every write and every speaker change is kept with the machine time at which it was
// made, and the samples are rendered in order of that time, so that timed sequences
// (a phaser sweep) sound as they were played. Rendering happens either on an audio
// thread (live output) or on the caller's thread up to a given time (headless runs and
// the WAV copy); both go through Render.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Copl;

namespace qm {

constexpr uint16_t kAdlibIndexPort = 0x388;  // index on write, status on read
constexpr uint16_t kAdlibDataPort = 0x389;

class SoundDevice {
public:
    static constexpr int kSampleRate = 44100;

    // With emulate false there is no card: the ports read FFh and writes go nowhere.
    explicit SoundDevice(bool emulate = true);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool HasCard() const { return opl_ != nullptr; }

    // Port access at machine time micros.
    void OutPort(uint16_t port, uint8_t value, uint64_t micros);
    uint8_t InPort(uint16_t port);

    // The PC speaker: a square wave of the frequency (as the timer chip divides it), or
    // off for 0.
    void Speaker(int hertz, uint64_t micros);

    // Renders samples for machine time start, start + 1/rate, ... applying every event
    // due by each sample. Thread-safe.
    void Render(int16_t* out, size_t count, uint64_t startMicros);

    // --- synchronous rendering (no audio thread) ------------------------------------
    // Renders everything up to machine time micros into the sinks (the WAV file).
    void RenderUntil(uint64_t micros);
    // Live output renders on its own thread; then RenderUntil does nothing.
    void SetLive(bool live) { live_ = live; }
    bool Live() const { return live_; }

    // --- a copy of everything played, as a 16-bit mono WAV file ---------------------
    bool OpenWav(const std::string& path, std::string* error);
    void CloseWav();

    // --- for tests ------------------------------------------------------------------
    struct LoggedWrite {
        uint64_t micros;
        uint8_t reg;
        uint8_t value;
    };
    // Register writes made so far (reg, value, time), when logging is on.
    void SetLogging(bool on) { logging_ = on; }
    const std::vector<LoggedWrite>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    uint64_t PortAccesses() const { return busTicks_; }
    // Status bits that a misbehaving card shows whatever the timers do.
    void SetStuckStatusBits(uint8_t bits) { stuckBits_ = bits; }

private:
    struct Event {
        uint64_t micros;
        bool speaker;
        int a, b;  // register and value, or frequency
    };
    void Apply(const Event& e);
    void WriteWav(const int16_t* samples, size_t count);

    // Port logic (the caller's thread).
    uint8_t index_ = 0;
    uint64_t busTicks_ = 0;
    uint8_t timerCount_[2] = {0, 0};
    bool timerRunning_[2] = {false, false};
    bool timerMasked_[2] = {false, false};
    uint64_t timerStart_[2] = {0, 0};
    uint8_t flags_ = 0;
    uint8_t stuckBits_ = 0;
    bool logging_ = false;
    std::vector<LoggedWrite> log_;

    // Rendering state, guarded by mutex_.
    std::mutex mutex_;
    std::unique_ptr<Copl> opl_;
    std::deque<Event> events_;
    bool quiet_ = false;  // the chip is silent and nothing was written since
    double speakerPhase_ = 0;
    double speakerStep_ = 0;  // cycles per sample; 0 = off
    uint64_t renderedSamples_ = 0;
    bool haveStart_ = false;
    uint64_t startMicros_ = 0;
    bool live_ = false;
    std::vector<int16_t> scratch_;

    FILE* wav_ = nullptr;
    uint64_t wavSamples_ = 0;
};

}  // namespace qm
