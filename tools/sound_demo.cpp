// qm-sound-demo [--speaker]: plays every sound effect once, naming each on the console,
// on the AdLib card (or, with --speaker or without a card, the scene sounds on the PC
// speaker). With QUILMAP_AUDIO_WAV=FILE the whole performance is also written to FILE.
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "sound/adlib.h"

int main(int argc, char** argv) {
    // Any first argument other than "--speaker" ends here, including help, so past this check an
    // extra argument can only be "--speaker".
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                     std::strcmp(argv[1], "--speaker") != 0)) {
        // Help prints to stdout and returns 0; an unknown argument prints the usage to stderr and
        // returns 2.
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs("usage: qm-sound-demo [--speaker]\n", help ? stdout : stderr);
        if (help)
            std::fputs("Plays every sound effect, naming each: on the AdLib card, or with --speaker on\n"
                       "the PC speaker. QUILMAP_AUDIO_WAV=FILE also writes them to FILE.\n",
                       stdout);
        return help ? 0 : 2;
    }
    // This relies on the check above: a second argv entry can only be "--speaker" here.
    const bool speaker = argc > 1;
    return qm::RunProgram([speaker] {
        auto machine = qm::CreateMachine("qm-sound-demo", "Quillmap sound test");
        qm::Machine& m = *machine;
        // The AdLib path is tried only without --speaker, and its result decides which device
        // every later call uses.
        bool adlib = !speaker;
        if (adlib) qm::DetectAdlib(m, adlib);
        qm::InitAdlib(m, adlib);
        struct Effect {
            const char* name;
            void (*play)(qm::Machine&, bool);
        };
        const Effect interface[] = {{"success", qm::SuccessSound}, {"error", qm::ErrorSound}, {"click", qm::ClickSound}};
        // The interface sounds play only when the AdLib path is in use; the speaker path plays the
        // scene sounds alone.
        if (adlib) {
            for (const Effect& e : interface) {
                std::printf("%s\n", e.name);
                // Flushing prints the name before its sound starts, even when stdout is buffered.
                std::fflush(stdout);
                e.play(m, true);
                m.Delay(1000);
            }
        }
        const struct {
            const char* name;
            qm::SceneSound sound;
        } scene[] = {{"$BEEP$", qm::SceneSound::Beep},     {"$BLIP$", qm::SceneSound::Blip},
                     {"$MUSIC$", qm::SceneSound::Music},   {"$ALARM$", qm::SceneSound::Alarm},
                     {"$PHASER$", qm::SceneSound::Phaser}, {"$REVPHASER$", qm::SceneSound::ReversePhaser}};
        for (const auto& s : scene) {
            std::printf("%s\n", s.name);
            std::fflush(stdout);
            qm::PlaySceneSound(m, adlib, s.sound);
            m.Delay(1000);
        }
        // Runs once, after the last scene sound, to quiet the chosen device before returning.
        qm::SilenceAdlib(m, adlib);
        return 0;
    });
}
