// The AdLib effects: their register writes, order and timing; card detection; the PC
// speaker; and what they sound like, through the WAV copy of the audio output.
#include "sound/adlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace qm {
namespace {

// Builds a headless machine with an empty script and a default date. Each test takes a fresh one
// so that logs, port counts and the clock do not carry over between tests.
std::unique_ptr<Machine> NewMachine() {
    return std::make_unique<Machine>(std::make_unique<HeadlessBackend>(std::vector<ScriptAction>{}, DateTime{}));
}

// Turns logging on, so every register write is recorded in Log() with its register, value and time
// in microseconds.
std::unique_ptr<Machine> LoggingMachine() {
    auto m = NewMachine();
    m->sound.SetLogging(true);
    return m;
}

using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

// Keeps only the register and value of each logged write and drops the time, so a comparison
// checks the order and content of writes but not their timing.
Writes RegisterWrites(const Machine& m) {
    Writes w;
    for (const auto& l : m.sound.Log()) w.emplace_back(l.reg, l.value);
    return w;
}

// What playing a patch writes: silence on every group and channel, then the patch.
Writes PatchWrites(const AdlibPatch& patch) {
    // The first loop writes 0 to registers base+0 to base+2 for every group base. The second loop
    // writes patch[g] to those same registers for the first ten groups, so all three channels get
    // the same patch value.
    Writes w;
    for (uint8_t base : kAdlibGroupBase)
        for (int c = 0; c < 3; ++c) w.emplace_back(static_cast<uint8_t>(base + c), 0);
    for (int g = 0; g < 10; ++g)
        for (int c = 0; c < 3; ++c) w.emplace_back(static_cast<uint8_t>(kAdlibGroupBase[g] + c), patch[g]);
    return w;
}

// Every effect is called with the card in use (true). This matches the 60 writes that PatchWrites
// builds: 30 silencing and 30 patch values.
TEST(Adlib, EachInterfaceSoundSilencesThenWritesItsPatch) {
    struct Case {
        const char* name;
        void (*effect)(Machine&, bool);
        const AdlibPatch& patch;
    };
    const Case cases[] = {
        {"success", SuccessSound, kSuccessPatch},
        {"error", ErrorSound, kErrorPatch},
        {"click", ClickSound, kClickPatch},
        {"beep", BeepSound, kBeepPatch},
    };
    // A new machine for each case keeps one effect's log and port count out of the next case; 60
    // writes at 44 accesses each gives 2640.
    for (const Case& c : cases) {
        auto m = LoggingMachine();
        c.effect(*m, true);
        EXPECT_EQ(RegisterWrites(*m), PatchWrites(c.patch)) << c.name;
        // Each register write is an index, 6 status reads, a value, 36 status reads.
        EXPECT_EQ(m->sound.PortAccesses(), 60u * 44) << c.name;
    }
}

TEST(Adlib, PatchPitches) {
    // Block 4 and the frequency number from groups 5 and 10: f = F x 49716 / 2^16.
    struct Case {
        const AdlibPatch& patch;
        int fnumber;
        double hertz;
    };
    for (Case c : {Case{kSuccessPatch, 664, 504}, Case{kErrorPatch, 408, 310}, Case{kBeepPatch, 759, 576}}) {
        // Group 10's value (patch[9]) holds the top two bits of the 10-bit frequency number in
        // bits 0 and 1, the block in bits 2 to 4 and key-on in bit 5. Group 5's value (patch[4])
        // holds the low eight bits.
        const int f = (c.patch[9] & 3) << 8 | c.patch[4];
        EXPECT_EQ(f, c.fnumber);
        EXPECT_EQ((c.patch[9] >> 2) & 7, 4);
        EXPECT_TRUE(c.patch[9] & 0x20);  // key on
        // Worked through: 664 x 49716 / 65536 gives about 503.7 Hz, 408 gives 309.5 Hz and 759
        // gives 575.8 Hz, each within 1 Hz of the listed pitch.
        EXPECT_NEAR(f * 49716.0 / 65536.0, c.hertz, 1.0);
    }
}

TEST(Adlib, MusicRetriggersTheBeepFiveTimesAHundredMillisecondsApart) {
    auto m = LoggingMachine();
    MusicSound(*m, true);
    std::vector<uint64_t> keyOns;
    for (const auto& l : m->sound.Log())
        if (l.reg == 0xB2 && l.value == kBeepPatch[9]) keyOns.push_back(l.micros);
    ASSERT_EQ(keyOns.size(), 5u);
    for (size_t i = 1; i < keyOns.size(); ++i) EXPECT_EQ(keyOns[i] - keyOns[i - 1], 100000u);
    // Each of the five retriggers logs the full 60-write silence-and-patch sequence, with no other
    // writes in between.
    EXPECT_EQ(m->sound.Log().size(), 5u * 60);
}

TEST(Adlib, PhaserWritesTwentySixStepsOnChannelZero) {
    for (bool down : {true, false}) {
        auto m = LoggingMachine();
        // The effect's duration is measured from t0, so any time the machine had already used is
        // not counted.
        const uint64_t t0 = m->Micros();
        down ? PhaserSound(*m, true) : ReversePhaserSound(*m, true);
        const auto& log = m->sound.Log();
        // Silence (30), 26 steps of 10 patch writes and a key off, silence (30).
        ASSERT_EQ(log.size(), 30u + 26 * 11 + 30);
        std::vector<int> fnumbers;
        for (size_t step = 0; step < 26; ++step) {
            // Step k starts after the 30 opening silence writes plus 11 writes for each earlier
            // step. Within a step, entry 9 is the key-on register and entry 10 the key-off.
            const size_t at = 30 + step * 11;
            for (int g = 0; g < 10; ++g) EXPECT_EQ(log[at + g].reg, kAdlibGroupBase[g]);  // channel 0 only
            // 0x32 means high frequency bits 2, block 4 and key on, so each step's frequency
            // number is 512 plus the group-5 value.
            EXPECT_EQ(log[at + 9].value, 0x32);
            fnumbers.push_back((log[at + 9].value & 3) << 8 | log[at + 4].value);
            EXPECT_EQ(log[at + 10].reg, 0xB0);
            EXPECT_EQ(log[at + 10].value, 0);
            EXPECT_EQ(log[at + 10].micros - log[at + 9].micros, 25000u);
        }
        // The sweep covers 250 frequency units over 26 steps: 762 down to 512 for the phaser, the
        // reverse for the other effect.
        EXPECT_EQ(fnumbers.front(), down ? 762 : 512);
        EXPECT_EQ(fnumbers.back(), down ? 512 : 762);
        // Only the 26 waits of 25 ms add time (650 ms in total); the silencing at each end takes
        // none.
        EXPECT_EQ(m->Micros() - t0, 26u * 25000);
    }
}

TEST(Adlib, AlarmTakesAboutTwoAndAHalfSeconds) {
    auto m = LoggingMachine();
    AlarmSound(*m, true);
    // The clock is compared as an absolute value, so a new machine is expected to start at zero.
    // Four rounds of 200 ms plus 425 ms make 2,500,000 microseconds.
    EXPECT_EQ(m->Micros(), 4u * (200 + 425) * 1000);
    // Eight patch plays at 60 writes each give 480 log entries.
    EXPECT_EQ(m->sound.Log().size(), 8u * 60);
}

TEST(Adlib, InitClearsEveryRegisterAndLevelsAtTheLowestVolume) {
    auto m = LoggingMachine();
    InitAdlib(*m, true);
    const auto w = RegisterWrites(*m);
    ASSERT_EQ(w.size(), 0xF5u);
    // One write for each register from 0x01 to 0xF5 (245 writes, checked by count and by the two
    // ends). The operator level registers 0x40 to 0x55 get 0x3F and every other register gets 0.
    for (const auto& [reg, value] : w) EXPECT_EQ(value, reg >= 0x40 && reg <= 0x55 ? 0x3F : 0) << int(reg);
    EXPECT_EQ(w.front().first, 0x01);
    EXPECT_EQ(w.back().first, 0xF5);
}

// Passing false means no card is in use. Every effect, including init and silence, must then leave
// the ports untouched.
TEST(Adlib, WithoutTheCardInUseNoPortIsTouched) {
    auto m = NewMachine();
    for (auto effect : {InitAdlib, SilenceAdlib, SuccessSound, ErrorSound, ClickSound, BeepSound, MusicSound,
                        AlarmSound, PhaserSound, ReversePhaserSound})
        effect(*m, false);
    EXPECT_EQ(m->sound.PortAccesses(), 0u);
}

// On the emulated card, detection prints one line and leaves inUse set.
TEST(Adlib, DetectionFindsTheEmulatedCard) {
    auto m = NewMachine();
    bool inUse = true;
    testing::internal::CaptureStdout();
    DetectAdlib(*m, inUse);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adlib card detected.\n");
    EXPECT_TRUE(inUse);
}

TEST(Adlib, DetectionFindsNoCardWithoutTheEmulatorOrWithWrongStatus) {
    // The machine reads the variable when it is built. Unsetting it straight away keeps it from
    // affecting machines in later tests.
    setenv("QUILMAP_NO_ADLIB", "1", 1);
    auto none = NewMachine();
    unsetenv("QUILMAP_NO_ADLIB");
    // With no card present, the index port reads as all ones.
    EXPECT_EQ(none->InPort(kAdlibIndexPort), 0xFF);
    // A status whose top bits are set before the timer starts: no card, whatever the
    // second reading says.
    auto odd = NewMachine();
    // A status that already has bit 5 set before any timer runs must count as no card.
    odd->sound.SetStuckStatusBits(0x20);
    for (Machine* m : {none.get(), odd.get()}) {
        bool inUse = true;
        testing::internal::CaptureStdout();
        DetectAdlib(*m, inUse);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_FALSE(inUse);
    }
}

TEST(Adlib, StatusFollowsTheTimers) {
    SoundDevice dev;
    // Talks to the device directly: each register write is an index write and then a data write,
    // both at time 0.
    auto write = [&](uint8_t reg, uint8_t value) {
        dev.OutPort(kAdlibIndexPort, reg, 0);
        dev.OutPort(kAdlibDataPort, value, 0);
    };
    // Register 4: 0x60 masks and stops both timers, then 0x80 clears the status flags, leaving
    // bits 5 to 7 of the status at zero.
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0);
    write(0x02, 0xFE);  // two counts: 160 port accesses
    // 0x21 starts timer 1 and keeps timer 2 masked. 256 - 0xFE gives the two counts; each count
    // lasts 80 port accesses.
    write(0x04, 0x21);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0) << i;
    for (int i = 0; i < 10; ++i) dev.InPort(kAdlibIndexPort);
    // After 160 further reads the status shows the IRQ bit and the timer-1 flag (0xC0). Timer 2
    // stays clear because it is masked.
    EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0xC0);
    write(0x04, 0x80);  // flags reset; the timer overflows again a period later
    EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0);
    for (int i = 0; i < 160; ++i) dev.InPort(kAdlibIndexPort);
    EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0xC0);
    write(0x04, 0x60);  // stopped and masked: no more flags
    write(0x04, 0x80);
    for (int i = 0; i < 1000; ++i) dev.InPort(kAdlibIndexPort);
    EXPECT_EQ(dev.InPort(kAdlibIndexPort) & 0xE0, 0);
}

// --- what it sounds like --------------------------------------------------------------

struct Wav {
    // Sample rate in hertz as read from the header; it stays 0 when the file could not be parsed.
    int rate = 0;
    std::vector<int16_t> samples;
};

// Expects the plain 44-byte header: the rate is at bytes 24 to 27 and the data length at bytes 40
// to 43, both little-endian. The channel count is not read, so every 16-bit value after the header
// becomes one sample.
Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    Wav w;
    // A missing file, a file shorter than 44 bytes or a file without the RIFF tag returns an empty
    // Wav with rate 0.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
    w.rate = b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24;
    const uint32_t bytes = b[40] | b[41] << 8 | b[42] << 16 | static_cast<uint32_t>(b[43]) << 24;
    // Stops at the data length or at the end of the file, whichever comes first; a single odd
    // trailing byte is dropped.
    for (size_t i = 44; i + 1 < b.size() && i < 44 + bytes; i += 2)
        w.samples.push_back(static_cast<int16_t>(b[i] | b[i + 1] << 8));
    return w;
}

// The fundamental of a stretch of sound, by autocorrelation, between 150 and 2000 Hz.
double Pitch(const std::vector<int16_t>& s, size_t from, size_t length, int rate) {
    // Lags cover periods from 1/2000 s to 1/150 s; at 48000 Hz, for example, that is lags 24 to
    // 320.
    const int minLag = rate / 2000, maxLag = rate / 150;
    double best = -1;
    int bestLag = 0;
    // The correlation is computed one lag past maxLag, so the peak test and the interpolation can
    // read r[lag + 1]. The caller must provide from + length + maxLag + 1 samples, because indices
    // are not checked.
    std::vector<double> r(maxLag + 2, 0);
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (size_t i = from; i < from + length; ++i) sum += static_cast<double>(s[i]) * s[i + lag];
        r[lag] = sum;
    }
    // The first strong peak: octave errors are avoided by taking the first lag whose
    // correlation comes within 10% of the largest.
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[lag]);
    // Starting at minLag + 1 keeps r[lag - 1] within the computed range. A lag qualifies only if
    // it is a local maximum.
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            bestLag = lag;
            break;
        }
    // Returns 0 when no lag reaches the 90% threshold as a local peak.
    if (!bestLag) return 0;
    const double a = r[bestLag - 1], b = r[bestLag], c = r[bestLag + 1];
    // Fits a parabola through the three correlations to find a fractional lag. With a = 8, b = 10
    // and c = 6, shift = 2 / -12, which is about -0.17, so the peak sits slightly below bestLag.
    const double shift = (a - c) / (2 * (a - 2 * b + c));
    return rate / (bestLag + shift);
}

double Loudness(const std::vector<int16_t>& s, size_t from, size_t length) {
    double sum = 0;
    for (size_t i = from; i < from + length && i < s.size(); ++i) sum += std::abs(s[i]);
    // Divides by the requested length even when the stretch is cut short at the end of the
    // samples, so a short stretch reads as quieter.
    return sum / static_cast<double>(length);
}

// Plays one effect with 50 ms of silence before and 300 ms after, then returns the WAV that the
// machine wrote to QM_TEST_OUTPUT_DIR/sound/NAME.wav.
Wav Record(const std::string& name, void (*play)(Machine&)) {
    const std::string dir = std::string(QM_TEST_OUTPUT_DIR) + "/sound";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".wav";
    setenv("QUILMAP_AUDIO_WAV", path.c_str(), 1);
    {
        auto m = NewMachine();
        // The variable is taken when the machine is built, so it is cleared at once and the next
        // test's machine does not write to the same file.
        unsetenv("QUILMAP_AUDIO_WAV");
        m->Delay(50);
        play(*m);
        m->Delay(300);
    }
    // The inner block has already destroyed the machine, so the file is read only after its writer
    // is gone.
    return ReadWav(path);
}

TEST(SoundOutput, EffectsSoundAtTheirPitch) {
    struct Case {
        const char* name;
        void (*play)(Machine&);
        double hertz;
    };
    const Case cases[] = {
        {"beep", [](Machine& m) { BeepSound(m, true); }, 576},
        {"success", [](Machine& m) { SuccessSound(m, true); }, 504},
        {"error", [](Machine& m) { ErrorSound(m, true); }, 310},
        {"speaker-beep", [](Machine& m) { SpeakerBeep(m); }, 1000},
    };
    for (const Case& c : cases) {
        const Wav w = Record(c.name, c.play);
        ASSERT_EQ(w.rate, SoundDevice::kSampleRate) << c.name;
        // The first 50 ms are silent, then the note sounds.
        const size_t start = static_cast<size_t>(w.rate) * 50 / 1000;
        ASSERT_GT(w.samples.size(), start + 8000) << c.name;
        // The 10-sample margin before the note keeps the silence check clear of the first samples
        // of the attack.
        EXPECT_LT(Loudness(w.samples, 0, start - 10), 1.0) << c.name;
        EXPECT_GT(Loudness(w.samples, start + 200, 2000), 300.0) << c.name;
        // The pitch is measured over 2048 samples starting 400 samples into the note, with a
        // tolerance of 2%. For the beep that means 576 plus or minus 11.5 Hz.
        EXPECT_NEAR(Pitch(w.samples, start + 400, 2048, w.rate), c.hertz, c.hertz * 0.02) << c.name;
    }
}

TEST(SoundOutput, TheWavCoversTheVirtualTimeAndASilentProgramWritesSilence) {
    const Wav w = Record("silence", [](Machine& m) { m.Delay(1000); });
    // 50 ms + 1000 ms + 300 ms makes 1.35 s of virtual time, and the file holds that many samples
    // to within 2.
    EXPECT_NEAR(static_cast<double>(w.samples.size()), SoundDevice::kSampleRate * 1.35, 2.0);
    EXPECT_EQ(Loudness(w.samples, 0, w.samples.size()), 0.0);
}

TEST(SoundOutput, PhaserSweepsDownward) {
    const Wav w = Record("phaser", [](Machine& m) { PhaserSound(m, true); });
    const size_t start = static_cast<size_t>(w.rate) * 50 / 1000;
    // By the patch formula, the ends of the sweep are 762 x 49716 / 65536 (about 578 Hz) and 512
    // (about 388 Hz). The late measurement at 600 ms falls near the end of the 650 ms sweep.
    const double early = Pitch(w.samples, start + 50, 800, w.rate);
    const double late = Pitch(w.samples, start + static_cast<size_t>(w.rate) * 600 / 1000, 800, w.rate);
    EXPECT_NEAR(early, 578, 15);
    EXPECT_NEAR(late, 390, 15);
}

TEST(SoundOutput, SpeakerEffectsTakeTheirTime) {
    struct Case {
        void (*play)(Machine&);
        uint64_t millis;
    };
    // Expected durations in milliseconds: music is 360 and alarm is 2500. Each phaser is 246,
    // checked against the absolute clock of a new machine.
    for (Case c : {Case{SpeakerBeep, 150}, Case{SpeakerBlip, 35}, Case{SpeakerMusic, 4 * 9 * 10},
                   Case{SpeakerAlarm, 4 * 625}, Case{SpeakerPhaser, 123 * 2}, Case{SpeakerReversePhaser, 123 * 2}}) {
        auto m = NewMachine();
        c.play(*m);
        EXPECT_EQ(m->Micros(), c.millis * 1000);
    }
}

}  // namespace
}  // namespace qm
