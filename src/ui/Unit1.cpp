#include "Unit1.h"

#include "ApplyTexts.h"
#include "Controls.h"
#include "ErrorReport.h"
#include "Languages.h"
#include "UiStyle.h"
#include "Unit2.h"
#include "core/IntText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

namespace lumeto {
namespace {

constexpr int ClientWidth = 392;
constexpr int ClientHeight = 248;
constexpr int DesignLeft = 200;
constexpr int DesignTop = 117;

constexpr const char* AudioRates[] = {"0",   "8",   "16",  "24",  "32",  "40",  "48",
                                      "56",  "64",  "80",  "96",  "112", "128", "144",
                                      "160", "176", "192", "224", "256", "288", "320",
                                      "352", "384", "416", "448"};
constexpr const char* Languages[] = {"English", "Italiano"};

constexpr CaptionedBy Captions[] = {
    {"Edit1", "Label1"},
    {"ComboBox2", "Label2"},
    {"Edit3", "Label3"},
};

struct Geometry {
    const char* Name;
    int Left, Top, Width, Height;
};
// Positions are within each control's parent.
constexpr Geometry Layout[] = {
    {"CheckBox1", 24, 14, 153, 25},     {"GroupBox3", 16, 40, 145, 121},
    {"RadioButton7", 8, 24, 135, 17},   {"RadioButton8", 8, 48, 113, 17},
    {"RadioButton9", 8, 72, 121, 17},   {"RadioButton10", 8, 96, 121, 17},
    {"Label1", 176, 20, 65, 37},        {"Edit1", 336, 16, 41, 21},
    {"Label2", 176, 52, 153, 37},       {"ComboBox2", 320, 48, 57, 21},
    {"Label3", 176, 84, 121, 37},       {"Edit3", 296, 80, 49, 21},
    {"Button2", 352, 80, 25, 21},       {"GroupBox1", 176, 112, 201, 81},
    {"Label4", 8, 24, 65, 25},          {"Label5", 72, 24, 121, 17},
    {"Label6", 8, 48, 65, 25},          {"Label7", 72, 40, 121, 33},
    {"Button4", 40, 176, 89, 21},       {"Button3", 40, 208, 89, 21},
    {"ComboBox1", 148, 208, 105, 21},   {"Button1", 272, 208, 81, 21},
    {"Label9", 16, 232, 361, 25},
};

struct Preset {
    const char* Item;
    const char* Caption;
    const char* SizeText;
};
constexpr Preset CdPresets[] = {
    {"N1x74min1", "1 x 74 min.", "650"},
    {"N1x80min1", "1 x 80 min.", "700"},
    {"N2x74min1", "2 x 74 min.", "1300"},
    {"N2x80min1", "2 x 80 min.", "1400"},
};

// Qt takes Tab focus from a group's other buttons whenever one of them gains the focus,
// leaving only that one in the Tab chain; here every mode button is a stop of its own.
class ModeButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QRadioButton::focusInEvent(e);
        if (QWidget* group = parentWidget())
            for (QRadioButton* b : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                b->setFocusPolicy(Qt::StrongFocus);
    }
};

// What the settings operations show, as message boxes centred on the screen.
class WindowSettingsUi : public SettingsUi {
public:
    explicit WindowSettingsUi(TForm1& form) : form_(form) {}

    void ShowMessage(const std::string& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(AppTitle), Text(text), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("SettingsMessage"));
        box.exec();
    }

    bool Confirm(const std::string& question) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), Text(question),
                        QMessageBox::Yes | QMessageBox::No);
        box.setObjectName(QStringLiteral("ConfirmBox"));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    void EndProgram() override { emit form_.quitRequested(); }

private:
    TForm1& form_;
};

} // namespace

TForm1::TForm1(RegistryFactory registry, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      registry_(std::move(registry)),
      settingsUi_(std::make_unique<WindowSettingsUi>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(UiFont());
    setFixedSize(ClientWidth, ClientHeight);
    move(DesignLeft, DesignTop);
    BuildControls();
    WireHandlers();
}

TForm1::~TForm1() = default;

void TForm1::BuildControls()
{
    CheckBox1 = Make<QCheckBox>(this, "CheckBox1");
    GroupBox3 = Make<QGroupBox>(this, "GroupBox3");
    RadioButton7 = Make<ModeButton>(GroupBox3, "RadioButton7");
    RadioButton8 = Make<ModeButton>(GroupBox3, "RadioButton8");
    RadioButton9 = Make<ModeButton>(GroupBox3, "RadioButton9");
    RadioButton10 = Make<ModeButton>(GroupBox3, "RadioButton10");
    Label1 = MakeLabel(this, "Label1");
    Label1->setWordWrap(true);
    Edit1 = Make<QLineEdit>(this, "Edit1");
    Edit1->setLayoutDirection(Qt::LeftToRight);
    Label2 = MakeLabel(this, "Label2");
    Label2->setWordWrap(true);
    ComboBox2 = Make<QComboBox>(this, "ComboBox2");
    for (const char* rate : AudioRates)
        ComboBox2->addItem(QString::fromLatin1(rate));
    Label3 = MakeLabel(this, "Label3");
    Label3->setWordWrap(true);
    Edit3 = Make<QLineEdit>(this, "Edit3");
    Button2 = Make<QPushButton>(this, "Button2");
    Button2->setMouseTracking(true);
    GroupBox1 = Make<QGroupBox>(this, "GroupBox1");
    Label4 = MakeLabel(GroupBox1, "Label4");
    Label5 = MakeLabel(GroupBox1, "Label5");
    Label6 = MakeLabel(GroupBox1, "Label6");
    Label7 = MakeLabel(GroupBox1, "Label7");
    Label7->setFont(UiFont(ResultFontPixels));
    Button4 = Make<QPushButton>(this, "Button4");
    Button3 = Make<QPushButton>(this, "Button3");
    ComboBox1 = Make<QComboBox>(this, "ComboBox1");
    for (const char* language : Languages)
        ComboBox1->addItem(QString::fromLatin1(language));
    Button1 = Make<QPushButton>(this, "Button1");
    Label9 = MakeLabel(this, "Label9", Qt::AlignHCenter);

    for (const Geometry& g : Layout)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(g.Name)))
            w->setGeometry(g.Left, g.Top, g.Width, g.Height);

    for (QComboBox* list : {ComboBox1, ComboBox2})
        list->setCurrentIndex(-1);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    QAction** items[] = {&N1x74min1, &N1x80min1, &N2x74min1, &N2x80min1};
    for (std::size_t i = 0; i < std::size(CdPresets); ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(CdPresets[i].Caption));
        a->setObjectName(QString::fromLatin1(CdPresets[i].Item));
        *items[i] = a;
    }

    // Tab order of the layout: check box, the modes, then the fields and buttons.
    QWidget* chain[] = {CheckBox1, RadioButton7, RadioButton8, RadioButton9, RadioButton10, Edit1,
                        ComboBox2, Edit3,     Button2,      Button3,      ComboBox1,     Button1,
                        Button4};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
}

void TForm1::WireHandlers()
{
    auto guard = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(Edit1, &QLineEdit::textChanged, this, guard(&TForm1::Edit1Change));
    connect(Edit3, &QLineEdit::textChanged, this, guard(&TForm1::Edit3Change));
    connect(ComboBox2, &QComboBox::activated, this, guard(&TForm1::ComboBox2Change));
    connect(ComboBox1, &QComboBox::activated, this, guard(&TForm1::ComboBox1Change));
    connect(CheckBox1, &QCheckBox::toggled, this, guard(&TForm1::CheckBox1Click));
    // A radio button's handler runs when it becomes checked, never when it is unchecked.
    const std::pair<QRadioButton*, void (TForm1::*)()> radios[] = {
        {RadioButton7, &TForm1::RadioButton7Click},
        {RadioButton8, &TForm1::RadioButton8Click},
        {RadioButton9, &TForm1::RadioButton9Click},
        {RadioButton10, &TForm1::RadioButton10Click},
    };
    for (const auto& [button, handler] : radios)
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool on) {
            if (on)
                Guarded(this, [&] { (this->*handler)(); });
        });
    connect(Button2, &QPushButton::clicked, this, guard(&TForm1::Button2Click));
    connect(N1x74min1, &QAction::triggered, this, guard(&TForm1::N1x74min1Click));
    connect(N1x80min1, &QAction::triggered, this, guard(&TForm1::N1x80min1Click));
    connect(N2x74min1, &QAction::triggered, this, guard(&TForm1::N2x74min1Click));
    connect(N2x80min1, &QAction::triggered, this, guard(&TForm1::N2x80min1Click));
    connect(Button1, &QPushButton::clicked, this, guard(&TForm1::Button1Click));
    connect(Button3, &QPushButton::clicked, this, guard(&TForm1::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guard(&TForm1::Button4Click));
    for (QObject* o : {static_cast<QObject*>(Edit1), static_cast<QObject*>(Edit3),
                       static_cast<QObject*>(Button2)})
        o->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (RunStartupOnFirstExposure(watched, event))
        return false;
    if (IsLeavingField(*event)) {
        if (watched == Edit1)
            Guarded(this, [this] { Edit1Exit(); });
        else if (watched == Edit3)
            Guarded(this, [this] { Edit3Exit(); });
    } else if (event->type() == QEvent::MouseMove && watched == Button2) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        Button2MouseMove(p.x(), p.y());
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Under a window manager the frame is added only once the window is mapped, and the
    // window's place is the frame's: the start-up sequence waits for the first exposure, when
    // the frame is known, and runs once whatever the window manager does with the focus.
    if (!activated_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool TForm1::RunStartupOnFirstExposure(QObject* watched, QEvent* event)
{
    if (activated_ || watched != windowHandle() || event->type() != QEvent::Expose || !windowHandle()->isExposed())
        return false;
    activated_ = true;
    windowHandle()->removeEventFilter(this);
    Guarded(this, [this] { FormActivate(); });
    return true;
}

bool CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void TForm1::PlaceWindow()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = frameGeometry();
    if (screen.width() < frame.width() + state_.PosX || state_.PosX < 0)
        state_.PosX = (screen.width() - frame.width()) / 2;
    if (screen.height() < frame.height() + state_.PosY || state_.PosY < 0)
        state_.PosY = (screen.height() - frame.height()) / 2;
    move(state_.PosX, state_.PosY);
}

void TForm1::FormActivate()
{
    SetStartupDefaults(state_);
    // A store error is shown and the defaults stand for what was not read; start-up goes on, so
    // the window never stays without its texts.
    LoadSettings(registry_, state_, AudioRates, Languages, *settingsUi_);
    storedPlace_ = QPoint(state_.PosX, state_.PosY);

    PlaceWindow();
    Edit1->setText(Text(IntToText(state_.LengthMin)));
    ComboBox2->setCurrentIndex(ComboBox2->findText(Text(state_.StoredAudioText), Qt::MatchFixedString));
    ComboBox2Change();
    Edit3->setText(Text(IntToText(state_.SizeMB)));
    // Each radio click rewrites Mode, so the first matching bit decides.
    if (state_.Mode & ModeNewOnePass)
        RadioButton7->setChecked(true);
    if (state_.Mode & ModeMultiPass)
        RadioButton8->setChecked(true);
    CheckBox1->setChecked(state_.Mode & (ModeNewOnePass | ModeMultiPass));
    if (state_.Mode & ModeOnePass)
        RadioButton9->setChecked(true);
    if (state_.Mode & ModeTwoPass)
        RadioButton10->setChecked(true);
    ComboBox1->setCurrentIndex(ComboBox1->findText(Text(state_.StoredLanguage), Qt::MatchFixedString));
    ComboBox1Change();
}

void TForm1::Recalculate()
{
    const ResultTexts texts = FormatResult(ComputeVideoBitrate(state_), state_);
    Label5->setText(Text(texts.Bps));
    Label7->setText(Text(texts.Kbps));
}

void TForm1::Edit1Change()
{
    FieldChanged(LengthField(state_), Edit1->text().toStdString());
    Recalculate();
}

void TForm1::Edit1Exit() { Edit1->setText(Text(FieldLeft(LengthField(state_), Edit1->text().toStdString()))); }

void TForm1::Edit3Change()
{
    FieldChanged(SizeField(state_), Edit3->text().toStdString());
    Recalculate();
}

void TForm1::Edit3Exit() { Edit3->setText(Text(FieldLeft(SizeField(state_), Edit3->text().toStdString()))); }

void TForm1::ComboBox2Change()
{
    SelectAudio(state_, ComboBox2->currentText().toStdString());
    Recalculate();
}

void TForm1::ComboBox1Change() { ApplyLanguage(); }

void TForm1::ApplyLanguage()
{
    ApplyTexts(*this, MainWindowTexts(), LanguageIndex(*ComboBox1), &state_);
    NameInputsByCaptions(*this, Captions);
    Recalculate();
}

void TForm1::RadioButton7Click()
{
    SelectMode(state_, ModeNewOnePass);
    Recalculate();
}

void TForm1::RadioButton8Click()
{
    SelectMode(state_, ModeMultiPass);
    Recalculate();
}

void TForm1::RadioButton9Click()
{
    SelectMode(state_, ModeOnePass);
    Recalculate();
}

void TForm1::RadioButton10Click()
{
    SelectMode(state_, ModeTwoPass);
    Recalculate();
}

void TForm1::CheckBox1Click()
{
    const bool profiles = CheckBox1->isChecked();
    RadioButton9->setEnabled(!profiles);
    RadioButton10->setEnabled(!profiles);
    if (profiles && (RadioButton9->isChecked() || RadioButton10->isChecked())) {
        (state_.LastProfileMode == ModeNewOnePass ? RadioButton7 : RadioButton8)->setChecked(true);
        Recalculate();
    }
}

void TForm1::Button2MouseMove(int x, int y)
{
    state_.PosX = x;
    state_.PosY = y;
    pointerSeenOverButton2_ = true;
}

void TForm1::Button2Click()
{
    // Open at the pointer; from the keyboard, before the pointer was ever there, below the button.
    const QPoint local = pointerSeenOverButton2_ ? QPoint(state_.PosX, state_.PosY) : QPoint(0, Button2->height());
    PopupMenu1->popup(Button2->mapToGlobal(local));
}

void TForm1::SetCdPreset(const char* sizeText) { Edit3->setText(QString::fromLatin1(sizeText)); }

void TForm1::N1x74min1Click() { SetCdPreset(CdPresets[0].SizeText); }
void TForm1::N1x80min1Click() { SetCdPreset(CdPresets[1].SizeText); }
void TForm1::N2x74min1Click() { SetCdPreset(CdPresets[2].SizeText); }
void TForm1::N2x80min1Click() { SetCdPreset(CdPresets[3].SizeText); }

void TForm1::Button1Click()
{
    // Where the program cannot place its window it cannot tell where it is either (Wayland
    // reports a made-up place): what was stored stays.
    const QPoint place = CanPlaceWindows() ? pos() : storedPlace_;
    const WindowSnapshot window{place.x(), place.y(), ComboBox2->currentText().toStdString(),
                                ComboBox1->currentText().toStdString()};
    if (SaveSettings(registry_, state_, window, *settingsUi_))
        emit quitRequested();
}

void TForm1::Button3Click() { RemoveSettings(registry_, state_, *settingsUi_); }

void TForm1::Button4Click() { OpenTuning(*this); }

void TForm1::SetModeFromRadioButtons()
{
    const std::pair<QRadioButton*, std::int32_t> order[] = {
        {RadioButton7, ModeNewOnePass},
        {RadioButton8, ModeMultiPass},
        {RadioButton9, ModeOnePass},
        {RadioButton10, ModeTwoPass},
    };
    for (const auto& [button, mode] : order)
        if (button->isChecked()) {
            state_.Mode = mode;
            return;
        }
}

} // namespace lumeto
