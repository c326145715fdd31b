#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

namespace mirelda::platform {

class WavePlayer;

// The mixer's wave-output volume: volume and balance become one level word, which
// reaches the player's stream as its linear volume, at once while a tone plays and
// for every later one. The output is the sound server's default sink, found when a
// tone first plays; nothing here contacts the server.
class SoundControl : public QObject {
    Q_OBJECT
public:
    explicit SoundControl(WavePlayer* player, QObject* parent = nullptr);

    void setWaveVolume(int volume);   // 0..255
    void setWaveBalance(int balance); // 0..100, 50 the centre
    int waveVolume() const { return m_volume; }
    int waveBalance() const { return m_balance; }

    // The level word last applied: low half left, high half right; 0 before any.
    std::uint32_t levelWord() const { return m_levelWord; }

private:
    void apply();

    QPointer<WavePlayer> m_player;
    int m_volume = 0;
    int m_balance = 50;
    std::uint32_t m_levelWord = 0;
};

} // namespace mirelda::platform
