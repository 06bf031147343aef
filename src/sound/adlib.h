// Sound effects: the AdLib card's patches (the interface sounds and the scene sounds)
// and, for the scene sounds when no card is in use, the PC speaker.
//
// Every AdLib effect does nothing when the card is not in use (adlibInUse false): then no
// port is touched at all.
#pragma once

#include <cstdint>
#include <iostream>

namespace qm {

class Machine;

// Register groups of a patch, in the order they are written; group g for channel c is
// register kAdlibGroupBase[g] + c.
inline constexpr uint8_t kAdlibGroupBase[10] = {0x20, 0x40, 0x60, 0x80, 0xA0, 0x23, 0x43, 0x63, 0x83, 0xB0};

using AdlibPatch = uint8_t[10];
inline constexpr AdlibPatch kSuccessPatch = {0x01, 0x10, 0x1E, 0xFF, 0x98, 0x01, 0x00, 0xC5, 0xBE, 0x32};
inline constexpr AdlibPatch kErrorPatch = {0x01, 0x10, 0x1E, 0xFF, 0x98, 0x01, 0x00, 0xC5, 0xBE, 0x31};
inline constexpr AdlibPatch kClickPatch = {0x01, 0x10, 0x1E, 0xFF, 0x98, 0x01, 0x00, 0xFC, 0xBE, 0x31};
inline constexpr AdlibPatch kBeepPatch = {0x01, 0x10, 0x1E, 0xFF, 0xF7, 0x01, 0x00, 0xF6, 0xBE, 0x32};
inline constexpr AdlibPatch kPhaserPatch = {0x01, 0x10, 0xFE, 0xFF, 0x00, 0x01, 0x00, 0xF6, 0xBE, 0x32};

// Writes a register: the index to port 388h, six status reads as the wait, the value to
// port 389h, thirty-six status reads.
void WriteAdlibRegister(Machine& machine, uint8_t reg, uint8_t value);

// The timer test of the card; sets adlibInUse and writes "Adlib card detected." on its
// own line (to the console, or out) when a card answers. Call it only while adlibInUse
// is still true.
void DetectAdlib(Machine& machine, bool& adlibInUse, std::ostream& out = std::cout);
// Clears every register, every operator at its lowest volume.
void InitAdlib(Machine& machine, bool adlibInUse);
// Every register of the ten groups, channels 0 to 2, to 0.
void SilenceAdlib(Machine& machine, bool adlibInUse);

// The interface sounds.
void SuccessSound(Machine& machine, bool adlibInUse);
void ErrorSound(Machine& machine, bool adlibInUse);
void ClickSound(Machine& machine, bool adlibInUse);

// The scene sounds on the card.
void BeepSound(Machine& machine, bool adlibInUse);
void MusicSound(Machine& machine, bool adlibInUse);
void AlarmSound(Machine& machine, bool adlibInUse);
void PhaserSound(Machine& machine, bool adlibInUse);
void ReversePhaserSound(Machine& machine, bool adlibInUse);

// The scene sounds on the PC speaker.
void SpeakerBeep(Machine& machine);
void SpeakerBlip(Machine& machine);
void SpeakerMusic(Machine& machine);
void SpeakerAlarm(Machine& machine);
void SpeakerPhaser(Machine& machine);
void SpeakerReversePhaser(Machine& machine);

// A scene sound as its text variable plays it: on the card when it is in use, otherwise
// on the speaker.
enum class SceneSound { Beep, Blip, Music, Alarm, Phaser, ReversePhaser };
void PlaySceneSound(Machine& machine, bool adlibInUse, SceneSound sound);

}  // namespace qm
