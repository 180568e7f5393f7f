/*
 * Checks sound synthesis and mixing on raw sample buffers, with no audio device. Synthesized tones
 * are judged by length, peak and sign changes, which stand in for pitch. The mixer tests share a
 * fixture with one constant sound, so a mixed sample directly shows how many voices sound and how
 * loud. Mixing advances playback, so the order of play and mix calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Synth.h"

using engine::AudioMixer;
using engine::SoundRecipe;
using engine::Tone;
using engine::Wave;

namespace {

// Counts sign changes between neighbours in [from, to), with zero taken as positive, so -0.1, 0,
// 0.1 counts once. The range must lie within s.
int crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f) ? 1 : 0;
    return n;
}

float peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

} // namespace

TEST(Synth, TonesHaveTheirPitchLengthAndPeak) {
    struct Case {
        Wave wave;
        float hz;
    };
    for (const Case c : {Case{Wave::Sine, 440}, Case{Wave::Triangle, 300}, Case{Wave::Square, 1000}, Case{Wave::Saw, 220}}) {
        SCOPED_TRACE(int(c.wave));
        const SoundRecipe r{{Tone{c.wave, c.hz, c.hz, 0.1f, 0.5f, 0.01f, 0.1f, 1.0f}}, 0.5f};
        const std::vector<float> s = engine::synthesize(r, 8000);
        ASSERT_EQ(s.size(), 4800u) << "ends with the tone, 0.1 + 0.5 s";
        EXPECT_EQ(peak(std::vector<float>(s.begin(), s.begin() + 800)), 0.0f) << "silent before the tone begins";
        EXPECT_NEAR(peak(s), 0.5f, 1e-5f);
        // Two crossings a cycle over 0.2 s of the held part.
        EXPECT_NEAR(crossings(s, 2000, 3600), 2.0f * c.hz * 0.2f, 2.0f);
    }
}

TEST(Synth, GlidesNoiseAndRepeatability) {
    const SoundRecipe glide{{Tone{Wave::Sine, 200, 800, 0, 1.0f, 0.0f, 0.0f, 1.0f}}, 0.9f};
    const std::vector<float> s = engine::synthesize(glide, 8000);
    // Both windows last 0.1 s, so their counts compare directly: a steady 200 Hz would give about
    // 40 and 800 Hz about 160.
    EXPECT_LT(crossings(s, 0, 800), crossings(s, 7200, 8000)) << "the pitch rises";
    const SoundRecipe noise{{Tone{Wave::Noise, 4000, 4000, 0, 0.5f, 0.0f, 0.0f, 1.0f}}, 0.9f};
    const std::vector<float> a = engine::synthesize(noise, 8000), b = engine::synthesize(noise, 8000);
    EXPECT_EQ(a, b) << "the same recipe, the same samples";
    EXPECT_GT(crossings(a, 0, 4000), 500);
    EXPECT_TRUE(engine::synthesize(SoundRecipe{}, 8000).empty());
    EXPECT_TRUE(engine::synthesize(noise, 0).empty());
}

struct MixerFixture : ::testing::Test {
    AudioMixer mixer;
    std::vector<float> out = std::vector<float>(256, 0.0f);
    MixerFixture() { mixer.addSound("beep", std::vector<float>(100, 0.5f)); }
    float mixPeak() {
        mixer.mix(out.data(), int(out.size()));
        return peak(out);
    }
};

TEST_F(MixerFixture, WithoutAnOutputSoundsAreOnlyCounted) {
    mixer.play("beep");
    // A name that was never added is still counted and does not fail.
    mixer.play("nothing");
    EXPECT_EQ(mixer.requests("beep"), 1);
    EXPECT_EQ(mixer.requests("nothing"), 1);
    EXPECT_EQ(mixPeak(), 0.0f);
}

TEST_F(MixerFixture, PlayedSoundsMixAtTheirVolumeAndEnd) {
    mixer.setOutputOpen(true);
    // Samples of 0.5 at volume 0.5 come out as 0.25 for the sound's 100 frames.
    mixer.play("beep", 0.5f);
    mixer.mix(out.data(), int(out.size()));
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[99], 0.25f);
    EXPECT_EQ(out[100], 0.0f) << "the sound is over";
    // The buffer still held 0.25 from the first mix, so silence here also shows that mixing
    // overwrites it.
    EXPECT_EQ(mixPeak(), 0.0f);
}

TEST_F(MixerFixture, MutedIsSilentAndRepeatsAreLimited) {
    mixer.setOutputOpen(true);
    mixer.setMuted(true);
    mixer.play("beep");
    EXPECT_EQ(mixPeak(), 0.0f);
    mixer.setMuted(false);
    // Many starts at once: one sounds, the rest fall within the gap.
    for (int i = 0; i < 10; ++i) mixer.play("beep");
    // One frame is enough: a second voice would already raise the sum to 1.0.
    mixer.mix(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    // Starts spread out: at most three at once, and the sum is clamped.
    mixer.addSound("long", std::vector<float>(44100, 0.4f));
    for (int i = 0; i < 6; ++i) {
        mixer.play("long");
        // One frame more than the truncated gap, so the next start is not dropped as a repeat.
        std::vector<float> gap(size_t(AudioMixer::minGap * AudioMixer::sampleRate) + 1);
        mixer.mix(gap.data(), int(gap.size()));
    }
    // Two voices would give only 0.8, so reaching 1.0 takes at least three.
    mixer.mix(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "three voices of 0.4, clamped";
}

TEST_F(MixerFixture, TheLoopWrapsUnderTheSounds) {
    mixer.setOutputOpen(true);
    mixer.addSound("tune", {0.1f, 0.2f, 0.3f});
    mixer.playLoop("tune", 1.0f);
    // Seven frames of a three-sample loop wrap twice, so frames 3 and 6 both hold its first
    // sample.
    mixer.mix(out.data(), 7);
    EXPECT_FLOAT_EQ(out[3], 0.1f);
    EXPECT_FLOAT_EQ(out[6], 0.1f);
    mixer.stopLoop();
    EXPECT_EQ(mixPeak(), 0.0f);
}
