#include "platform/WebAudioOutput.h"

namespace mirelda::platform {

void WebAudioOutput::play(std::shared_ptr<const OutputTone> /*tone*/) {}

void WebAudioOutput::setVolume(double /*linear*/) {}

void WebAudioOutput::stop() {}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<WebAudioOutput>();
}

} // namespace mirelda::platform
