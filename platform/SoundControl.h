#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QPointer>

#include <cstdint>

class WavePlayer;

// The mixer's wave-output volume: volume and balance become one level word, which
// reaches the player's sink as its linear volume. Without an audio output (no
// sound server) it has no device and ignores every setting.
class SoundControl : public QObject {
    Q_OBJECT
public:
    // The device is the first audio output, or none.
    explicit SoundControl(WavePlayer* player, QObject* parent = nullptr);

    bool hasDevice() const { return !m_device.isNull(); }

    void setWaveVolume(int volume);   // 0..255
    void setWaveBalance(int balance); // 0..100, 50 the centre
    int waveVolume() const { return m_volume; }
    int waveBalance() const { return m_balance; }

    // The level word last applied: low half left, high half right; 0 before any.
    std::uint32_t levelWord() const { return m_levelWord; }

private:
    void apply();

    QPointer<WavePlayer> m_player;
    QAudioDevice m_device;
    int m_volume = 0;
    int m_balance = 50;
    std::uint32_t m_levelWord = 0;
};
