#include "platform/SoundControl.h"

#include "platform/WavePlayer.h"
#include "signal/OutputRules.h"

#include <algorithm>

namespace mirelda::platform {

SoundControl::SoundControl(WavePlayer* player, QObject* parent)
    : QObject(parent)
    , m_player(player) {}

void SoundControl::setWaveVolume(int volume) {
    m_volume = volume;
    apply();
}

void SoundControl::setWaveBalance(int balance) {
    m_balance = balance;
    apply();
}

void SoundControl::apply() {
    m_levelWord = signal::levelWord(m_volume, m_balance);
    // Our stream has one volume for both channels; with the balance at the centre
    // they are equal anyway, otherwise the louder one wins.
    const std::uint32_t left = m_levelWord & 0xFFFFu;
    const std::uint32_t right = m_levelWord >> 16;
    if (m_player)
        m_player->setVolume(static_cast<qreal>(std::max(left, right)) / 65535.0);
}

} // namespace mirelda::platform
