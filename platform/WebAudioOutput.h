#pragma once

#include "platform/ToneOutput.h"

namespace mirelda::platform {

// The browser's output. Until Web Audio is wired up, a silent stand-in that accepts every
// call, so that the web build links and shows its window.
class WebAudioOutput final : public ToneOutput {
    Q_OBJECT
public:
    using ToneOutput::ToneOutput;

    void play(std::shared_ptr<const OutputTone> tone) override;
    void setVolume(double linear) override;
    void stop() override;
};

} // namespace mirelda::platform
