#include "platform/SoundControl.h"

#include "platform/WavePlayer.h"
#include "signal/OutputRules.h"

#include <QMediaDevices>

#include <algorithm>

SoundControl::SoundControl(WavePlayer* player, QObject* parent)
    : QObject(parent)
    , m_player(player) {
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (!outputs.isEmpty())
        m_device = outputs.first();
}

void SoundControl::setWaveVolume(int volume) {
    if (!hasDevice())
        return;
    m_volume = volume;
    apply();
}

void SoundControl::setWaveBalance(int balance) {
    if (!hasDevice())
        return;
    m_balance = balance;
    apply();
}

void SoundControl::apply() {
    m_levelWord = tone::levelWord(m_volume, m_balance);
    // Our sink has one volume for both channels; with the balance at the centre
    // they are equal anyway, otherwise the louder one wins.
    const std::uint32_t left = m_levelWord & 0xFFFFu;
    const std::uint32_t right = m_levelWord >> 16;
    if (m_player)
        m_player->setVolume(static_cast<qreal>(std::max(left, right)) / 65535.0);
}
