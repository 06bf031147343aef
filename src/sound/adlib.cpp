/*
 * Plays the program's sounds either through the card behind kAdlibIndexPort and kAdlibDataPort or
 * through the PC speaker, all by way of Machine. Every card register write sends the index, then
 * the value, padding each with status-port reads that serve only as delays. DetectAdlib sets
 * adlibInUse, and every card routine returns at once when it is false. PlaySceneSound picks the
 * card sound or the speaker sound for each SceneSound.
 */
#include "sound/adlib.h"


#include "platform/machine.h"

namespace qm {

namespace {

// Only the time taken matters: each value read is discarded.
void StatusReads(Machine& m, int count) {
    for (int i = 0; i < count; ++i) (void)m.InPort(kAdlibIndexPort);
}

// A register write of the detection, with 36 status reads after the index and after
// the value.
void DetectionWrite(Machine& m, uint8_t reg, uint8_t value) {
    m.OutPort(kAdlibIndexPort, reg);
    StatusReads(m, 36);
    m.OutPort(kAdlibDataPort, value);
    StatusReads(m, 36);
}

// Silences first, then writes patch[g] to the three registers kAdlibGroupBase[g] to
// kAdlibGroupBase[g] + 2, so 30 writes a patch.
void PlayPatch(Machine& m, const AdlibPatch& patch) {
    SilenceAdlib(m, true);
    for (int g = 0; g < 10; ++g)
        for (int c = 0; c < 3; ++c) WriteAdlibRegister(m, static_cast<uint8_t>(kAdlibGroupBase[g] + c), patch[g]);
}

// s runs 25 down to 0 (down) or 0 up to 25, giving 26 steps of about 25 ms; group 4 gets 10 * s (0
// to 250, within a byte), the other groups their kPhaserPatch entry.
void Phaser(Machine& m, bool down) {
    SilenceAdlib(m, true);
    for (int i = 0; i <= 25; ++i) {
        const int s = down ? 25 - i : i;
        for (int g = 0; g < 10; ++g)
            WriteAdlibRegister(m, kAdlibGroupBase[g], g == 4 ? static_cast<uint8_t>(10 * s) : kPhaserPatch[g]);
        m.CalibratedDelay(25);
        WriteAdlibRegister(m, 0xB0, 0);  // key off
    }
    SilenceAdlib(m, true);
}

// Leaves the speaker sounding; the caller ends the sequence with NoSound.
void Tone(Machine& m, int hertz, unsigned milliseconds) {
    m.Sound(hertz);
    m.CalibratedDelay(milliseconds);
}

}  // namespace

// Waits 6 reads after the index, which is shorter than the 36 that DetectionWrite uses.
void WriteAdlibRegister(Machine& m, uint8_t reg, uint8_t value) {
    m.OutPort(kAdlibIndexPort, reg);
    StatusReads(m, 6);
    m.OutPort(kAdlibDataPort, value);
    StatusReads(m, 36);
}

// Overwrites adlibInUse whatever it held, and prints only when the card is found.
void DetectAdlib(Machine& m, bool& adlibInUse, std::ostream& out) {
    DetectionWrite(m, 0x04, 0x60);  // reset both timers
    DetectionWrite(m, 0x04, 0x80);  // reset the interrupt flags
    const uint8_t before = m.InPort(kAdlibIndexPort);
    DetectionWrite(m, 0x02, 0xFF);  // timer 1 count
    DetectionWrite(m, 0x04, 0x21);  // start timer 1
    // 180 reads give timer 1 time to run out before the status is read again.
    StatusReads(m, 5 * 36);
    const uint8_t after = m.InPort(kAdlibIndexPort);
    DetectionWrite(m, 0x04, 0x60);
    DetectionWrite(m, 0x04, 0x80);
    // Found only if the three top status bits are clear before the timer and read exactly 0xC0
    // after it.
    adlibInUse = (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
    if (adlibInUse) out << "Adlib card detected.\n" << std::flush;
}

void InitAdlib(Machine& m, bool adlibInUse) {
    if (!adlibInUse) return;
    // Writes 245 registers: 0x3F to 0x40–0x55, and 0 to all the rest.
    for (int r = 0x01; r <= 0xF5; ++r) WriteAdlibRegister(m, static_cast<uint8_t>(r), r >= 0x40 && r <= 0x55 ? 0x3F : 0);
}

void SilenceAdlib(Machine& m, bool adlibInUse) {
    if (!adlibInUse) return;
    for (uint8_t base : kAdlibGroupBase)
        for (int c = 0; c < 3; ++c) WriteAdlibRegister(m, static_cast<uint8_t>(base + c), 0);
}

void SuccessSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) PlayPatch(m, kSuccessPatch);
}

void ErrorSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) PlayPatch(m, kErrorPatch);
}

void ClickSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) PlayPatch(m, kClickPatch);
}

void BeepSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) PlayPatch(m, kBeepPatch);
}

void MusicSound(Machine& m, bool adlibInUse) {
    if (!adlibInUse) return;
    for (int i = 0; i < 5; ++i) {
        PlayPatch(m, kBeepPatch);
        m.CalibratedDelay(100);
    }
}

// Four rounds of 200 + 425 ms of delays each, plus the patch writes.
void AlarmSound(Machine& m, bool adlibInUse) {
    if (!adlibInUse) return;
    for (int i = 0; i < 4; ++i) {
        SuccessSound(m, true);
        m.CalibratedDelay(200);
        ErrorSound(m, true);
        m.CalibratedDelay(425);
    }
}

void PhaserSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) Phaser(m, true);
}

void ReversePhaserSound(Machine& m, bool adlibInUse) {
    if (adlibInUse) Phaser(m, false);
}

void SpeakerBeep(Machine& m) {
    Tone(m, 1000, 75);
    m.NoSound();
    m.CalibratedDelay(75);
}

void SpeakerBlip(Machine& m) {
    Tone(m, 50, 25);
    m.NoSound();
    m.CalibratedDelay(10);
}

void SpeakerMusic(Machine& m) {
    for (int i = 0; i < 4; ++i) {
        // Each round sounds 1300 down to 700 Hz in 100 Hz steps (7 tones), then 850 and 950: 9
        // tones of 10 ms.
        for (int hz = 1300; hz >= 700; hz -= 100) Tone(m, hz, 10);
        Tone(m, 850, 10);
        Tone(m, 950, 10);
    }
    m.NoSound();
}

void SpeakerAlarm(Machine& m) {
    for (int i = 0; i < 4; ++i) {
        Tone(m, 320, 200);
        Tone(m, 160, 425);
    }
    m.NoSound();
}

void SpeakerPhaser(Machine& m) {
    // 123 tones, from 2500 Hz down to 60 Hz, of 2 ms each.
    for (int i = 125; i >= 3; --i) Tone(m, 20 * i, 2);
    m.NoSound();
}

void SpeakerReversePhaser(Machine& m) {
    for (int i = 3; i <= 125; ++i) Tone(m, 20 * i, 2);
    m.NoSound();
}

// A value outside these six cases plays nothing.
void PlaySceneSound(Machine& m, bool adlibInUse, SceneSound sound) {
    switch (sound) {
        case SceneSound::Beep: adlibInUse ? BeepSound(m, true) : SpeakerBeep(m); break;
        case SceneSound::Blip: adlibInUse ? ClickSound(m, true) : SpeakerBlip(m); break;
        case SceneSound::Music: adlibInUse ? MusicSound(m, true) : SpeakerMusic(m); break;
        case SceneSound::Alarm: adlibInUse ? AlarmSound(m, true) : SpeakerAlarm(m); break;
        case SceneSound::Phaser: adlibInUse ? PhaserSound(m, true) : SpeakerPhaser(m); break;
        case SceneSound::ReversePhaser: adlibInUse ? ReversePhaserSound(m, true) : SpeakerReversePhaser(m); break;
    }
}

}  // namespace qm
