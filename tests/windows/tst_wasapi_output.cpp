// The Windows output against an audio engine of our own making, which takes the tone at its
// own pace and can lose its device, stop taking the tone or be told of another default
// device, as a laptop's does when a cable goes in or a USB card comes and goes. What the
// output does then: it goes on on the new default where the tone stood, or stops and says why.

#include "platform/RenderEngine.h"
#include "platform/WasapiOutput.h"
#include "signal/Messages.h"
#include "signal/ToneSynth.h"
#include "signal/WaveReader.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace mirelda;
using namespace mirelda::platform;

namespace {

constexpr UINT32 kBufferFrames = 1102;       // 100 ms at 11025 Hz, as the output asks
constexpr std::int64_t kFramesPerTick = 110; // what the engine takes every 10 ms

// One stream as the engine saw it.
struct SeenStream {
    int device = 0;
    QList<std::int16_t> written;
    std::int64_t taken = 0;
    bool started = false;
    bool closed = false;
    bool lost = false;     // every call fails as for a device that went
    bool stalled = false;  // takes nothing, sets no event
    qint64 openedAtMs = 0; // on the audio's clock
};

// The machine's audio as the test sees it; the engines the output makes talk to it. A ticker
// takes the tone from the open stream every 10 ms and sets its event, as the engine does.
class FakeAudio {
public:
    FakeAudio() {
        m_clock.start();
        m_ticker = std::thread([this] { tick(); });
    }
    ~FakeAudio() {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_ticker.join();
    }
    FakeAudio(const FakeAudio&) = delete;
    FakeAudio& operator=(const FakeAudio&) = delete;

    // The current stream's device goes: every call on it fails, and its event, even one
    // that was due, never comes.
    void loseStream() {
        const std::lock_guard lock(m_mutex);
        if (!m_streams.empty())
            m_streams.back().lost = true;
        if (m_event)
            ResetEvent(m_event);
        m_faultAtMs = m_clock.elapsed();
    }
    // The current stream stops taking the tone, all calls answering as before.
    void stallStream() {
        const std::lock_guard lock(m_mutex);
        if (!m_streams.empty())
            m_streams.back().stalled = true;
        m_faultAtMs = m_clock.elapsed();
    }
    // Streams opened from now on: failing with `hr` (S_OK: they open), or stalled from their
    // start.
    void failOpens(HRESULT hr) {
        const std::lock_guard lock(m_mutex);
        m_openResult = hr;
    }
    void stallNewStreams() {
        const std::lock_guard lock(m_mutex);
        m_stallNew = true;
    }
    // Windows names another default device.
    void changeDefault() {
        const std::lock_guard lock(m_mutex);
        ++m_device;
        m_faultAtMs = m_clock.elapsed();
        if (m_changed)
            SetEvent(m_changed);
    }

    std::vector<SeenStream> streams() const {
        const std::lock_guard lock(m_mutex);
        return m_streams;
    }
    int opens() const { return int(streams().size()); }
    std::int64_t taken() const {
        const std::lock_guard lock(m_mutex);
        return m_streams.empty() ? 0 : m_streams.back().taken;
    }
    qint64 faultAtMs() const {
        const std::lock_guard lock(m_mutex);
        return m_faultAtMs;
    }
    float volume() const {
        const std::lock_guard lock(m_mutex);
        return m_volume;
    }

    // The engine's side.
    void watch(HANDLE changed) {
        const std::lock_guard lock(m_mutex);
        m_changed = changed;
    }
    HRESULT open(HANDLE event) {
        const std::lock_guard lock(m_mutex);
        closeLocked();
        if (FAILED(m_openResult))
            return m_openResult;
        SeenStream s;
        s.device = m_device;
        s.stalled = m_stallNew;
        s.openedAtMs = m_clock.elapsed();
        m_streams.push_back(s);
        m_event = event;
        m_open = true;
        m_volume = -1.0F; // a new stream plays at its own level until told

        return S_OK;
    }
    void close() {
        const std::lock_guard lock(m_mutex);
        closeLocked();
    }
    HRESULT padding(UINT32* frames) {
        const std::lock_guard lock(m_mutex);
        if (const HRESULT hr = usable(); FAILED(hr))
            return hr;
        const SeenStream& s = m_streams.back();
        *frames = UINT32(s.written.size() - s.taken);
        return S_OK;
    }
    HRESULT getBuffer(UINT32 frames, BYTE** data) {
        const std::lock_guard lock(m_mutex);
        if (const HRESULT hr = usable(); FAILED(hr))
            return hr;
        m_buffer.assign(frames, 0);
        *data = reinterpret_cast<BYTE*>(m_buffer.data());
        return S_OK;
    }
    HRESULT releaseBuffer(UINT32 frames) {
        const std::lock_guard lock(m_mutex);
        if (const HRESULT hr = usable(); FAILED(hr))
            return hr;
        for (UINT32 i = 0; i < frames; ++i)
            m_streams.back().written.append(m_buffer[i]);
        return S_OK;
    }
    HRESULT start() {
        const std::lock_guard lock(m_mutex);
        if (const HRESULT hr = usable(); FAILED(hr))
            return hr;
        m_streams.back().started = true;
        return S_OK;
    }
    HRESULT setVolume(float linear) {
        const std::lock_guard lock(m_mutex);
        if (const HRESULT hr = usable(); FAILED(hr))
            return hr;
        m_volume = linear;
        return S_OK;
    }

private:
    HRESULT usable() const {
        if (!m_open)
            return E_UNEXPECTED;
        return m_streams.back().lost ? AUDCLNT_E_DEVICE_INVALIDATED : S_OK;
    }
    void closeLocked() {
        if (m_open)
            m_streams.back().closed = true;
        m_open = false;
    }
    void tick() {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_quit; })) {
            if (!m_open)
                continue;
            SeenStream& s = m_streams.back();
            if (!s.started || s.lost || s.stalled)
                continue;
            s.taken = std::min<std::int64_t>(s.taken + kFramesPerTick, s.written.size());
            SetEvent(m_event);
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_ticker;
    QElapsedTimer m_clock;
    std::vector<SeenStream> m_streams;
    std::vector<std::int16_t> m_buffer;
    HANDLE m_event = nullptr;
    HANDLE m_changed = nullptr;
    HRESULT m_openResult = S_OK;
    int m_device = 1;
    bool m_open = false;
    bool m_stallNew = false;
    bool m_quit = false;
    float m_volume = -1.0F;
    qint64 m_faultAtMs = 0;
};

class FakeEngine final : public RenderEngine {
public:
    explicit FakeEngine(FakeAudio& audio)
        : m_audio(audio) {}
    void watchDefault(HANDLE changed) override { m_audio.watch(changed); }
    HRESULT open(const WAVEFORMATEX& format, REFERENCE_TIME, HANDLE event) override {
        if (format.nSamplesPerSec != 11025 || format.wBitsPerSample != 16 || format.nChannels != 1)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        return m_audio.open(event);
    }
    void close() override { m_audio.close(); }
    HRESULT bufferSize(UINT32* frames) override {
        *frames = kBufferFrames;
        return S_OK;
    }
    HRESULT padding(UINT32* frames) override { return m_audio.padding(frames); }
    HRESULT getBuffer(UINT32 frames, BYTE** data) override {
        return m_audio.getBuffer(frames, data);
    }
    HRESULT releaseBuffer(UINT32 frames) override { return m_audio.releaseBuffer(frames); }
    HRESULT start() override { return m_audio.start(); }
    HRESULT setVolume(float linear) override { return m_audio.setVolume(linear); }

private:
    FakeAudio& m_audio;
};

std::shared_ptr<const OutputTone> tone(int frequency) {
    auto t = std::make_shared<OutputTone>();
    t->samples = *signal::toneSamples(signal::makeToneImage(frequency, 1000, 60));
    t->periods = frequency;
    return t;
}

// The tone looped from its start, `frames` long, as the output widens it for the engine.
QList<std::int16_t> looped(const OutputTone& t, qsizetype frames) {
    QList<std::int16_t> out;
    out.reserve(frames);
    for (qsizetype i = 0; i < frames; ++i)
        out.append(std::int16_t((std::uint8_t(t.samples[i % t.samples.size()]) - 128) * 256));
    return out;
}

// Where in the looped tone `written` goes on from, looked for from `from` to `to`; -1 where
// it is not the tone from any of them.
qsizetype continuesAt(const OutputTone& t, const QList<std::int16_t>& written, qsizetype from,
                      qsizetype to) {
    const QList<std::int16_t> all = looped(t, to + written.size());
    for (qsizetype p = std::max<qsizetype>(from, 0); p <= to; ++p) {
        if (all.mid(p, written.size()) == written)
            return p;
    }
    return -1;
}

} // namespace

class TstWasapiOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playsTheToneFromItsStart();
    void goesOnWhereTheToneStood_data();
    void goesOnWhereTheToneStood();
    void stopsAndSaysWhy_data();
    void stopsAndSaysWhy();
    void volumeReachesEveryStream();

private:
    // Plays 40 Hz until the engine has taken about half a second of it.
    static bool playing(FakeAudio& audio);
};

bool TstWasapiOutput::playing(FakeAudio& audio) {
    QElapsedTimer clock;
    clock.start();
    while (audio.taken() < 5000 && clock.elapsed() < 10000)
        QTest::qWait(10);
    return audio.taken() >= 5000;
}

void TstWasapiOutput::playsTheToneFromItsStart() {
    FakeAudio audio;
    WasapiOutput out([&audio] { return std::make_unique<FakeEngine>(audio); });
    QSignalSpy failed(&out, &ToneOutput::failed);
    const auto t = tone(40);
    out.play(t);
    QVERIFY(playing(audio));
    const std::vector<SeenStream> seen = audio.streams();
    QCOMPARE(seen.size(), std::size_t(1));
    QVERIFY(seen[0].started);
    QCOMPARE(seen[0].written.mid(0, 5000), looped(*t, 5000));
    out.stop();
    QTRY_VERIFY(audio.streams().back().closed);
    QCOMPARE(failed.count(), 0);
}

void TstWasapiOutput::goesOnWhereTheToneStood_data() {
    QTest::addColumn<QString>("event");
    // A cable in the jack of its own, a USB card, the default changed in Settings.
    QTest::newRow("another default device") << QString("default");
    // The device disabled or its format changed: every call fails, and no event comes.
    QTest::newRow("stream lost, no event") << QString("lost");
    // The device stops taking the tone without a word.
    QTest::newRow("stream stalled") << QString("stalled");
}

// The tone goes on on the default device, from the frame where it stood on the old one, so
// the waveform keeps its phase; nothing is said.
void TstWasapiOutput::goesOnWhereTheToneStood() {
    QFETCH(QString, event);
    FakeAudio audio;
    WasapiOutput out([&audio] { return std::make_unique<FakeEngine>(audio); });
    QSignalSpy failed(&out, &ToneOutput::failed);
    const auto t = tone(40);
    out.play(t);
    QVERIFY(playing(audio));
    if (event == "default")
        audio.changeDefault();
    else if (event == "lost")
        audio.loseStream();
    else
        audio.stallStream();

    QTRY_COMPARE_WITH_TIMEOUT(audio.opens(), 2, 3000);
    QTRY_VERIFY(audio.streams().back().written.size() >= 2000);
    const std::vector<SeenStream> seen = audio.streams();
    QVERIFY(seen[0].closed);
    QVERIFY(seen[1].started);
    if (event == "default")
        QCOMPARE(seen[1].device, 2);
    qInfo("%s: opened anew %lld ms after it happened", qPrintable(event),
          seen[1].openedAtMs - audio.faultAtMs());
    // From what had sounded, give or take what the output had not yet asked about.
    const qsizetype at =
        continuesAt(*t, seen[1].written.mid(0, 2000), seen[0].taken - kBufferFrames, seen[0].taken);
    QVERIFY2(at >= 0,
             qPrintable(QString("the new stream does not go on from frame %1").arg(seen[0].taken)));
    QTRY_VERIFY(audio.taken() > 2000); // and it plays
    QCOMPARE(failed.count(), 0);
}

void TstWasapiOutput::stopsAndSaysWhy_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<qint32>("openResult");
    QTest::addColumn<int>("fault");
    QTest::newRow("device removed, no other")
        << QString("lost") << qint32(HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
        << int(signal::SoundFault::NoDevice);
    QTest::newRow("device gone while opened anew")
        << QString("lost") << qint32(AUDCLNT_E_ENDPOINT_CREATE_FAILED)
        << int(signal::SoundFault::DeviceLost);
    QTest::newRow("taken exclusively")
        << QString("lost") << qint32(AUDCLNT_E_DEVICE_IN_USE) << int(signal::SoundFault::Refused);
    QTest::newRow("audio service gone")
        << QString("stalled") << qint32(AUDCLNT_E_SERVICE_NOT_RUNNING)
        << int(signal::SoundFault::NoAudioService);
    QTest::newRow("default device that cannot be opened")
        << QString("default") << qint32(HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
        << int(signal::SoundFault::NoDevice);
    QTest::newRow("the new stream takes nothing either")
        << QString("stalled") << qint32(S_OK) << int(signal::SoundFault::NoAnswer);
}

// Where the tone cannot go on, the output takes the stop path and says why, once.
void TstWasapiOutput::stopsAndSaysWhy() {
    QFETCH(QString, event);
    QFETCH(qint32, openResult);
    QFETCH(int, fault);
    FakeAudio audio;
    WasapiOutput out([&audio] { return std::make_unique<FakeEngine>(audio); });
    QSignalSpy failed(&out, &ToneOutput::failed);
    out.play(tone(40));
    QVERIFY(playing(audio));
    audio.failOpens(HRESULT(openResult));
    if (openResult == S_OK)
        audio.stallNewStreams();
    QElapsedTimer clock;
    clock.start();
    if (event == "default")
        audio.changeDefault();
    else if (event == "lost")
        audio.loseStream();
    else
        audio.stallStream();

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 6000);
    qInfo("%s: stopped %lld ms after it happened", QTest::currentDataTag(), clock.elapsed());
    QCOMPARE(failed.first().first().toString(),
             signal::soundFailure(true, signal::SoundFault(fault)));
    QTRY_VERIFY(audio.streams().back().closed || !audio.streams().back().started);
    // Once, and nothing more is tried until the next switch-on.
    const int opens = audio.opens();
    QTest::qWait(300);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(audio.opens(), opens);
}

// The volume set while playing reaches the stream at once, and a stream opened anew gets it
// as well.
void TstWasapiOutput::volumeReachesEveryStream() {
    FakeAudio audio;
    WasapiOutput out([&audio] { return std::make_unique<FakeEngine>(audio); });
    out.setVolume(0.25);
    out.play(tone(80));
    QVERIFY(playing(audio));
    QCOMPARE(audio.volume(), 0.25F);
    out.setVolume(0.5);
    QTRY_COMPARE(audio.volume(), 0.5F);
    audio.changeDefault();
    QTRY_COMPARE(audio.opens(), 2);
    QTRY_VERIFY(audio.streams().back().started);
    QCOMPARE(audio.volume(), 0.5F);
}

// With a QApplication: the Windows tests of the platform layer get -platform offscreen.
QTEST_MAIN(TstWasapiOutput)
#include "tst_wasapi_output.moc"
