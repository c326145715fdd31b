#pragma once

#include "calc/ModelTable.h"
#include "signal/ToneWriter.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <system_error>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace mirelda::platform {
class ComboBox;
class FlatButton;
class GradientSlider;
class GroupBox;
class Led;
class MaskEdit;
class MouseLabel;
class PageControl;
class SoundControl;
class WavePlayer;
} // namespace mirelda::platform

namespace mirelda::ui {

class GaugeCanvas;
class TForm2;
class TForm3;

// The main window: tyre choice, calibration factor read-outs, and the black
// gauge panel that drives the speed-sensor tone on the line-out.
class TForm1 : public QWidget {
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

    // Controls, named as in the layout.
    QLabel* Label1;
    platform::MouseLabel* Label11;
    GaugeCanvas* Tacho_Bild;
    platform::GroupBox *GroupBox4, *GroupBox3, *GroupBox2, *GroupBox5;
    QStatusBar* StatusBar1;

    platform::PageControl* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    platform::ComboBox* ComboBox1;
    QLabel* Image1;
    QLabel *Label3, *Label4, *Label5;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel *Label30, *Label31, *Label32, *Label33, *Label34, *Label35;
    platform::MaskEdit *MaskEdit4, *MaskEdit5, *MaskEdit6;
    QLineEdit *Edit4, *Edit5;

    QLabel *Label6, *Label8, *Label9, *Label10;
    platform::MaskEdit *MaskEdit1, *MaskEdit2, *MaskEdit3;

    QLabel *Label47, *Label48, *Label38, *Label36;
    QFrame *Bevel4, *Bevel5, *Bevel6;
    QLabel *Label12, *Label45, *Label37, *Label25;

    platform::Led* JvLED1;
    QCheckBox* CheckBox1;
    GaugeCanvas* Image2;
    QLabel *Label7, *Label2;
    platform::FlatButton *JvXPButton12, *JvXPButton13;
    QLabel* Label46;
    QFrame* Bevel3;
    QLabel *Label24, *Label27, *Label29, *Label26;
    platform::GradientSlider* JvTrackBar1;
    QRadioButton *RadioButton1, *RadioButton2;
    platform::GradientSlider* TrackBar1;
    platform::FlatButton *JvXPButton1, *JvXPButton2, *JvXPButton3, *JvXPButton4, *JvXPButton5,
        *JvXPButton6, *JvXPButton7, *JvXPButton8, *JvXPButton9, *JvXPButton10, *JvXPButton11;

    QTimer *Timer1, *Timer2;
    platform::WavePlayer* JvWavePlayer1;
    platform::SoundControl* JvSoundControl1;

    // The model table: slots 0..11 filled by INIT, the rest stay empty.
    std::array<QString, calc::kModelSlots> Modell;
    std::array<QString, calc::kModelSlots> Bereifung;
    std::array<std::int32_t, calc::kModelSlots> Felge{};
    std::array<std::int32_t, calc::kModelSlots> Breite{};
    std::array<std::int32_t, calc::kModelSlots> Querschnitt{};

    // Calibration factor (0: no comparison), trip distance and its increment per
    // Timer2 tick, in km. The trip dialog shows the distance when it opens.
    double Faktor = 0;
    double WegInkrement = 0;
    double Wegstrecke = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createTyreChoice();
    void createWishedTyre();
    void createFactorReadouts();
    void createGaugePanel();
    void connectEvents();
    void chainTabOrder();
    void nameForAssistiveTechnology();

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
    TForm2& tripDialog();
    TForm3& instructions();
    void centreOnScreen(QWidget& dialog) const;
    QChar decimalPoint() const;

    QString m_programDir;
    std::unique_ptr<signal::ToneWriter> m_toneWriter;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    std::array<QPixmap, calc::kModelCount> m_imageList;
    bool m_shown = false;
};

} // namespace mirelda::ui
