#pragma once

#include "platform/ToneOutput.h"

#include <QString>

#include <memory>
#include <vector>

// A sound output that plays nothing: it keeps what it was asked, and a test makes it
// fail the way a sound server does (the output closes, the reason goes to the window).
class FakeToneOutput : public mirelda::platform::ToneOutput {
public:
    void play(std::shared_ptr<const mirelda::platform::OutputTone> tone) override {
        ++plays;
        played.push_back(tone);
        last = std::move(tone);
        sounding = true;
    }
    void setVolume(double linear) override { volume = linear; }
    void stop() override {
        sounding = false;
        ++stops;
    }

    void breakOff(const QString& message) {
        stop();
        Q_EMIT failed(message);
    }

    int plays = 0;
    int stops = 0;
    bool sounding = false;
    double volume = 1.0;
    std::shared_ptr<const mirelda::platform::OutputTone> last;
    std::vector<std::shared_ptr<const mirelda::platform::OutputTone>> played;
};
