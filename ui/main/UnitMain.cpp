#include "ui/main/UnitMain.h"

#include "calc/Calibration.h"
#include "calc/NumberFormat.h"
#include "platform/ComboBox.h"
#include "platform/FlatButton.h"
#include "platform/GradientSlider.h"
#include "platform/GroupBox.h"
#include "platform/Guard.h"
#include "platform/Led.h"
#include "platform/MaskEdit.h"
#include "platform/MouseLabel.h"
#include "platform/PageControl.h"
#include "platform/SoundControl.h"
#include "platform/SpinEdit.h"
#include "platform/TimerControl.h"
#include "platform/WavePlayer.h"
#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/OutputRules.h"
#include "signal/ToneSynth.h"
#include "signal/ToneWriter.h"
#include "ui/Style.h"
#include "ui/dialogs/UnitAnleitung.h"
#include "ui/dialogs/UnitWegstrecke.h"
#include "ui/main/GaugeCanvas.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/ModelPictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <system_error>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace mirelda::ui {

namespace {

// Both timers share this period: Timer1 uses it once as the delay before a restart, Timer2 uses it
// repeatedly as the step of the trip meter. A change here also changes kTicksPerHour, so the
// distance per hour stays right.
constexpr int kTimerInterval = 500; // ms
// How long a switch waits for the cache's answer when nothing else is being written: long
// enough for an idle local disk, so a tone that cannot be kept is refused before it sounds;
// short enough that a slow one never holds the window.
constexpr std::chrono::microseconds kCacheAnswerWait{2000};
// Timer2 adds the distance of one interval at the slider's speed in km/h.
constexpr double kTicksPerHour = 3600.0 * 1000.0 / kTimerInterval;
constexpr int kToneDuration = 1000; // ms
constexpr std::uint8_t kToneAmplitude = 60;
constexpr int kBalanceCentre = 50;

// A label without a size of its own follows its text. QLabel sizes itself to the text's
// advance; italic glyphs lean a pixel beyond it at either end ("Abrollumfang"), and the
// label would cut that pixel off.
void fitToText(QLabel* label) {
    const QRect ink = label->fontMetrics().tightBoundingRect(label->text());
    label->setContentsMargins(std::max(0, -ink.left()), 0, 0, 0);
    label->adjustSize();
    const int room = label->contentsRect().width();
    if (ink.right() + 1 > room)
        label->resize(label->width() + ink.right() + 1 - room, label->height());
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void setAutoSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    fitToText(label);
}

} // namespace

TForm1::TForm1(const QString& programDir, QWidget* parent)
    : QWidget(parent)
    , m_programDir(programDir)
    , m_toneWriter(std::make_unique<signal::ToneWriter>()) {
    // The window's kind first: changing it later would send every font and colour through
    // the whole layout again.
    setWindowTitle(QStringLiteral("Mirelda V" MIRELDA_VERSION));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    {
        const ui::NamedStyles styles;
        setupUi(this);
    }
    completeLayout();
    createComponents();
    connectEvents();
    FormCreate();
}

// The player is a child of the window and is deleted by the base class later, so it is still alive
// here. After a normal close this is the second release, the first one being in closeEvent.
TForm1::~TForm1() {
    releaseAudio();
}

// Hands in ready-made dialogs. A pointer left null makes tripDialog or instructions create its
// dialog on first use, so this call is optional.
void TForm1::setDialogs(TForm2* form2, TForm3* form3) {
    Form2 = form2;
    Form3 = form3;
}

void TForm1::releaseAudio() {
    JvWavePlayer1->release();
}

void TForm1::finishToneFiles() {
    m_toneWriter->close();
}

// --- layout -----------------------------------------------------------------

// What the layout file cannot hold: the sizes that follow the texts, and the marks of the check
// boxes on the black panel (the fonts by pixel size, and the panel's black, came with the
// layout, through ui::NamedStyles). Stacking is the file's order: the slider captions, which
// reach a few pixels into the sliders below them, come after the sliders and stand above them.
void TForm1::completeLayout() {
    for (auto* l : findChildren<QLabel*>()) {
        if (l->property("autoSize").toBool())
            fitToText(l);
    }
    // The face is never shown; every needle is drawn over the picture it holds.
    Tacho_Bild->hide();
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{CheckBox1, RadioButton1, RadioButton2})
        ui::darkCheckMark(b);
    StatusBar1->addWidget(StatusPanel1);
    // A preset says its speed: its caption alone would be a bare number.
    for (auto* b : {JvXPButton1, JvXPButton2, JvXPButton3, JvXPButton4, JvXPButton5, JvXPButton6,
                    JvXPButton7, JvXPButton8, JvXPButton9, JvXPButton10, JvXPButton11})
        b->setAccessibleName(QString::number(b->tag()) + u" km/h"_s);
}

void TForm1::createComponents() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(kTimerInterval);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(u"Timer2"_s);
    Timer2->setInterval(kTimerInterval);

    JvWavePlayer1 = new WavePlayer(this);
    JvWavePlayer1->setObjectName(u"JvWavePlayer1"_s);
    JvSoundControl1 = new SoundControl(JvWavePlayer1, this);
    JvSoundControl1->setObjectName(u"JvSoundControl1"_s);
}

void TForm1::connectEvents() {
    // Every handler runs behind the guard: no exception crosses a Qt frame.
    const auto on = [this](auto&& handler) {
        return [this, handler](auto&&...) { guarded(this, handler); };
    };

    connect(PageControl1, &PageControl::userChanged, this, on([this] { PageControl1Change(); }));
    connect(ComboBox1, &ComboBox::picked, this, on([this] { ComboBox1Select(); }));
    connect(MaskEdit1, &MaskEdit::entered, this, on([this] { MaskEdit1Enter(); }));
    for (auto* field : {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4, MaskEdit5, MaskEdit6}) {
        connect(field, &MaskEdit::keyReleased, this, [this](int key, Qt::KeyboardModifiers shift) {
            guarded(this, [&] { MaskEdit1KeyUp(key, shift); });
        });
        connect(field, &MaskEdit::editedWithoutKey, this, on([this] { MaskEdit1Change(); }));
    }
    connect(CheckBox1, &QCheckBox::toggled, this, on([this] { CheckBox1Click(); }));
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded(this, [this] { RadioButton1Click(); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded(this, [this] { RadioButton2Click(); });
    });
    connect(TrackBar1, &GradientSlider::valueChanged, this, on([this] { TrackBar1PosChange(); }));
    connect(JvTrackBar1, &GradientSlider::valueChanged, this,
            on([this] { JvTrackBar1PosChange(); }));
    for (auto* b : {JvXPButton1, JvXPButton2, JvXPButton3, JvXPButton4, JvXPButton5, JvXPButton6,
                    JvXPButton7, JvXPButton8, JvXPButton9, JvXPButton10, JvXPButton11}) {
        connect(b, &FlatButton::clicked, this, on([this, b] { JvXPButton1Click(b); }));
    }
    connect(JvWavePlayer1, &WavePlayer::failed, this, [this](const QString& message) {
        guarded(this, [&] { JvWavePlayer1Failed(message); });
    });
    connect(m_toneWriter.get(), &signal::ToneWriter::failed, this,
            [this](const QString& path, signal::ToneOutcome::Status status, std::error_code error) {
                guarded(this, [&] { toneWriteFailed(path, status, error); });
            });
    connect(Timer1, &QTimer::timeout, this, on([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, on([this] { Timer2Timer(); }));
    connect(JvXPButton12, &FlatButton::clicked, this, on([this] { JvXPButton12Click(); }));
    connect(JvXPButton13, &FlatButton::clicked, this, on([this] { JvXPButton13Click(); }));
    connect(Label11, &MouseLabel::clicked, this, on([this] { Label11Click(); }));
    connect(Label11, &MouseLabel::mouseMoved, this, on([this] { Label28MouseMove(Label11); }));
    connect(Label11, &MouseLabel::mouseLeft, this, on([this] { Label28MouseLeave(Label11); }));
}

// --- start-up -----------------------------------------------------------------

void TForm1::FormCreate() {
    Wegstrecke = 0;
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // On a screen of another scale the face and the pictures are drawn for it, not stretched.
    // Qt 6.4 tells a move to another screen; later versions also a scale change in place.
    if (event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
    )
        guarded(this, [this] { drawPicturesForScreen(); });
    return handled;
}

void TForm1::drawPicturesForScreen() {
    const qreal ratio = devicePixelRatioF();
    if (!m_shown || ratio == m_pictureRatio)
        return;
    m_pictureRatio = ratio;
    m_imageList = {};
    if (m_shownPicture >= 0)
        Image1->setPixmap(ImageList1(m_shownPicture));
    const int speed = Image2->speed();
    Tacho_Bild->setPicture(gaugeFace(ratio));
    if (speed >= 0)
        SET_NEEDLE(speed);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once, but the start-up belongs to the first time only. The
    // flag is set before FormShow runs, so a start-up that fails with an exception is not repeated
    // at the next show.
    if (m_shown)
        return;
    m_shown = true;
    guarded(this, [this] { FormShow(); });
}

void TForm1::FormShow() {
    INIT();
    SET_CHANGE(0);
    ensureCacheDirectory();
    Wegstrecke = 123.9;
    SET_WEGSTRECKE(Wegstrecke);
    m_pictureRatio = devicePixelRatioF();
    Tacho_Bild->setPicture(gaugeFace(m_pictureRatio));
    SET_NEEDLE(0);
    // Qt paints every widget through a back buffer already; the gauge panel needs nothing more.
}

void TForm1::ensureCacheDirectory() {
    signal::CachePlace place = signal::chooseCacheDir(m_programDir, signal::userCacheDirPath());
    // The message is put together before the move below, because afterwards place no longer holds
    // the error and the path it needs.
    const QString text =
        place.error() ? signal::cacheDirFailure(place.fault(), place.error()) : QString();
    m_toneWriter->use(std::move(place));
    if (text.isEmpty())
        return;
    // Shown once the window is up; the rest of the start-up goes on so the window is whole.
    // The output cannot start until the place can be used.
    QTimer::singleShot(0, this, [this, text] { showErrorBox(this, text); });
}

void TForm1::INIT() {
    PageControl1->setActivePage(0);
    ComboBox1->setFocus();
    for (auto* field : {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4, MaskEdit5, MaskEdit6})
        field->setMaskText(u"000"_s);

    JvSoundControl1->setWaveVolume(JvTrackBar1->position());
    JvSoundControl1->setWaveBalance(kBalanceCentre);
    setAutoSizedText(Label29,
                     QString::number(signal::volumePercent(JvTrackBar1->position())) + u" %"_s);

    {
        // In one go: the list is told of the rows once, not once per row.
        QStringList models;
        models.reserve(calc::kModelCount);
        for (const calc::ModelRow& row : calc::kModelTable)
            models << fromUtf8(row.modell);
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(models);
    }
    ComboBox1->setPickedIndex(0);
}

// --- tyre geometry and factor ------------------------------------------------------

void TForm1::SET_CHANGE(int index) {
    calc::ChangeInput in;
    if (const calc::ModelRow* row = calc::modelRow(index))
        in.model =
            calc::ModelTyre{fromUtf8(row->bereifung), row->felge, row->breite, row->querschnitt};
    in.freeEntry = PageControl1->currentWidget() == TabSheet2;
    in.reference = {MaskEdit4->maskText(), MaskEdit5->maskText(), MaskEdit6->maskText()};
    in.wished = {MaskEdit1->maskText(), MaskEdit2->maskText(), MaskEdit3->maskText()};
    in.decimalPoint = decimalPoint();
    const calc::ChangeResult out = calc::computeChange(in);

    Faktor = out.faktor;
    if (index >= 0 && index < calc::kModelCount) {
        m_shownPicture = index;
        Image1->setPixmap(ImageList1(index));
    }
    Edit1->setText(out.modelTyre);
    if (out.modelDiameter)
        Edit2->setText(*out.modelDiameter);
    if (out.modelCircumference)
        Edit3->setText(*out.modelCircumference);
    Edit4->setText(out.freeDiameter);
    Edit5->setText(out.freeCircumference);
    Label12->setText(out.factorKm);
    Label45->setText(out.factorMiles);
    Label25->setText(out.direction);
    Label37->setText(out.deviation);
    RadioButton2->setText(out.wishedSize);
    // Without a comparison the caption is empty; the name still says what the button is for.
    RadioButton2->setAccessibleName(tr("Wunschreifen %1").arg(out.wishedSize));

    if (out.restart && CheckBox1->isChecked())
        CheckBox1Click();
}

QPixmap TForm1::ImageList1(int index) {
    // The index is used without a check here, so callers must pass 0 to kModelCount - 1, as
    // SET_CHANGE does. A null pixmap counts as not loaded yet, so a picture that could not be
    // loaded is tried again on the next call.
    QPixmap& picture = m_imageList[static_cast<std::size_t>(index)];
    if (picture.isNull())
        picture = modelPicture(index, devicePixelRatioF()); // drawn on first use, then kept
    return picture;
}

void TForm1::ComboBox1Select() {
    SET_CHANGE(ComboBox1->pickedIndex());
}

void TForm1::MaskEdit1KeyUp(int /*key*/, Qt::KeyboardModifiers /*shift*/) {
    SET_CHANGE(ComboBox1->pickedIndex());
}

void TForm1::MaskEdit1Change() {
    SET_CHANGE(ComboBox1->pickedIndex());
}

// --- tone files and output ---------------------------------------------------------

signal::ToneOutcome TForm1::MakeSound(std::int32_t Frequency, std::int32_t Duration,
                                      std::uint8_t Amplitude) {
    // Checked before the image is built, so a refused frequency costs no synthesis and leaves no
    // file. The outcome then carries only its status, and showToneFailure words the message from
    // the frequency.
    if (signal::frequencyTooHigh(Frequency))
        return {signal::ToneOutcome::Status::TooHigh, {}, {}, {}};
    return m_toneWriter->keep(signal::toneFileName(Frequency),
                              signal::makeToneImage(Frequency, Duration, Amplitude),
                              kCacheAnswerWait);
}

void TForm1::waitForToneWrites() {
    m_toneWriter->waitForDone();
}

void TForm1::CheckBox1Click() {
    JvLED1->setStatus(CheckBox1->isChecked());
    const int position = TrackBar1->position();
    const bool wished = RadioButton2->isChecked();
    const int f = signal::toneFrequency(position, wished, Faktor);
    setTimerEnabled(*Timer2, false);

    if (!CheckBox1->isChecked() || position <= 0) {
        stopOutput();
        return;
    }
    // A size that reads 0 on the way to another one (the rim retyped as 0, 01, 017) leaves
    // no factor: silent, and the LED says so, but the switch stays the user's. SET_CHANGE
    // comes back here once the sizes are whole, and the tone for them plays.
    if (signal::waitsForFactor(wished, Faktor)) {
        silenceOutput();
        return;
    }
    if (f <= 0) {
        stopOutput();
        return;
    }

    WegInkrement = position / kTicksPerHour;
    setTimerEnabled(*Timer2, true);
    // A refused or unwritable tone switches the output off rather than showing it running
    // with nothing behind it. The pending delayed restart goes too: it would meet the same
    // failure inside the box below and say it a second time.
    const signal::ToneOutcome outcome = MakeSound(f, kToneDuration, kToneAmplitude);
    if (!outcome.playable()) {
        setTimerEnabled(*Timer1, false);
        stopOutput();
        showToneFailure(f, outcome);
        return;
    }
    // The tone plays from memory at once, also while its file is still being looked for or
    // written.
    JvWavePlayer1->play(outcome.image);
    SET_NEEDLE(position);
}

void TForm1::showToneFailure(std::int32_t frequency, const signal::ToneOutcome& outcome) {
    if (outcome.status == signal::ToneOutcome::Status::TooHigh)
        QMessageBox::warning(this, messageBoxTitle(), signal::tooHighMessage(frequency));
    else
        showErrorBox(this, toneFailure(outcome.where, outcome.status, outcome.error));
}

QString TForm1::toneFailure(const QString& path, signal::ToneOutcome::Status status,
                            std::error_code error) const {
    // A failed directory and a failed file have different texts, and path then names the one or
    // the other. Both the immediate failure and the late one from the writer get their wording
    // here.
    return status == signal::ToneOutcome::Status::DirFailed ? signal::cacheDirFailure(path, error)
                                                            : signal::toneFileFailure(path, error);
}

void TForm1::toneWriteFailed(const QString& path, signal::ToneOutcome::Status status,
                             std::error_code error) {
    // Said while the output runs, through the same path as a failure to play. Once it is
    // off (by this very path, or by the user), the next start tries again and says so.
    if (!CheckBox1->isChecked())
        return;
    JvWavePlayer1Failed(toneFailure(path, status, error));
}

void TForm1::silenceOutput() {
    JvLED1->setStatus(false);
    SET_NEEDLE(0);
    JvWavePlayer1->stop();
}

void TForm1::stopOutput() {
    // The slider is left alone, so the chosen speed is still there for the next start.
    SET_NEEDLE(0);
    JvWavePlayer1->stop();
    // The nested call finds the box cleared and comes back to this function, where setChecked
    // changes nothing any more. That ends the recursion after one round.
    CheckBox1->setChecked(false); // when it was on, this runs CheckBox1Click once more
}

void TForm1::JvWavePlayer1Failed(const QString& message) {
    // The output shows what is true: off, with the cause said once. A pending restart
    // would only fail again.
    setTimerEnabled(*Timer1, false);
    // Clearing a ticked box already runs the whole stop path. When the box is off, setChecked
    // would emit nothing, so needle and player are stopped directly.
    if (CheckBox1->isChecked())
        CheckBox1->setChecked(false); // the stop path, through CheckBox1Click
    else
        stopOutput();
    showErrorBox(this, message);
}

void TForm1::Timer1Timer() {
    // Makes the timer fire once per start. Left running, it would restart the tone every 500 ms.
    setTimerEnabled(*Timer1, false);
    JvWavePlayer1->stop();
    // A slider move therefore also switches the output on when it was off. If the box was already
    // ticked, setChecked emits nothing, so the direct call below is what restarts the tone with
    // the new speed.
    CheckBox1->setChecked(true);
    CheckBox1Click();
}

void TForm1::TrackBar1PosChange() {
    const int position = TrackBar1->position();
    Label24->setText(QString::number(position) + u" km/h"_s);
    setTimerEnabled(*Timer1, true); // the restart follows the first move, not the last
    // The needle follows the slider at once, while the tone waits for Timer1.
    SET_NEEDLE(position);
}

void TForm1::JvXPButton1Click(FlatButton* sender) {
    // The slider is set first, because CheckBox1Click takes the speed from it and not from the
    // button.
    TrackBar1->setPosition(sender->tag());
    CheckBox1->setChecked(true);
    // Called directly because a ticked box emits no signal, and choosing another preset during
    // output still has to change the tone.
    CheckBox1Click();
}

void TForm1::RadioButton1Click() {
    CheckBox1Click();
}

void TForm1::RadioButton2Click() {
    // SET_CHANGE leaves this caption empty as long as there is no wished size to compare. The
    // choice then falls back to RadioButton1, and the call below works with that.
    if (RadioButton2->text().isEmpty()) { // no wished tyre to play for
        RadioButton1->setChecked(true);
        RadioButton2->setChecked(false);
    }
    CheckBox1Click();
}

void TForm1::JvTrackBar1PosChange() {
    const int position = JvTrackBar1->position();
    // The label is sized again because the percentage can have one to three digits.
    setAutoSizedText(Label29, QString::number(signal::volumePercent(position)) + u" %"_s);
    JvSoundControl1->setWaveVolume(position);
}

// --- gauge and trip meter ---------------------------------------------------------

void TForm1::SET_NEEDLE(int Speed) {
    // Each call starts from the clean face in Tacho_Bild, so the previous needle does not have to
    // be erased.
    Image2->drawNeedle(Tacho_Bild->picture(), Speed);
}

void TForm1::SET_WEGSTRECKE(double Distance) {
    Label2->setText(calc::formatTripDistance(Distance, decimalPoint()));
}

void TForm1::Timer2Timer() {
    // The sum is kept in full precision and only formatted for display. At low speeds a single
    // step is far below a tenth of a kilometre and would be lost if the shown value were added up.
    Wegstrecke = Wegstrecke + WegInkrement;
    SET_WEGSTRECKE(Wegstrecke);
}

void TForm1::JvXPButton13Click() {
    // Only the distance is reset; during output Timer2 goes on counting from zero.
    Wegstrecke = 0;
    SET_WEGSTRECKE(0);
}

// The dialogs belong to this window: no taskbar entry of their own, and the window manager
// keeps them above it.
TForm2& TForm1::tripDialog() {
    // The dialog gets a function and not a number, so it can read the current distance each time
    // it is opened, although the dialog itself is made only once.
    if (!Form2)
        Form2 = new TForm2([this] { return Wegstrecke; }, this);
    return *Form2;
}

TForm3& TForm1::instructions() {
    // Kept for later calls, with this window as its parent and therefore deleted with it.
    if (!Form3)
        Form3 = new TForm3(this);
    return *Form3;
}

void TForm1::JvXPButton12Click() {
    TForm2& dialog = tripDialog();
    centreOnScreen(dialog);
    // exec runs its own event loop, so tone and trip meter carry on while the dialog is open. The
    // value taken over afterwards replaces the distance added meanwhile.
    dialog.exec();
    // Only a Tag of 1 takes the entry over; with any other value the trip meter is left as it is.
    if (dialog.Tag != 1)
        return;
    try {
        // Whole kilometres and tenths come from separate fields: 123 and 9 give 123 + 9 / 10.0 =
        // 123.9. Dividing by 10.0 and not by 10 keeps the tenths from being cut to zero.
        Wegstrecke = dialog.SpinEdit1->readValue();
        if (const int tenths = dialog.SpinEdit2->readValue(); tenths > 0)
            Wegstrecke = Wegstrecke + tenths / 10.0;
        SET_WEGSTRECKE(Wegstrecke);
    } catch (...) { // the meter keeps what it had; nothing to tell the user
    }
}

// --- instructions and link label ------------------------------------------------------

void TForm1::Label11Click() {
    TForm3& dialog = instructions();
    centreOnScreen(dialog);
    dialog.exec();
}

// A dialog with a parent opens over its parent; ours open in the middle of the screen. A
// window's frame is known only once it is shown: the dialog is taken to get the frame this
// window has.
void TForm1::centreOnScreen(QWidget& dialog) const {
    const QScreen* s = screen();
    if (!s)
        return;
    // Adds this window's border and title bar to the dialog's size. If they take 16 x 39, a dialog
    // of 400 x 300 counts as 416 x 339, and its corner goes 208 left of and 169 above the centre
    // of the free screen area.
    const QSize outer = dialog.size() + (frameGeometry().size() - size());
    dialog.move(s->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// Takes the label as a parameter; connectEvents uses it for Label11. The blue stays until
// Label28MouseLeave restores the navy of the idle link.
void TForm1::Label28MouseMove(QLabel* sender) {
    ui::setTextColor(sender, Qt::blue);
}

void TForm1::Label28MouseLeave(QLabel* sender) {
    ui::setTextColor(sender, ui::kNavy);
}

void TForm1::PageControl1Change() {
    // Puts the cursor where entry starts on the page now in front. The factor is not recalculated
    // here; the next model choice or key release does that with the new page.
    if (PageControl1->currentWidget() == TabSheet1)
        ComboBox1->setFocus();
    else
        MaskEdit4->setFocus();
}

void TForm1::MaskEdit1Enter() {
    // Selection is deferred because the mouse click that brings the focus is handled after the
    // focus event and would clear a selection made right away.
    MaskEdit1->selectAllDeferred();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing only hides a window unless it is set to be deleted, so the audio is released here
    // and not left to the destructor.
    releaseAudio();
    QWidget::closeEvent(event);
}

// The locale the widgets take too (the system's, unless the program sets another): the
// trip dialog beside the meter follows the same one.
QChar TForm1::decimalPoint() const {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

} // namespace mirelda::ui
