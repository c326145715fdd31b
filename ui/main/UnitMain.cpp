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
#include <system_error>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace mirelda::ui {

namespace {

constexpr int kClientWidth = 809;
constexpr int kClientHeight = 490;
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

template <class W, class... Args>
W* make(QWidget* parent, const char* name, const QRect& geometry, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1StringView(name));
    w->setGeometry(geometry);
    return w;
}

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

// A label that sizes itself to its text unless the layout gives it a size.
QLabel* label(QWidget* parent, const char* name, QPoint place, const QString& text, ui::Style style,
              QSize fixedSize = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1StringView(name));
    ui::applyStyle(l, style);
    l->move(place);
    if (fixedSize.isValid())
        l->resize(fixedSize);
    else
        fitToText(l);
    return l;
}

void setAutoSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    fitToText(label);
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* e = make<QLineEdit>(parent, name, geometry);
    e->setReadOnly(true);
    return e;
}

MaskEdit* sizeField(QWidget* parent, const char* name, QPoint place) {
    auto* e = make<MaskEdit>(parent, name, QRect(place, QSize(49, 22)));
    ui::applyStyle(e, ui::Style::E);
    return e;
}

QFrame* bevel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* f = make<QFrame>(parent, name, geometry);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return f;
}

} // namespace

TForm1::TForm1(const QString& programDir, QWidget* parent)
    : QWidget(parent)
    , m_programDir(programDir)
    , m_toneWriter(std::make_unique<signal::ToneWriter>()) {
    setObjectName(u"Form1"_s);
    setWindowTitle(QStringLiteral("Mirelda V" MIRELDA_VERSION));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    ui::applyStyle(this, ui::Style::Base);

    createControls();
    connectEvents();
    FormCreate();
}

TForm1::~TForm1() {
    releaseAudio();
}

void TForm1::setDialogs(TForm2* form2, TForm3* form3) {
    Form2 = form2;
    Form3 = form3;
}

void TForm1::releaseAudio() {
    JvWavePlayer1->release();
}

// --- layout -----------------------------------------------------------------

void TForm1::createControls() {
    Label1 = label(this, "Label1", {8, 8}, tr("K-Tacho kalibrieren"), ui::Style::Title, {205, 25});
    Label11 = make<MouseLabel>(this, "Label11", QRect(738, 17, 61, 16), tr("Anleitung"));
    ui::applyStyle(Label11, ui::Style::Link);
    Label11->setCursor(Qt::PointingHandCursor);

    // The face is never shown; every needle is drawn over the picture it holds.
    Tacho_Bild = make<GaugeCanvas>(this, "Tacho_Bild", QRect(181, 8, 250, 250));
    Tacho_Bild->hide();

    GroupBox4 = make<GroupBox>(this, "GroupBox4", QRect(8, 40, 449, 217),
                               tr("K-Modell oder Reifengröße wählen"));
    GroupBox3 = make<GroupBox>(this, "GroupBox3", QRect(8, 264, 449, 89), tr("Neuer Wunschreifen"));
    GroupBox2 =
        make<GroupBox>(this, "GroupBox2", QRect(8, 360, 449, 105), tr("Faktor Tachoangleichung"));
    GroupBox5 = make<GroupBox>(this, "GroupBox5", QRect(464, 40, 337, 425), tr("Tachojustierung"));
    for (auto* box : {GroupBox4, GroupBox3, GroupBox2})
        ui::applyStyle(box, ui::Style::G);
    ui::applyStyle(GroupBox5, ui::Style::H);
    ui::paintBlack(GroupBox5);

    StatusBar1 =
        make<QStatusBar>(this, "StatusBar1", QRect(0, kClientHeight - 19, kClientWidth, 19));
    auto* credit = new QLabel(
        tr("Berechnung Tachoangleichung und Tachosignal für die K-Modelle – Wendholm Elektronik"));
    credit->setObjectName(u"StatusPanel1"_s);
    credit->setFixedWidth(650);
    StatusBar1->addWidget(credit);
    StatusBar1->setSizeGripEnabled(false);

    createTyreChoice();
    createWishedTyre();
    createFactorReadouts();
    createGaugePanel();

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

    chainTabOrder();
    nameForAssistiveTechnology();
}

void TForm1::createTyreChoice() {
    PageControl1 = make<PageControl>(GroupBox4, "PageControl1", QRect(12, 24, 425, 185));
    ui::applyStyle(PageControl1, ui::Style::N);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    PageControl1->addTab(TabSheet1, tr("Auswahl K-Modell"));
    PageControl1->addTab(TabSheet2, tr("Freie Reifeneingabe"));
    PageControl1->setActivePage(1); // as stored; INIT brings the model tab to the front

    ComboBox1 = make<ComboBox>(TabSheet1, "ComboBox1", QRect(0, 0, 177, 23));
    Image1 = make<QLabel>(TabSheet1, "Image1", QRect(QPoint(0, 24), kModelPictureSize));
    Label3 = label(TabSheet1, "Label3", {208, 32}, tr("Hinterrad"), ui::Style::A, {57, 14});
    Edit1 = readOnlyEdit(TabSheet1, "Edit1", QRect(224, 48, 193, 21));
    Label4 = label(TabSheet1, "Label4", {208, 72}, tr("Durchmesser"), ui::Style::A);
    Edit2 = readOnlyEdit(TabSheet1, "Edit2", QRect(224, 88, 105, 21));
    Label5 = label(TabSheet1, "Label5", {208, 112}, tr("Abrollumfang"), ui::Style::A);
    Edit3 = readOnlyEdit(TabSheet1, "Edit3", QRect(224, 128, 105, 21));

    Label30 = label(TabSheet2, "Label30", {8, 37}, tr("Reifen Breite mm"), ui::Style::A);
    MaskEdit4 = sizeField(TabSheet2, "MaskEdit4", {8, 53});
    Label32 = label(TabSheet2, "Label32", {112, 39}, u"/"_s, ui::Style::S, {10, 44});
    Label31 = label(TabSheet2, "Label31", {136, 37}, tr("Reifen Höhe/Breite"), ui::Style::A);
    MaskEdit5 = sizeField(TabSheet2, "MaskEdit5", {136, 53});
    Label33 = label(TabSheet2, "Label33", {272, 37}, tr("Felgendurchmesser in Zoll"), ui::Style::A,
                    {145, 14});
    MaskEdit6 = sizeField(TabSheet2, "MaskEdit6", {272, 53});
    Label34 = label(TabSheet2, "Label34", {56, 104}, tr("Durchmesser"), ui::Style::A);
    Edit4 = readOnlyEdit(TabSheet2, "Edit4", QRect(72, 120, 105, 21));
    Label35 = label(TabSheet2, "Label35", {248, 104}, tr("Abrollumfang"), ui::Style::A);
    Edit5 = readOnlyEdit(TabSheet2, "Edit5", QRect(264, 120, 105, 21));
}

void TForm1::createWishedTyre() {
    Label6 = label(GroupBox3, "Label6", {29, 24}, tr("Reifen Breite mm"), ui::Style::A);
    MaskEdit1 = sizeField(GroupBox3, "MaskEdit1", {29, 40});
    Label9 = label(GroupBox3, "Label9", {133, 28}, u"/"_s, ui::Style::S, {10, 44});
    Label8 = label(GroupBox3, "Label8", {157, 24}, tr("Reifen Höhe/Breite"), ui::Style::A);
    MaskEdit2 = sizeField(GroupBox3, "MaskEdit2", {157, 40});
    Label10 = label(GroupBox3, "Label10", {293, 24}, tr("Felgendurchmesser in Zoll"), ui::Style::A,
                    {145, 14});
    MaskEdit3 = sizeField(GroupBox3, "MaskEdit3", {293, 40});
}

void TForm1::createFactorReadouts() {
    constexpr QSize kReadout(121, 22);
    Label47 = label(GroupBox2, "Label47", {8, 24}, tr("Kilometer"), ui::Style::A);
    Bevel4 = bevel(GroupBox2, "Bevel4", QRect(8, 40, 137, 33));
    Label12 = label(GroupBox2, "Label12", {16, 45}, {}, ui::Style::F, kReadout);
    Label48 = label(GroupBox2, "Label48", {156, 24}, tr("Meilen"), ui::Style::A);
    Bevel5 = bevel(GroupBox2, "Bevel5", QRect(156, 40, 137, 33));
    Label45 = label(GroupBox2, "Label45", {164, 45}, {}, ui::Style::F, kReadout);
    Label38 = label(GroupBox2, "Label38", {289, 15}, tr("Momentane"), ui::Style::A, {90, 14});
    Label38->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label36 = label(GroupBox2, "Label36", {304, 26}, tr("Tachoabweichung"), ui::Style::A);
    Bevel6 = bevel(GroupBox2, "Bevel6", QRect(304, 40, 137, 33));
    Label37 = label(GroupBox2, "Label37", {312, 48}, {}, ui::Style::Deviation, {121, 16});
    Label25 = label(GroupBox2, "Label25", {8, 77}, {}, ui::Style::Direction, {200, 16});
    for (auto* l : {Label12, Label45, Label37})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void TForm1::createGaugePanel() {
    QWidget* box = GroupBox5;
    JvLED1 = make<Led>(box, "JvLED1", QRect(6, 14, 17, 17));
    CheckBox1 = make<QCheckBox>(box, "CheckBox1", QRect(30, 14, 97, 17), tr("Ausgabe aktiv"));
    ui::applyStyle(CheckBox1, ui::Style::CheckBox);
    ui::darkCheckMark(CheckBox1);

    Image2 = make<GaugeCanvas>(box, "Image2", QRect(13, 32, 250, 250));
    // Both lie over the light windows of the face, so their black text reads there only.
    Label7 = label(box, "Label7", {72, 111}, u"0 0 0 0 0 0"_s, ui::Style::M, {116, 17});
    Label2 = label(box, "Label2", {96, 187}, u"123,9"_s, ui::Style::M, {85, 17});
    for (auto* l : {Label7, Label2})
        l->setAlignment(Qt::AlignCenter);

    JvXPButton12 = make<FlatButton>(box, "JvXPButton12", QRect(67, 234, 51, 14), tr("SET"));
    JvXPButton12->setHint(tr("Setze Tageskilometerzähler auf wahlfreie Anzeige"));
    JvXPButton13 = make<FlatButton>(box, "JvXPButton13", QRect(160, 234, 51, 14), tr("RESET"));
    JvXPButton13->setHint(tr("Tageskilometerzähler auf \"0\" stellen"));
    for (auto* b : {JvXPButton12, JvXPButton13})
        ui::applyStyle(b, ui::Style::K);

    Label46 = label(box, "Label46", {14, 282}, tr("Soll-Anzeige Tacho"), ui::Style::B);
    Bevel3 = bevel(box, "Bevel3", QRect(14, 296, 251, 50));
    Label24 = label(box, "Label24", {13, 297}, u"0  km/h"_s, ui::Style::Speed, {252, 44});
    Label24->setAlignment(Qt::AlignCenter);
    Label27 = label(box, "Label27", {13, 347}, tr("Lautstärke"), ui::Style::B, {57, 14});
    Label29 = label(box, "Label29", {71, 347}, u"50 %"_s, ui::Style::B);

    JvTrackBar1 = make<GradientSlider>(box, "JvTrackBar1", QRect(13, 356, 121, 25));
    JvTrackBar1->setRange(0, 255);
    JvTrackBar1->setPosition(128);
    JvTrackBar1->setGradientColor(ui::kNavy);
    JvTrackBar1->setToolTip(tr("Lautstärke LINE-OUT"));

    RadioButton1 =
        make<QRadioButton>(box, "RadioButton1", QRect(144, 352, 121, 17), tr("Originalbereifung"));
    RadioButton1->setChecked(true);
    RadioButton2 = make<QRadioButton>(box, "RadioButton2", QRect(144, 368, 113, 17), QString());
    for (auto* radio : {RadioButton1, RadioButton2})
        ui::darkCheckMark(radio);

    Label26 = label(box, "Label26", {13, 383}, tr("Geschwindigkeit"), ui::Style::B);
    TrackBar1 = make<GradientSlider>(box, "TrackBar1", QRect(13, 391, 308, 24));
    TrackBar1->setRange(0, 240);
    TrackBar1->setGradientColor(Qt::red);
    TrackBar1->setToolTip(tr("Frei Auswahl der Geschwindigkeit"));
    // The slider captions reach a few pixels into the sliders below them; keep them readable.
    for (auto* caption : {Label27, Label29, Label26})
        caption->raise();

    const auto preset = [box](const char* name, int speed, QPoint place) {
        auto* b = make<FlatButton>(box, name, QRect(place, QSize(50, 25)), QString::number(speed));
        b->setTag(speed);
        b->setHint(tr("Voreingestellte Geschwindigkeit auswählen"));
        b->setAccessibleName(QString::number(speed) + u" km/h"_s);
        ui::applyStyle(b, ui::Style::K);
        return b;
    };
    // One column sorted by speed, 32 px apart.
    JvXPButton7 = preset("JvXPButton7", 25, {271, 32});
    JvXPButton1 = preset("JvXPButton1", 30, {272, 64});
    JvXPButton2 = preset("JvXPButton2", 50, {272, 96});
    JvXPButton3 = preset("JvXPButton3", 70, {272, 128});
    JvXPButton8 = preset("JvXPButton8", 90, {271, 160});
    JvXPButton4 = preset("JvXPButton4", 100, {272, 192});
    JvXPButton5 = preset("JvXPButton5", 130, {272, 224});
    JvXPButton6 = preset("JvXPButton6", 150, {272, 256});
    JvXPButton9 = preset("JvXPButton9", 180, {271, 288});
    JvXPButton10 = preset("JvXPButton10", 200, {271, 320});
    JvXPButton11 = preset("JvXPButton11", 240, {271, 352});
}

void TForm1::chainTabOrder() {
    // The layout's tab order per container, flattened: wished tyre, tyre choice, gauge panel.
    const QList<QWidget*> chain = {
        MaskEdit1,   MaskEdit2,    MaskEdit3,    PageControl1, ComboBox1,    Edit1,
        Edit2,       Edit3,        MaskEdit4,    MaskEdit5,    MaskEdit6,    Edit4,
        Edit5,       JvXPButton1,  JvXPButton2,  JvXPButton3,  JvXPButton4,  JvXPButton5,
        JvXPButton6, JvXPButton7,  JvXPButton8,  JvXPButton9,  JvXPButton10, JvXPButton11,
        CheckBox1,   JvXPButton12, JvXPButton13, RadioButton1, RadioButton2};
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::nameForAssistiveTechnology() {
    // What a screen reader cannot take from a caption: the controls we draw ourselves, the
    // buttons whose captions only make sense by their place, and fields that have no caption
    // of their own. Displays keep their text as the name and say in the description what it is.
    Image2->setAccessibleName(tr("Tacho"));
    JvLED1->setAccessibleName(tr("Ausgabe"));
    Label2->setAccessibleDescription(tr("Tageskilometer in km"));
    JvTrackBar1->setAccessibleName(tr("Lautstärke"));
    TrackBar1->setAccessibleName(tr("Geschwindigkeit in km/h"));
    JvXPButton12->setAccessibleName(tr("Tageskilometer setzen"));
    JvXPButton13->setAccessibleName(tr("Tageskilometer auf 0 stellen"));

    const auto nameSize = [](MaskEdit* width, MaskEdit* ratio, MaskEdit* rim, const QString& tyre) {
        width->setAccessibleName(tr("%1: Breite in mm").arg(tyre));
        ratio->setAccessibleName(tr("%1: Höhe/Breite in %").arg(tyre));
        rim->setAccessibleName(tr("%1: Felgendurchmesser in Zoll").arg(tyre));
    };
    nameSize(MaskEdit1, MaskEdit2, MaskEdit3, tr("Wunschreifen"));
    nameSize(MaskEdit4, MaskEdit5, MaskEdit6, tr("Bezugsreifen"));
    Edit1->setAccessibleName(tr("Hinterrad"));
    for (auto* e : {Edit2, Edit4})
        e->setAccessibleName(tr("Durchmesser"));
    for (auto* e : {Edit3, Edit5})
        e->setAccessibleName(tr("Abrollumfang"));
    Label12->setAccessibleDescription(tr("Faktor Tachoangleichung, Kilometer"));
    Label45->setAccessibleDescription(tr("Faktor Tachoangleichung, Meilen"));
    Label37->setAccessibleDescription(tr("Momentane Tachoabweichung"));
    Label24->setAccessibleDescription(tr("Soll-Anzeige Tacho"));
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

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    Tacho_Bild->setPicture(gaugeFace(devicePixelRatioF()));
    SET_NEEDLE(0);
    // Qt paints every widget through a back buffer already; the gauge panel needs nothing more.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm1::ensureCacheDirectory() {
    signal::CachePlace place = signal::chooseCacheDir(m_programDir, signal::userCacheDirPath());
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

    for (int i = 0; i < calc::kModelCount; ++i) {
        const calc::ModelRow& row = calc::kModelTable[static_cast<std::size_t>(i)];
        const auto slot = static_cast<std::size_t>(i);
        Modell[slot] = QString::fromUtf8(row.modell.data(), qsizetype(row.modell.size()));
        Bereifung[slot] = QString::fromUtf8(row.bereifung.data(), qsizetype(row.bereifung.size()));
        Felge[slot] = row.felge;
        Breite[slot] = row.breite;
        Querschnitt[slot] = row.querschnitt;
    }
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (int i = 0; i < calc::kModelCount; ++i)
            ComboBox1->addItem(Modell[static_cast<std::size_t>(i)]);
    }
    ComboBox1->setPickedIndex(0);
}

// --- tyre geometry and factor ------------------------------------------------------

void TForm1::SET_CHANGE(int index) {
    calc::ChangeInput in;
    if (index >= 0 && index < calc::kModelSlots) {
        const auto slot = static_cast<std::size_t>(index);
        in.model = calc::ModelTyre{Bereifung[slot], Felge[slot], Breite[slot], Querschnitt[slot]};
    }
    in.freeEntry = PageControl1->currentWidget() == TabSheet2;
    in.reference = {MaskEdit4->maskText(), MaskEdit5->maskText(), MaskEdit6->maskText()};
    in.wished = {MaskEdit1->maskText(), MaskEdit2->maskText(), MaskEdit3->maskText()};
    in.decimalPoint = decimalPoint();
    const calc::ChangeResult out = calc::computeChange(in);

    Faktor = out.faktor;
    if (index >= 0 && index < calc::kModelCount)
        Image1->setPixmap(ImageList1(index));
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
        QMessageBox::warning(this, QString(), signal::tooHighMessage(frequency));
    else
        showErrorBox(this, toneFailure(outcome.where, outcome.status, outcome.error));
}

QString TForm1::toneFailure(const QString& path, signal::ToneOutcome::Status status,
                            std::error_code error) const {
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
    SET_NEEDLE(0);
    JvWavePlayer1->stop();
    CheckBox1->setChecked(false); // when it was on, this runs CheckBox1Click once more
}

void TForm1::JvWavePlayer1Failed(const QString& message) {
    // The output shows what is true: off, with the cause said once. A pending restart
    // would only fail again.
    setTimerEnabled(*Timer1, false);
    if (CheckBox1->isChecked())
        CheckBox1->setChecked(false); // the stop path, through CheckBox1Click
    else
        stopOutput();
    showErrorBox(this, message);
}

void TForm1::Timer1Timer() {
    setTimerEnabled(*Timer1, false);
    JvWavePlayer1->stop();
    CheckBox1->setChecked(true);
    CheckBox1Click();
}

void TForm1::TrackBar1PosChange() {
    const int position = TrackBar1->position();
    Label24->setText(QString::number(position) + u" km/h"_s);
    setTimerEnabled(*Timer1, true); // the restart follows the first move, not the last
    SET_NEEDLE(position);
}

void TForm1::JvXPButton1Click(FlatButton* sender) {
    TrackBar1->setPosition(sender->tag());
    CheckBox1->setChecked(true);
    CheckBox1Click();
}

void TForm1::RadioButton1Click() {
    CheckBox1Click();
}

void TForm1::RadioButton2Click() {
    if (RadioButton2->text().isEmpty()) { // no wished tyre to play for
        RadioButton1->setChecked(true);
        RadioButton2->setChecked(false);
    }
    CheckBox1Click();
}

void TForm1::JvTrackBar1PosChange() {
    const int position = JvTrackBar1->position();
    setAutoSizedText(Label29, QString::number(signal::volumePercent(position)) + u" %"_s);
    JvSoundControl1->setWaveVolume(position);
}

// --- gauge and trip meter ---------------------------------------------------------

void TForm1::SET_NEEDLE(int Speed) {
    Image2->drawNeedle(Tacho_Bild->picture(), Speed);
}

void TForm1::SET_WEGSTRECKE(double Distance) {
    Label2->setText(calc::formatTripDistance(Distance, decimalPoint()));
}

void TForm1::Timer2Timer() {
    Wegstrecke = Wegstrecke + WegInkrement;
    SET_WEGSTRECKE(Wegstrecke);
}

void TForm1::JvXPButton13Click() {
    Wegstrecke = 0;
    SET_WEGSTRECKE(0);
}

// The dialogs belong to this window: no taskbar entry of their own, and the window manager
// keeps them above it.
TForm2& TForm1::tripDialog() {
    if (!Form2)
        Form2 = new TForm2([this] { return Wegstrecke; }, this);
    return *Form2;
}

TForm3& TForm1::instructions() {
    if (!Form3)
        Form3 = new TForm3(this);
    return *Form3;
}

void TForm1::JvXPButton12Click() {
    TForm2& dialog = tripDialog();
    centreOnScreen(dialog);
    dialog.exec();
    if (dialog.Tag != 1)
        return;
    try {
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
    const QSize outer = dialog.size() + (frameGeometry().size() - size());
    dialog.move(s->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void TForm1::Label28MouseMove(QLabel* sender) {
    ui::setTextColor(sender, Qt::blue);
}

void TForm1::Label28MouseLeave(QLabel* sender) {
    ui::setTextColor(sender, ui::kNavy);
}

void TForm1::PageControl1Change() {
    if (PageControl1->currentWidget() == TabSheet1)
        ComboBox1->setFocus();
    else
        MaskEdit4->setFocus();
}

void TForm1::MaskEdit1Enter() {
    MaskEdit1->selectAllDeferred();
}

void TForm1::closeEvent(QCloseEvent* event) {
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
