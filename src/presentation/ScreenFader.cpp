/*
 * Both requests go through startFade, which stops the sequence held in fadeRoutine before starting
 * Fade. Fade then moves the overlay linearly from the colour it found to the target, one step per
 * frame, until the elapsed share t reaches 1.
 */
#include "presentation/ScreenFader.h"

#include "platform/Scene.h"

namespace ledge {

void ScreenFader::FadeIn() { startFade(Color{0.0f, 0.0f, 0.0f, 1.0f}); }

void ScreenFader::FadeOut() { startFade(Color{0.0f, 0.0f, 0.0f, 0.0f}); }

bool ScreenFader::isFading() const { return scene().isSequenceRunning(fadeRoutine); }

void ScreenFader::startFade(Color targetColor) {
    if (!FadeImage) {
        logOnce(0, "There is no fade image attached to the screen fader");
        return;
    }
    // The overlay keeps the colour the stopped fade reached; the new one starts from there.
    scene().stopSequence(fadeRoutine);
    fadeRoutine = scene().startSequence(*this, Fade(targetColor));
}

Sequence ScreenFader::Fade(Color targetColor) {
    OverlayImage* image = FadeImage.get();
    if (!image) co_return;
    // Written as a negated test so that NaN also jumps to the target, leaving a positive divisor
    // below.
    if (!(fadeSpeed > 0.0f)) {
        image->color = targetColor;
        co_return;
    }
    const Color start = image->color;
    float t = 0.0f;
    image->color = Color::lerp(start, targetColor, t);
    co_await WaitFrame{};
    for (;;) {
        image = FadeImage.get();
        if (!image) co_return; // the overlay went away with its level
        // With fadeSpeed 1.5, a 0.03 s frame adds 0.02 to t.
        t += scene().deltaTime() / fadeSpeed;
        if (t >= 1.0f) {
            image->color = targetColor;
            co_return;
        }
        image->color = Color::lerp(start, targetColor, t);
        co_await WaitFrame{};
    }
}

} // namespace ledge
