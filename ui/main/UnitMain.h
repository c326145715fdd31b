#pragma once

#include "calc/ModelTable.h"
#include "signal/ToneWriter.h"
#include "ui_UnitMain.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <system_error>

class QLabel;
class QTimer;

namespace mirelda::platform {
class FlatButton;
class SoundControl;
class WavePlayer;
} // namespace mirelda::platform

namespace mirelda::ui {

class TForm2;
class TForm3;

// The main window: tyre choice, calibration factor read-outs, and the black
// gauge panel that drives the speed-sensor tone on the line-out.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    // Tone files go into the directory "Sound" inside `programDir` when it can be used there,
    // else into the user's own cache; an empty `programDir` means the user's cache alone.
    explicit TForm1(const QString& programDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The trip dialog and the instructions are built as this window's children when first
    // opened, unless given here.
    void setDialogs(TForm2* form2, TForm3* form3);
    // Stops the sound and frees the audio device; the program calls it before it leaves.
    void releaseAudio();
    // Finishes the tone file being written and drops the rest, as the window's end does;
    // for an end that cannot wait for that (a Windows session's). Tones asked for later are
    // not written.
    void finishToneFiles();

    // Operations, in the order of the original unit.
    void FormShow();
    void INIT();
    void SET_CHANGE(int index);
    void ComboBox1Select();
    void MaskEdit1KeyUp(int key, Qt::KeyboardModifiers shift);
    // A size field's text changed without a key (pasted, dropped): no release will follow.
    void MaskEdit1Change();
    // Makes the tone of `Frequency` and has the cache keep it, off the window thread; the
    // outcome holds the tone to play, or what stops it when that is known at once. It shows
    // nothing, the caller tells the user.
    signal::ToneOutcome MakeSound(std::int32_t Frequency, std::int32_t Duration,
                                  std::uint8_t Amplitude);
    // Waits until the tone files being written are on the disk (tests); what became of them
    // is told from the event loop as always.
    void waitForToneWrites();
    void CheckBox1Click();
    // The sound could not start or broke off.
    void JvWavePlayer1Failed(const QString& message);
    void Timer1Timer();
    void Label28MouseMove(QLabel* sender);
    void Label28MouseLeave(QLabel* sender);
    void PageControl1Change();
    void MaskEdit1Enter();
    void JvXPButton1Click(platform::FlatButton* sender);
    void JvTrackBar1PosChange();
    void TrackBar1PosChange();
    void SET_NEEDLE(int Speed);
    void FormCreate();
    void Timer2Timer();
    void JvXPButton13Click();
    void JvXPButton12Click();
    void SET_WEGSTRECKE(double Distance);
    void Label11Click();
    void RadioButton2Click();
    void RadioButton1Click();

    // The controls are the layout's (UnitMain.ui), each a member named as there; the
    // components without a place on the screen are ours.
    QTimer *Timer1, *Timer2;
    platform::WavePlayer* JvWavePlayer1;
    platform::SoundControl* JvSoundControl1;

    // Calibration factor (0: no comparison), trip distance and its increment per
    // Timer2 tick, in km. The trip dialog shows the distance when it opens.
    double Faktor = 0;
    double WegInkrement = 0;
    double Wegstrecke = 0;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void completeLayout();
    void createComponents();
    void connectEvents();

    void stopOutput();
    // No tone and the LED off, with the switch left as it is.
    void silenceOutput();
    void showToneFailure(std::int32_t frequency, const signal::ToneOutcome& outcome);
    QString toneFailure(const QString& path, signal::ToneOutcome::Status status,
                        std::error_code error) const;
    void toneWriteFailed(const QString& path, signal::ToneOutcome::Status status,
                         std::error_code error);
    void ensureCacheDirectory();
    QPixmap ImageList1(int index);
    void drawPicturesForScreen();
    TForm2& tripDialog();
    TForm3& instructions();
    void centreOnScreen(QWidget& dialog) const;
    QChar decimalPoint() const;

    QString m_programDir;
    std::unique_ptr<signal::ToneWriter> m_toneWriter;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    std::array<QPixmap, calc::kModelCount> m_imageList;
    int m_shownPicture = -1;  // the row whose picture Image1 shows
    qreal m_pictureRatio = 0; // the device pixel ratio the face and pictures are drawn for
    bool m_shown = false;
};

} // namespace mirelda::ui
