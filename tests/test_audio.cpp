// The sound subsystem without a sound card: when the game dares to open an output, which sound each match event
// makes, how a crowd of cues is shared among the voices, how sound files are read, and (through OpenAL's wave
// backend, which writes what it plays to a file) how the game loads and plays its sounds.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "render/Camera.h"
#include "render/Frustum.h"
#include "audio/BattleSound.h"
#include "audio/EventSounds.h"
#include "audio/SoundFile.h"
#include "audio/SoundHost.h"
#include "audio/SoundTable.h"
#include "audio/VoicePool.h"
#include "tests/support/TempDir.h"

namespace {

// ---- SoundHost: a described machine.

struct Machine {
    // A key that is absent stands for an unset variable, and a key holding an empty string for one
    // that is set but empty. The cases below need both, since an empty ALSOFT_CONF must not count
    // as a configuration.
    std::map<std::string, std::string> variables;
    std::set<std::string> paths;
    std::vector<std::string> soundDevices;
    // The default fits the /run/user/1000 paths in the cases, which makes the socket under
    // /run/user/1001 somebody else's.
    unsigned user = 1000;

    // Answers the host's questions from this Machine's fields. The lambdas hold `this`, and a
    // variable that is found comes back as a pointer into the map, so the Machine must outlive the
    // probe and its variables must stay unchanged while such a pointer is in use.
    SoundHost::Probe probe() const
    {
        SoundHost::Probe probe;
        probe.variable = [this](const char* name) -> const char* {
            auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
        probe.exists = [this](const std::string& path) { return paths.count(path) > 0; };
        // Just the ALSA device folder has a listing here; a question about another path gets an
        // empty list.
        probe.entries = [this](const std::string& path) {
            return path == "/dev/snd" ? soundDevices : std::vector<std::string>();
        };
        probe.userId = [this]() { return user; };
        return probe;
    }
};

struct HostCase {
    const char* name;
    Machine machine;
    bool output;
};

TEST(SoundHost, OpensAnOutputOnlyWhereACardAServerOrAConfigurationShowsOne)
{
    // Each row fills variables, paths and soundDevices in that order and leaves user at 1000. ALSA
    // ends the name of a playback device with p and of a capture device with c, so pcmC0D0p turns
    // the answer to true while pcmC0D0c alone does not. With XDG_RUNTIME_DIR set to /tmp/rt, a
    // socket under /run/user/1000 no longer counts: that folder stands in only when the variable
    // is unset.
    const HostCase cases[] = {
        {"a bare server", {}, false},
        {"ALSA control and timer only", {{}, {}, {".", "..", "controlC0", "timer", "seq"}}, false},
        {"ALSA capture only", {{}, {}, {"controlC0", "pcmC0D0c"}}, false},
        {"ALSA playback", {{}, {}, {"controlC0", "pcmC0D0c", "pcmC0D0p"}}, true},
        {"OpenAL configuration named", {{{"ALSOFT_CONF", "/tmp/alsoft.conf"}}, {}, {}}, true},
        {"OpenAL configuration empty", {{{"ALSOFT_CONF", ""}}, {}, {}}, false},
        {"OpenAL drivers named", {{{"ALSOFT_DRIVERS", "wave"}}, {}, {}}, true},
        {"PulseAudio server named", {{{"PULSE_SERVER", "tcp:host"}}, {}, {}}, true},
        {"PulseAudio socket in the runtime directory",
         {{{"XDG_RUNTIME_DIR", "/tmp/rt"}}, {"/tmp/rt/pulse/native"}, {}},
         true},
        {"PipeWire socket in the runtime directory",
         {{{"XDG_RUNTIME_DIR", "/tmp/rt"}}, {"/tmp/rt/pipewire-0"}, {}},
         true},
        {"PulseAudio socket of the user without a runtime variable", {{}, {"/run/user/1000/pulse/native"}, {}}, true},
        {"another user's socket", {{}, {"/run/user/1001/pulse/native"}, {}}, false},
        {"the runtime variable points elsewhere",
         {{{"XDG_RUNTIME_DIR", "/tmp/rt"}}, {"/run/user/1000/pulse/native"}, {}},
         false},
        {"system-wide PulseAudio", {{}, {"/run/pulse/native"}, {}}, true},
        {"OSS", {{}, {"/dev/dsp"}, {}}, true},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(SoundHost::hasOutput(c.machine.probe()), c.output) << c.name;
}

// ---- EventSounds: what each event sounds like.

MatchEvent event(MatchEventKind kind, int unitKind, glm::vec3 where = glm::vec3(10.0f, 2.0f, 30.0f))
{
    MatchEvent made;
    made.kind = kind;
    // The team is the same for each event built here, so no expectation below can depend on it.
    made.team = 1;
    made.unitKind = unitKind;
    made.where = where;
    return made;
}

TEST(EventSounds, EachEventMakesItsSoundAtItsPlace)
{
    struct Case {
        MatchEventKind kind;
        int unitKind;
        bool sounds;
        // Rows with `sounds` false carry Strike as a filler; the loop moves on before comparing
        // it.
        SoundId sound;
        bool positional;
    };
    // For cards and spawns the unit kinds 0 to 3 choose the four card sounds, and a kind outside
    // them is silent. Strikes are more lenient: kind 3 is the brute's blow, and even -1 falls back
    // to the plain strike. A death of kind 4 is silent, while an ancient's fall is heard through
    // its own event. Refusals and victory are the two sounds without a place.
    const Case cases[] = {
        {MatchEventKind::CardPlayed, 0, true, SoundId::CardSwordsman, true},
        {MatchEventKind::CardPlayed, 1, true, SoundId::CardArcher, true},
        {MatchEventKind::CardPlayed, 2, true, SoundId::CardCleric, true},
        {MatchEventKind::CardPlayed, 3, true, SoundId::CardBrute, true},
        {MatchEventKind::CardPlayed, 4, false, SoundId::Strike, true},
        {MatchEventKind::CardPlayed, -1, false, SoundId::Strike, true},
        {MatchEventKind::Spawned, 1, true, SoundId::CardArcher, true},
        {MatchEventKind::Spawned, 3, true, SoundId::CardBrute, true},
        {MatchEventKind::Spawned, 4, false, SoundId::Strike, true},
        {MatchEventKind::CardDenied, 2, true, SoundId::Denied, false},
        {MatchEventKind::Strike, 0, true, SoundId::Strike, true},
        {MatchEventKind::Strike, 3, true, SoundId::BruteStrike, true},
        {MatchEventKind::Strike, -1, true, SoundId::Strike, true},
        {MatchEventKind::Shot, 1, true, SoundId::ArrowRelease, true},
        {MatchEventKind::ShotHitUnit, 1, true, SoundId::ArrowHitUnit, true},
        {MatchEventKind::ShotHitGround, 1, true, SoundId::ArrowHitGround, true},
        {MatchEventKind::Heal, 2, true, SoundId::Heal, true},
        {MatchEventKind::Death, 0, true, SoundId::Death, true},
        {MatchEventKind::Death, 4, false, SoundId::Strike, true},
        {MatchEventKind::AncientHit, 4, true, SoundId::AncientHit, true},
        {MatchEventKind::AncientFell, 4, true, SoundId::AncientFall, true},
        {MatchEventKind::Victory, -1, true, SoundId::Victory, false},
    };
    for (const Case& c : cases) {
        SoundCue cue;
        const MatchEvent happened = event(c.kind, c.unitKind);
        // ASSERT ends the test at the first row answered wrongly, because comparing a cue that was
        // not filled in would tell nothing.
        ASSERT_EQ(EventSounds::soundOf(happened, cue), c.sounds)
            << "event " << static_cast<int>(c.kind) << " kind " << c.unitKind;
        if (!c.sounds)
            continue;
        EXPECT_EQ(cue.sound, c.sound) << "event " << static_cast<int>(c.kind) << " kind " << c.unitKind;
        EXPECT_EQ(cue.positional, c.positional) << "event " << static_cast<int>(c.kind);
        // The place is compared for positional cues alone; for the others `where` carries no
        // promise.
        if (c.positional)
            EXPECT_EQ(cue.where, happened.where);
    }
}

TEST(EventSounds, OneSoundAtOnePlaceOncePerFrameInEventOrder)
{
    const glm::vec3 here(50.0f, 0.0f, 50.0f);
    // Ten events become six cues. The strikes 0.5 and 0.9 units from the first are merged into it,
    // the second refusal is merged into the first, and the death of kind 4 has no sound. The
    // strike 2.0 units away stays, so the merging distance has to lie between 0.9 and 2.0.
    const MatchEvents events = {
        event(MatchEventKind::Strike, 0, here),
        // Three swordsmen strike the same target: one strike is heard there.
        event(MatchEventKind::Strike, 0, here + glm::vec3(0.5f, 0.0f, 0.0f)),
        event(MatchEventKind::Strike, 0, here + glm::vec3(0.0f, 0.0f, -0.9f)),
        // Another sound at the same place, and the same sound two units away, are heard.
        event(MatchEventKind::Death, 1, here),
        event(MatchEventKind::Strike, 0, here + glm::vec3(2.0f, 0.0f, 0.0f)),
        // The brute's blow is a sound of its own.
        event(MatchEventKind::Strike, 3, here),
        // Refusals have no place: two in a frame are one.
        event(MatchEventKind::CardDenied, 0, glm::vec3(0.0f)),
        event(MatchEventKind::CardDenied, 2, glm::vec3(0.0f)),
        event(MatchEventKind::Death, 4, here),
        event(MatchEventKind::AncientFell, 4, here),
    };
    EventSounds sounds;
    // This list is read for the last time before the next call of sounds.cues, so the checks hold
    // whether that call builds a new list or refills the same one.
    const std::vector<SoundCue>& cues = sounds.cues(events);
    const std::vector<SoundId> expected = {SoundId::Strike,      SoundId::Death,  SoundId::Strike,
                                           SoundId::BruteStrike, SoundId::Denied, SoundId::AncientFall};
    ASSERT_EQ(cues.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cues[i].sound, expected[i]) << "cue " << i;
    // Cues 0 and 2 are both strikes, so the sound alone cannot show that the distant one survived;
    // its place does.
    EXPECT_EQ(cues[2].where, here + glm::vec3(2.0f, 0.0f, 0.0f));

    // The next frame starts afresh.
    EXPECT_EQ(sounds.cues({event(MatchEventKind::Strike, 0, here)}).size(), 1u);
    // A frame without events must give no cues, even right after a frame that had one.
    EXPECT_TRUE(sounds.cues({}).empty());
}

// ---- VoicePool: sharing voices.

SoundCue cueAt(SoundId sound, float x)
{
    // `positional` keeps its default from SoundCue. The tests that rank cues by distance need that
    // default to be true, and the one about cues without a place sets it to false itself.
    SoundCue cue;
    cue.sound = sound;
    cue.where = glm::vec3(x, 0.0f, 0.0f);
    return cue;
}

// The x of each started cue, in start order.
std::vector<float> startedAt(const std::vector<VoicePool::Start>& starts)
{
    std::vector<float> xs;
    for (const VoicePool::Start& start : starts)
        xs.push_back(start.cue.where.x);
    return xs;
}

// With the listener at the origin, the x given to cueAt is also the cue's distance, as long as it
// is not negative.
const glm::vec3 kListener(0.0f);

TEST(VoicePool, NearestCuesTakeTheFreeVoicesFirst)
{
    // Five cues compete for three voices: the ones at 1, 2 and 3 start in that order, and those at
    // 4 and 5 are dropped.
    VoicePool pool(3);
    const std::vector<SoundCue> cues = {cueAt(SoundId::Strike, 5.0f), cueAt(SoundId::Strike, 1.0f),
                                        cueAt(SoundId::Strike, 4.0f), cueAt(SoundId::Strike, 2.0f),
                                        cueAt(SoundId::Strike, 3.0f)};
    // The last argument has one flag per voice, telling whether it is still sounding when the
    // frame begins.
    const std::vector<VoicePool::Start>& starts = pool.plan(cues, kListener, {false, false, false});
    EXPECT_EQ(startedAt(starts), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // The set drops repeats, so three entries prove that the three starts went to three different
    // voices.
    std::set<int> voices;
    for (const VoicePool::Start& start : starts)
        voices.insert(start.voice);
    EXPECT_EQ(voices.size(), 3u);
    // The voices just handed out count as busy at once, although their flags were false in this
    // call.
    EXPECT_EQ(pool.busy(), 3);
}

TEST(VoicePool, OfEquallyNearCuesTheLaterOnesWinAndNoneDisplacesAVoiceOfTheSameFrame)
{
    VoicePool pool(2);
    // Four cues three units from the listener, in four directions.
    std::vector<SoundCue> cues(4, cueAt(SoundId::Strike, 3.0f));
    // Each offset lies along a single axis, so the four distances are exactly 3 and no rounding
    // can decide between them. Cue 3 therefore starts first and cue 2 second, while cues 0 and 1
    // find no voice left and may not push out a start of the same frame.
    cues[1].where = glm::vec3(-3.0f, 0.0f, 0.0f);
    cues[2].where = glm::vec3(0.0f, 0.0f, 3.0f);
    cues[3].where = glm::vec3(0.0f, 3.0f, 0.0f);
    const std::vector<VoicePool::Start>& starts = pool.plan(cues, kListener, {false, false});
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].cue.where, cues[3].where);
    EXPECT_EQ(starts[1].cue.where, cues[2].where);
}

TEST(VoicePool, ANearerCueTakesOverTheFarthestOldestVoiceAndAFartherOneIsDropped)
{
    // The pool remembers how far away and how old its voices are, so these calls build on each
    // other. After the first plan voice 0 holds the cue at 1 and voice 1 the cue at 3; the second
    // plan puts the death, also at 3, on voice 2.
    VoicePool pool(3);
    pool.plan({cueAt(SoundId::Strike, 3.0f), cueAt(SoundId::Strike, 1.0f)}, kListener, {false, false, false});
    pool.plan({cueAt(SoundId::Death, 3.0f)}, kListener, {true, true, false});
    ASSERT_EQ(pool.busy(), 3);
    // Two voices are three units away; the older of them (the strike) goes.
    const std::vector<VoicePool::Start>& nearer =
        pool.plan({cueAt(SoundId::Heal, 2.5f)}, kListener, {true, true, true});
    // The cue at 2.5 is nearer than both voices at 3, so it gets exactly one of them and the voice
    // at 1 is left alone.
    ASSERT_EQ(nearer.size(), 1u);
    EXPECT_EQ(nearer[0].voice, 1);  // the 1 went to voice 0, the 3 to voice 1, the death to voice 2
    // The voices now lie at 1, 2.5 and 3. A cue at 9 is beyond each of them and so has nothing to
    // displace.
    const std::vector<VoicePool::Start>& farther =
        pool.plan({cueAt(SoundId::Heal, 9.0f)}, kListener, {true, true, true});
    EXPECT_TRUE(farther.empty());
    // A voice that finished is free again without displacing anyone.
    const std::vector<VoicePool::Start>& freed =
        pool.plan({cueAt(SoundId::Heal, 9.0f)}, kListener, {true, false, true});
    // The same distance of 9 that was refused before is accepted now, because voice 1 is reported
    // as finished and needs no comparison.
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].voice, 1);
}

TEST(VoicePool, ASoundAtItsLimitOnlyDisplacesItsOwnFartherVoices)
{
    // The distances below are worked out for a limit of two. If the table's limit changes, this
    // stops the test here with a clear cause instead of failing further down.
    ASSERT_EQ(soundEntry(SoundId::AncientHit).maxVoices, 2);
    VoicePool pool(8);
    std::vector<bool> playing(8, false);
    // In order of distance the hits at 1 and 2 start, the hit at 3 is refused by its sound's
    // limit, and the strike at 4 still starts. Five of the eight voices stay free, so the refusal
    // cannot come from a lack of voices.
    const std::vector<VoicePool::Start>& first =
        pool.plan({cueAt(SoundId::AncientHit, 3.0f), cueAt(SoundId::AncientHit, 1.0f), cueAt(SoundId::AncientHit, 2.0f),
                   cueAt(SoundId::Strike, 4.0f)},
                  kListener, playing);
    EXPECT_EQ(startedAt(first), (std::vector<float>{1.0f, 2.0f, 4.0f}));
    std::vector<int> voiceOf(3, -1);
    for (const VoicePool::Start& start : first)
        playing[static_cast<size_t>(start.voice)] = true;

    const std::vector<VoicePool::Start>& second =
        pool.plan({cueAt(SoundId::AncientHit, 0.5f), cueAt(SoundId::AncientHit, 7.0f)}, kListener, playing);
    // The hit at 0.5 replaces the farther of the two sounding hits, the one at 2. The hit at 7 is
    // then farther than both remaining ones and is dropped, although free voices are left.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0].cue.where.x, 0.5f);
    EXPECT_EQ(second[0].voice, first[1].voice);  // the ancient's hit two units away, not the strike four away
}

TEST(VoicePool, CuesWithoutAPlaceCountAsAtTheListener)
{
    // There is one voice for two cues. The strike is about 64 units from this listener, while the
    // victory's stored place is more than 450 away. The victory can win only if its place is
    // ignored and its distance taken as zero.
    VoicePool pool(1);
    SoundCue victory = cueAt(SoundId::Victory, 500.0f);
    victory.positional = false;
    const std::vector<VoicePool::Start>& starts =
        pool.plan({victory, cueAt(SoundId::Strike, 0.5f)}, glm::vec3(40.0f, 30.0f, 40.0f), {false});
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cue.sound, SoundId::Victory);
}

TEST(VoicePool, AFightOfTwoHundredUnitsKeepsToTheVoiceAndSoundLimits)
{
    const SoundId kinds[] = {SoundId::Strike,       SoundId::BruteStrike, SoundId::ArrowRelease,
                             SoundId::ArrowHitUnit, SoundId::Heal,        SoundId::Death};
    VoicePool pool(32);
    std::vector<bool> playing(32, false);
    // A fixed seed gives the same cues in each run, so a failure can be repeated.
    unsigned seed = 7;
    for (int frame = 0; frame < 20; ++frame) {
        std::vector<SoundCue> cues;
        for (int i = 0; i < 200; ++i) {
            // The multiplication is meant to overflow; unsigned arithmetic wraps around, which is
            // well defined in C++.
            seed = seed * 1103515245u + 12345u;
            // The remainder by six picks the sound, and the bits from the eighth up give a
            // distance from 0.0 to 99.9 in steps of 0.1.
            cues.push_back(cueAt(kinds[seed % 6], static_cast<float>((seed >> 8) % 1000) / 10.0f));
        }
        const std::vector<VoicePool::Start>& starts = pool.plan(cues, kListener, playing);
        std::set<int> voices;
        for (const VoicePool::Start& start : starts) {
            // insert reports false in `second` when the voice is already in the set, which would
            // mean two starts on one voice in the same frame.
            EXPECT_TRUE(voices.insert(start.voice).second) << "voice " << start.voice << " started twice";
            // The flags are what the next plan is told. Marking the started voices here and
            // clearing the even ones below leaves that plan a mix of free and busy voices.
            playing[static_cast<size_t>(start.voice)] = true;
        }
        EXPECT_LE(pool.busy(), 32);
        // Half of the voices finish before the next frame.
        for (size_t v = 0; v < playing.size(); v += 2)
            playing[v] = false;
        // Counts the starts of this frame alone; voices carried over from earlier frames are not
        // included.
        std::map<SoundId, int> perSound;
        for (const VoicePool::Start& start : starts)
            ++perSound[start.cue.sound];
        for (const auto& [sound, count] : perSound)
            EXPECT_LE(count, soundEntry(sound).maxVoices);
        if (frame == 0) {
            // Nothing was playing: every dropped cue of a sound below its limit lies beyond every started one.
            float farthestStarted = 0.0f;
            for (const VoicePool::Start& start : starts)
                farthestStarted = std::max(farthestStarted, start.cue.where.x);
            // Two hundred cues are plenty for 32 voices, but this also needs the limits of the six
            // sounds to add up to at least 32. Lowering maxVoices in the sound table can break it.
            EXPECT_EQ(starts.size(), 32u);
            for (const SoundCue& cue : cues) {
                // Cues are matched by place and sound, so two identical cues both count as started
                // when one of them was.
                const bool started = std::any_of(starts.begin(), starts.end(), [&cue](const VoicePool::Start& s) {
                    return s.cue.where == cue.where && s.cue.sound == cue.sound;
                });
                // A cue whose sound is at its limit is left out, since it may have been dropped
                // while nearer than the farthest start. For the rest, only the lack of voices can
                // explain the drop, so they must lie at least as far away.
                if (!started && perSound[cue.sound] < soundEntry(cue.sound).maxVoices)
                    EXPECT_GE(cue.where.x, farthestStarted);
            }
        }
    }
}

// ---- SoundFile: reading.

std::string writeWave(const TempDir& dir, const std::string& name, int channels, int rate, int format,
                      const std::vector<short>& interleaved)
{
    const std::string path = dir.path() + "/" + name;
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. Given a null file, sf_strerror describes the last failed open.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file != nullptr) {
        // sf_write_short counts single samples, not frames, so the length must be a multiple of
        // the channel count: four values make two stereo frames.
        sf_write_short(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size()));
        // Closing completes the header and the data on disk, so it has to happen before the path
        // is handed to a reader.
        sf_close(file);
    }
    return path;
}

TEST(SoundFile, ReadsMonoAndMixesSeveralChannelsDown)
{
    TempDir dir;
    const SoundFile mono = SoundFile::read(
        writeWave(dir, "mono.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {0, 1000, -1000, 32767}));
    ASSERT_TRUE(mono.usable()) << mono.problem;
    EXPECT_EQ(mono.sampleRate, 44100);
    EXPECT_EQ(mono.samples, (std::vector<int16_t>{0, 1000, -1000, 32767}));

    // Each stereo frame becomes the mean of its two samples: (1000 + 3000) / 2 = 2000 and (-4000 +
    // 0) / 2 = -2000. The tolerance of one step leaves room for rounding on the way through the
    // float format.
    const SoundFile stereo = SoundFile::read(
        writeWave(dir, "stereo.wav", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {1000, 3000, -4000, 0}));
    ASSERT_TRUE(stereo.usable()) << stereo.problem;
    EXPECT_EQ(stereo.sampleRate, 48000);
    ASSERT_EQ(stereo.samples.size(), 2u);
    EXPECT_NEAR(stereo.samples[0], 2000, 1);
    EXPECT_NEAR(stereo.samples[1], -2000, 1);
}

TEST(SoundFile, MissingEmptyAndForeignFilesAreRefusedWithAReason)
{
    TempDir dir;
    // A well-formed file with a header and no samples, unlike zero.wav below, which has no bytes
    // at all.
    const std::string empty = writeWave(dir, "empty.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {});
    std::string cut = writeWave(dir, "cut.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<short>(100, 5));
    {
        std::ifstream in(cut, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // In a plain PCM WAV the body of the format chunk runs from byte 20 to byte 36, so 30
        // bytes end in the middle of it and no sample data is left.
        cut = dir.write("cut short.wav", bytes.substr(0, 30));
    }
    const std::string paths[] = {
        dir.path() + "/missing.wav", empty, cut, dir.write("text.wav", "not a sound at all, just words\n"),
        dir.write("zero.wav", ""),
    };
    for (const std::string& path : paths) {
        const SoundFile file = SoundFile::read(path);
        EXPECT_FALSE(file.usable()) << path;
        EXPECT_FALSE(file.problem.empty()) << path;
        EXPECT_TRUE(file.samples.empty()) << path;
    }
}

// ---- BattleSound through OpenAL's wave backend.

// OpenAL reads its configuration once per process: every test here that opens an output uses this one file.
class WaveBackend : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the configuration is in place before an
    // output is opened.
    static void SetUpTestSuite()
    {
        folder = new TempDir();
        recording = folder->path() + "/played.wav";
        const std::string config =
            folder->write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + recording + "\n");
        // The final 1 replaces a value already in the environment, which would otherwise send the
        // sound somewhere else.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        // Clearing the level lets a later test see that the sound code sets it to 0 by itself.
        unsetenv("ALSOFT_LOGLEVEL");
    }

    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static TempDir* folder;
    // The outputs opened by this suite record to this one path, so a recording has to be read
    // before the next output is opened.
    static std::string recording;
};

TempDir* WaveBackend::folder = nullptr;
std::string WaveBackend::recording;

TEST_F(WaveBackend, WithoutAnOutputNothingIsOpenedReadOrPrinted)
{
    Machine bare;
    // The suite has set a real ALSOFT_CONF for the process, but this probe reports an empty one.
    // The sound must go by the probe it is given.
    bare.variables["ALSOFT_CONF"] = "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    BattleSound sound(KELVO_SOURCE_DIR "/data", bare.probe());
    // Calling frame without an output has to be harmless, so the game need not ask first.
    sound.frame({event(MatchEventKind::Strike, 0)}, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f),
                glm::vec3(0.0f, 1.0f, 0.0f), true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(sound.active());
    // The folder given is the real data tree, so zero means that no loading took place, not that
    // the files were missing.
    EXPECT_EQ(sound.soundsLoaded(), 0);
}

TEST_F(WaveBackend, EverySoundOfTheDataTreeLoadsSilently)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    BattleSound sound(KELVO_SOURCE_DIR "/data", SoundHost::system());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(sound.active());
    EXPECT_EQ(sound.soundsLoaded(), kSoundCount);
    // OpenAL's logging was turned off before its first call, since nobody had chosen a level.
    ASSERT_NE(std::getenv("ALSOFT_LOGLEVEL"), nullptr);
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "0");
}

TEST_F(WaveBackend, AMissingOrBrokenSoundFileIsNamedOnceAndTheOthersPlayOn)
{
    TempDir data;
    // Builds a copy of the sound folder with two faults: the strike is never written, and the heal
    // is cut to 20 bytes, which is too short to hold a WAV's format description.
    for (const SoundEntry& entry : kSoundTable) {
        std::ifstream in(std::string(KELVO_SOURCE_DIR "/data/Sound/") + entry.file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (entry.id == SoundId::Strike)
            continue;
        if (entry.id == SoundId::Heal)
            bytes = bytes.substr(0, 20);
        data.write(std::string("Sound/") + entry.file, bytes);
    }
    testing::internal::CaptureStdout();
    BattleSound sound(data.path(), SoundHost::system());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sound.soundsLoaded(), kSoundCount - 2);
    // Counting the line ends shows that the two bad files get one line each and that nothing else
    // is printed.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
    EXPECT_NE(printed.find("Sound " + data.path() + "/Sound/strike.wav could not be read: "), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Sound " + data.path() + "/Sound/heal.wav could not be read: "), std::string::npos)
        << printed;

    // Events of the missing sounds are skipped; the others still play.
    testing::internal::CaptureStdout();
    // The listener stands five units from the default place of these events. Nothing may be
    // printed now, because the bad files were already named while loading.
    sound.frame({event(MatchEventKind::Strike, 0), event(MatchEventKind::Heal, 2), event(MatchEventKind::Death, 0)},
                glm::vec3(10.0f, 2.0f, 35.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f), true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The square root of each channel's summed squares: its whole energy, however long the silence around the sound.
struct Channels {
    double left = 0.0;
    double right = 0.0;
};

Channels channelLevels(const std::string& path)
{
    SF_INFO info = {};
    // For reading, libsndfile fills in `info`, which has to start out zeroed.
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    Channels levels;
    if (file == nullptr)
        return levels;
    EXPECT_EQ(info.channels, 2);
    std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
    // Returns the number of frames really read. The loop is bounded by it, so a short read adds no
    // made-up samples.
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    // Samples are interleaved, left at 2 * i and right at 2 * i + 1. The channel test keeps a mono
    // file from being read past its end. Samples of 0.3 and 0.4 give a level of 0.5, with or
    // without silence around them.
    for (sf_count_t i = 0; i < read && info.channels == 2; ++i) {
        levels.left += static_cast<double>(frames[static_cast<size_t>(2 * i)]) * frames[static_cast<size_t>(2 * i)];
        levels.right +=
            static_cast<double>(frames[static_cast<size_t>(2 * i + 1)]) * frames[static_cast<size_t>(2 * i + 1)];
    }
    levels.left = std::sqrt(levels.left);
    levels.right = std::sqrt(levels.right);
    return levels;
}

// Plays one strike at `where`, heard by a camera at `eye` looking at `target`, and returns the recording's levels.
Channels recordStrike(const std::string& recording, glm::vec3 eye, glm::vec3 target, glm::vec3 where)
{
    BattleSound sound(KELVO_SOURCE_DIR "/data", SoundHost::system());
    EXPECT_TRUE(sound.active());
    Camera camera(eye, target, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    sound.frame({event(MatchEventKind::Strike, 0, where)}, camera, true);
    EXPECT_EQ(sound.voicesSounding(), 1);
    // The backend mixes in real time: wait until the strike has been played out, for at most a minute.
    for (int tries = 0; tries < 600 && sound.voicesSounding() > 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sound.voicesSounding(), 0);
    // The output must be closed before the recording is measured, so that the file is complete.
    sound.close();
    // This function frees the frustum itself, so the camera must not be used from here on.
    delete camera.frustum;
    return channelLevels(recording);
}

TEST_F(WaveBackend, TheCameraHearsWhereAStrikeHappensAndHowFarAway)
{
    const glm::vec3 eye(50.0f, 5.0f, 50.0f);
    const glm::vec3 ahead(50.0f, 5.0f, 40.0f);
    const glm::vec3 behind(50.0f, 5.0f, 60.0f);
    // Ten units along +x: on the right of a camera looking along -z, on the left of one looking along +z.
    const Channels right = recordStrike(recording, eye, ahead, eye + glm::vec3(10.0f, 0.0f, 0.0f));
    const Channels turned = recordStrike(recording, eye, behind, eye + glm::vec3(10.0f, 0.0f, 0.0f));
    // Same direction as the first take, so panning cancels out when the right channels are
    // compared. Ten units is inside the reference distance of 20 and plays at full level; at 100
    // the level is 20 / 100 = 0.2 of that, and 0.15 to 0.25 is accepted.
    const Channels far = recordStrike(recording, eye, ahead, eye + glm::vec3(100.0f, 0.0f, 0.0f));

    EXPECT_GT(right.right, 2.0 * right.left) << right.left << " " << right.right;
    EXPECT_GT(turned.left, 2.0 * turned.right) << turned.left << " " << turned.right;
    // Five times the reference distance away: a fifth of the level, by the inverse-distance law.
    EXPECT_NEAR(far.right / right.right, 0.2, 0.05) << far.right << " " << right.right;
}

}  // namespace
