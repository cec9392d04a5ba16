#pragma once
// Fades a full-screen overlay image to opaque black (FadeIn) or transparent black (FadeOut) over
// fadeSpeed seconds, starting from whatever colour it shows. A new request stops the running fade.
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/Overlay.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"

namespace ledge {

class ScreenFader : public Component {
public:
    LEDGE_COMPONENT(ScreenFader)

    Ref<OverlayImage> FadeImage; // the overlay whose colour is faded (level data)
    float fadeSpeed = 1.5f;      // seconds per fade; 0 or less reaches the target at once

    void describe(Describer& d) override {
        d.about("fades a full-screen overlay to black and back");
        d.field("fadeSpeed", fadeSpeed, "seconds per fade (0 or less: at once)");
        d.field("FadeImage", FadeImage, "the overlay that is faded", Opt().isRequired());
        d.operation("FadeIn", *this, &ScreenFader::FadeIn, "fades to black");
        d.operation("FadeOut", *this, &ScreenFader::FadeOut, "fades back to clear");
    }

    // Fades to (0, 0, 0, 1).
    void FadeIn();
    // Fades to (0, 0, 0, 0).
    void FadeOut();
    // The fade sequence toward `targetColor`; FadeIn and FadeOut start it.
    Sequence Fade(Color targetColor);

    bool isFading() const;

private:
    void startFade(Color targetColor);

    SequenceId fadeRoutine = 0;
};

} // namespace ledge
