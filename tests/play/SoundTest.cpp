/*
 * Checks the sound side of the game from three directions. Scripted runs and a hand-built room
 * step a scene and then ask a SoundObserver what that step should sound like. The text formats for
 * effects and music are parsed, both when right and when wrong, and the built-in samples are held
 * to length and loudness limits. The mixer is fed tiny hand-made sample lists whose sums can be
 * worked out on paper. In the scene tests the order is step first, observe after, with the
 * observer made before the first step it should hear.
 */
#include "content/Level.h"
#include "host/InputScript.h"
#include "host/Music.h"
#include "host/Session.h"
#include "host/SoundMixer.h"
#include "host/SoundObserver.h"
#include "host/Synth.h"
#include "host/Trace.h"
#include "host/TraceHash.h"
#include "host/Progress.h"
#include "combat/Health.h"
#include "level/HealthPotion.h"
#include "level/Refill.h"
#include "support/AsciiLevel.h"
#include "support/PlayerScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ledge::host {
namespace {

// The frame is the zero-based index of the step after which the sound was reported, so a script's
// first input line begins at frame 0.
struct Heard {
    std::int64_t frame;
    Sound sound;
};

// Both results come from one run, so a test can compare hashes between runs or look through the
// sounds; without listening, heard stays empty.
struct PlayedDemo {
    std::vector<Heard> heard;
    std::string traceHash;
};

// Plays a built-in level's demo, with or without an observer listening after each step.
PlayedDemo playDemo(const std::string& name, bool listen, const std::string& script = {}) {
    // An empty script selects the level's own demo. The observer sits in an optional so that the
    // silent run does not even construct one, which makes the two hashes a fair comparison.
    content::Level level = content::loadBuiltinLevel(name);
    const InputScript input = parseInputScript(script.empty() ? content::builtinDemoScript(name) : script, name);
    Session session(*level.scene, input);
    TraceWriter trace(*level.scene);
    TraceHash hash;
    std::string line;
    std::optional<SoundObserver> observer;
    if (listen) observer.emplace(*level.scene);
    PlayedDemo played;
    for (std::int64_t i = 0; i < input.frameCount(); ++i) {
        session.step();
        // Cleared so that the hash takes one frame's text at a time. The line is written before
        // the observer is asked, so a change made by observing would show from the next frame's
        // line onward.
        line.clear();
        trace.appendFrame(line);
        hash.add(line);
        if (observer)
            for (const Sound s : observer->observe()) played.heard.push_back({i, s});
    }
    played.traceHash = hash.hex();
    return played;
}

bool heardAny(const std::vector<Heard>& heard, Sound sound) {
    return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.sound == sound; });
}

TEST(SoundObserver, ListeningLeavesEveryDemosTraceAsItWas) {
    for (const std::string& name : content::builtinLevelNames()) {
        // Levels without a demo are skipped, as playDemo would otherwise run them on an empty
        // script.
        if (content::builtinDemoScript(name).empty()) continue;
        EXPECT_EQ(playDemo(name, true).traceHash, playDemo(name, false).traceHash) << name;
    }
}

// The demos between them jump, wall-jump, land, dash, take a refill and a spring, strike, shoot,
// kill, get hurt, pass checkpoints and reach doors; each is heard, and each door once at its end.
TEST(SoundObserver, TheDemosAreHeardAsTheyArePlayed) {
    // Sounds of all demos are pooled, because one demo need not contain every kind. Frame numbers
    // from different demos mix here, so only the kind of sound is looked at afterwards.
    std::vector<Heard> all;
    for (const std::string& name : content::builtinLevelNames()) {
        if (content::builtinDemoScript(name).empty()) continue;
        const PlayedDemo d = playDemo(name, true);
        all.insert(all.end(), d.heard.begin(), d.heard.end());
        // Counted instead of searched for, so that a door reported again on later frames fails as
        // surely as one that is missed.
        const auto doors = std::count_if(d.heard.begin(), d.heard.end(), [](const Heard& h) { return h.sound == Sound::Door; });
        EXPECT_EQ(doors, 1) << name;
        EXPECT_FALSE(heardAny(d.heard, Sound::Die)) << name << ": its demo does not die";
    }
    // Hit, Potion, Die and Respawn are not asked for here; the next two tests bring them about on
    // purpose.
    for (const Sound s : {Sound::Jump, Sound::WallJump, Sound::Land, Sound::Dash, Sound::Refill, Sound::Spring,
                          Sound::Checkpoint, Sound::Swing, Sound::Arrow, Sound::EnemyDeath, Sound::Hurt, Sound::Door})
        EXPECT_TRUE(heardAny(all, s)) << soundName(s);
}

TEST(SoundObserver, ARestartIsADeathThenARespawn) {
    // The script runs right for frames 0 to 59, restarts on frame 60 and then leaves 240 frames
    // without input for the respawn to finish.
    const PlayedDemo d = playDemo("tour", true, "60 right\n1 restart\n240\n");
    std::vector<Sound> flow;
    for (const Heard& h : d.heard)
        if (h.sound == Sound::Die || h.sound == Sound::Respawn) flow.push_back(h.sound);
    EXPECT_EQ(flow, (std::vector<Sound>{Sound::Die, Sound::Respawn}));
    // This looks at the unfiltered list, so it also demands that the 60 frames of running are
    // silent and that the death is heard in the very step of the restart.
    EXPECT_EQ(d.heard.front().frame, 60);
    EXPECT_EQ(d.heard.front().sound, Sound::Die);
}

const std::vector<std::string> kRoom = {
    "##################",
    "#................#",
    "#................#",
    "#..P.............#",
    "##################",
};

// Hits, heals and pickups made to the scene between two steps, as the game's triggers would.
TEST(SoundObserver, HitPointsAndPickupsGiveTheirSounds) {
    Scene scene;
    const test::AsciiLevel level = test::buildAsciiLevel(scene, kRoom);
    test::PlayerScenario p(scene, level.feet('P'));
    GameObject& enemy = scene.createObject("enemy");
    Health& enemyHealth = enemy.addComponent<Health>();
    // With two hit points the first blow and the fatal one are separate steps, giving Hit and then
    // EnemyDeath.
    enemyHealth.maxHealth = 2;
    GameObject& potionObject = scene.createObject("potion");
    HealthPotion& potion = potionObject.addComponent<HealthPotion>();
    GameObject& refillObject = scene.createObject("refill");
    Refill& refill = refillObject.addComponent<Refill>();
    scene.runCreation();
    p.hold({}, 20); // settle on the floor
    // Made only after the player has settled, so that the arrival on the floor is not heard by the
    // first row, which expects silence.
    SoundObserver observer(scene);

    // The rows share one scene and build on each other, so their order matters. The enemy goes
    // from 2 to 1 (Hit), to 0 (EnemyDeath), and a further blow is silent. The potion has something
    // to heal because the player was hit earlier. The last row hurts and kills in one step and
    // expects Die alone, without Hurt.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Sound> heard;
    } steps[] = {
        {"nothing", [] {}, {}},
        {"the player is hit", [&] { p.health.TakeDamage(1); }, {Sound::Hurt}},
        {"the enemy is hit", [&] { enemyHealth.TakeDamage(1); }, {Sound::Hit}},
        {"the enemy dies", [&] { enemyHealth.TakeDamage(1); }, {Sound::EnemyDeath}},
        {"a dead enemy is hit again", [&] { enemyHealth.TakeDamage(1); }, {}},
        {"a potion heals", [&] { potion.OnPlayerTrigger(p.player); }, {Sound::Potion}},
        {"a refill is taken after a dash", [&] {
             // A refill needs a spent dash, so the player dashes first.
             p.step({.dash = true});
             // The result is dropped on purpose: this and the second call use up the sounds of the
             // dash itself, leaving only Refill for the check in the loop below.
             observer.observe();
             p.hold({}, 2);
             observer.observe();
             refill.OnPlayerTrigger(p.player);
         }, {Sound::Refill}},
        {"the player is killed", [&] { p.health.TakeDamage(1); p.player.Die(); }, {Sound::Die}},
    };
    for (const auto& step : steps) {
        // The change is made between steps, then one step runs, and only then is the observer
        // asked, as playDemo does after its own steps.
        step.act();
        p.step();
        EXPECT_EQ(observer.observe(), step.heard) << step.what;
    }
}

TEST(Synth, TheBuiltInEffectsAreShortAndWithinRange) {
    const SoundBank bank = builtinSoundBank(22050);
    for (std::size_t i = 0; i < kSoundCount; ++i) {
        const std::vector<float>& samples = bank.samples[i];
        const std::string name(soundName(static_cast<Sound>(i)));
        // The integer division gives 1102 samples, about 50 ms at this rate, so an effect too
        // brief to notice fails.
        EXPECT_GT(samples.size(), 22050u / 20) << name;
        EXPECT_LT(samples.size(), 22050u) << name << " lasts less than a second";
        float peak = 0.0f;
        for (const float v : samples) peak = std::max(peak, std::fabs(v));
        // The lower bound catches an effect that came out silent, the upper one samples beyond
        // full scale.
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    // The same text makes the same samples.
    EXPECT_EQ(builtinSoundBank(22050).samples, bank.samples);
}

TEST(Synth, EffectsTextErrorsNameTheLine) {
    std::string complete;
    // Built from the sound names themselves, so this text stays complete when a sound is added. A
    // text that leaves one out is refused, as the last case shows.
    for (std::size_t i = 0; i < kSoundCount; ++i) complete += std::string(soundName(static_cast<Sound>(i))) + " wave=square\n";
    EXPECT_NO_THROW(parseSoundEffects(complete, "fx.txt"));
    const std::pair<std::string, std::string> cases[] = {
        {"; only a comment\nboing wave=square\n", "fx.txt:2: unknown effect 'boing'"},
        {"jump wave=kazoo\n", "fx.txt:1: unknown wave 'kazoo'"},
        {"jump freq=fast\n", "fx.txt:1: freq must be a number, got 'fast'"},
        {"jump volume=2\n", "fx.txt:1: volume must be from"},
        {"jump hold\n", "fx.txt:1: expected key=value, got 'hold'"},
        {"jump pitch=3\n", "fx.txt:1: unknown setting 'pitch'"},
        {"jump\njump\n", "fx.txt:2: effect 'jump' is given twice"},
        {"jump arp=1,2,x\n", "fx.txt:1: arp must be a number, got 'x'"},
        {"jump\n", "fx.txt: no effect for walljump, land"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseSoundEffects(text, "fx.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SoundError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(SoundMixer, MixesVoicesAndStartsAnEffectOverInsteadOfDoublingIt) {
    SoundBank bank;
    bank.sampleRate = 100;
    // Jump outlasts the 6-sample buffer and Land ends inside it. The values are sums of powers of
    // two, so the exact float comparisons hold.
    bank.samples[static_cast<std::size_t>(Sound::Jump)] = std::vector<float>(10, 0.25f);
    bank.samples[static_cast<std::size_t>(Sound::Land)] = std::vector<float>(4, 0.5f);
    SoundMixer mixer(bank);
    std::vector<float> out(6);
    mixer.play(Sound::Jump);
    mixer.play(Sound::Land);
    mixer.mix(out.data(), out.size());
    // Four samples of 0.25 + 0.5, then Jump alone; Jump has 4 of its 10 samples left.
    EXPECT_EQ(out, (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f, 0.25f, 0.25f}));
    mixer.play(Sound::Jump); // from its start again, once
    mixer.mix(out.data(), out.size());
    // A second Jump voice on top of the old one would give 0.5 in the first four samples.
    EXPECT_EQ(out, std::vector<float>(6, 0.25f));
    EXPECT_EQ(mixer.playing(), 1u);

    mixer.setVolume(0.5f);
    mixer.mix(out.data(), out.size());
    // Jump's last 4 samples at half volume, then silence. The zeros replace the 0.25 left in the
    // buffer, so mix overwrites its output instead of adding to it.
    EXPECT_EQ(out, (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f, 0.0f, 0.0f}));
    EXPECT_EQ(mixer.playing(), 0u);
    mixer.setEnabled(false);
    mixer.play(Sound::Jump);
    EXPECT_EQ(mixer.playing(), 0u) << "off: nothing starts";
    EXPECT_EQ(volumeGain(0), 0.0f);
    EXPECT_EQ(volumeGain(SoundSettings::kMaxVolume), 1.0f);
    EXPECT_LT(volumeGain(5), 0.5f);
}

TEST(Music, TheTunesLoopWholeHalfBeats) {
    const MusicBank music = builtinMusic(22050);
    for (const Tune tune : {Tune::Title, Tune::Play}) {
        const std::vector<float>& loop = music[tune];
        ASSERT_GT(loop.size(), 22050u * 4) << "a few seconds at least";
        float peak = 0.0f;
        for (const float v : loop) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
    }
    const std::array<TuneScore, kTuneCount> scores = parseMusic(
        "tune title tempo=120\nvoice square : C4 = - A4\nvoice triangle volume=0.5 : C2 E2\ntune play\nvoice sine : A4\n", "m");
    // Half a beat at 120 beats per minute is a quarter second; the longest voice sets the loop.
    EXPECT_EQ(renderTune(scores[0], 1000).size(), 4u * 250);
    // Notes are kept as frequencies in hertz, with -1 and 0 set aside for a held note and a rest.
    EXPECT_NEAR(scores[0].voices[0].notes[3], 440.0f, 0.01f);
    EXPECT_NEAR(scores[0].voices[0].notes[0], 261.63f, 0.01f);
    EXPECT_EQ(scores[0].voices[0].notes[1], -1.0f) << "held";
    EXPECT_EQ(scores[0].voices[0].notes[2], 0.0f) << "a rest";
    // No tempo is given for this tune, so 250 samples for one note also fixes the default at 120.
    EXPECT_EQ(renderTune(scores[1], 1000).size(), 250u);
}

TEST(Music, TextErrorsNameTheLine) {
    // Words before the colon are settings, which is why a forgotten colon reports 'C4' as one. A
    // missing tune is known only at the end of the text, so that message has no line number.
    const std::pair<std::string, std::string> cases[] = {
        {"voice square : C4\n", "m:1: a voice before any tune"},
        {"tune title\nvoice square : H4\n", "m:2: unknown note 'H4'"},
        {"tune title\nvoice kazoo : C4\n", "m:2: unknown wave 'kazoo'"},
        {"tune title\nvoice square C4\n", "m:2: unknown setting 'C4'"},
        {"tune title tempo=fast\n", "m:1: tempo must be a number"},
        {"tune title\ntune title\n", "m:2: tune 'title' is given twice"},
        {"tune finale\n", "m:1: unknown tune 'finale'"},
        {"tune title\nvoice square :\n", "m:2: a voice without notes"},
        {"tune title\nvoice square : C4\n", "m: no tune 'play'"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseMusic(text, "m");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SoundError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(SoundMixer, MusicLoopsUnderTheEffectsAndSwitchesOffOnItsOwn) {
    SoundBank bank;
    bank.samples[static_cast<std::size_t>(Sound::Jump)] = std::vector<float>(2, 0.5f);
    const std::vector<float> loop{0.1f, 0.2f, 0.3f};
    SoundMixer mixer(bank);
    mixer.setMusic(&loop);
    mixer.play(Sound::Jump);
    std::vector<float> out(4);
    mixer.mix(out.data(), out.size());
    // The effect adds 0.5 to the first two samples. The three-sample loop wraps to 0.1 for the
    // fourth, so the next sample due is 0.2.
    EXPECT_EQ(out, (std::vector<float>{0.6f, 0.7f, 0.3f, 0.1f}));
    mixer.setMusic(&loop); // the same loop keeps its place
    mixer.mix(out.data(), 2);
    // Starting the loop over would give 0.1 here.
    EXPECT_EQ(out[0], 0.2f);
    mixer.setMusicEnabled(false);
    mixer.play(Sound::Jump);
    mixer.mix(out.data(), out.size());
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f})) << "effects still play";
}

} // namespace
} // namespace ledge::host
