// SPDX-License-Identifier: MIT
#include "QtForm1.h"

#include "Controls.h"
#include "ErrorReport.h"
#include "Layout.h"
#include "QtForm2.h"
#include "UiStyle.h"

#include <QAction>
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

using namespace mainwindow;

QString Name(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Qt takes Tab focus from a group's other buttons whenever one of them gains the focus,
// leaving only that one in the Tab chain; here every mode button is a stop of its own.
class TabStopRadioButton : public QRadioButton {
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

} // namespace

QtForm1::QtForm1(RegistryFactory registry, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      QtControls<MainWindowView>(static_cast<QWidget&>(*this)),
      logic_(*this, *this, std::move(registry))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(UiFont());
    setFixedSize(mainwindow::ClientWidth, mainwindow::ClientHeight);
    move(DesignLeft, DesignTop);
    BuildControls();
    WireHandlers();
}

QtForm1::~QtForm1() = default;

void QtForm1::BuildControls()
{
    CheckBox1 = Make<QCheckBox>(this, "CheckBox1");
    GroupBox3 = Make<QGroupBox>(this, "GroupBox3");
    RadioButton7 = Make<TabStopRadioButton>(GroupBox3, "RadioButton7");
    RadioButton8 = Make<TabStopRadioButton>(GroupBox3, "RadioButton8");
    RadioButton9 = Make<TabStopRadioButton>(GroupBox3, "RadioButton9");
    RadioButton10 = Make<TabStopRadioButton>(GroupBox3, "RadioButton10");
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

    for (const ControlGeometry& g : Layout)
        if (QWidget* w = Find(g.Name))
            w->setGeometry(g.Left, g.Top, g.Width, g.Height);

    for (QComboBox* list : {ComboBox1, ComboBox2})
        list->setCurrentIndex(-1);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    QAction** items[] = {&N1x74min1, &N1x80min1, &N2x74min1, &N2x80min1};
    for (std::size_t i = 0; i < std::size(CdPresets); ++i) {
        QAction* a = PopupMenu1->addAction(Name(CdPresets[i].Caption));
        a->setObjectName(Name(CdPresets[i].Item));
        *items[i] = a;
    }

    for (std::size_t i = 1; i < std::size(TabOrder); ++i)
        setTabOrder(Find(TabOrder[i - 1]), Find(TabOrder[i]));
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    for (const auto& [input, label] : Captions)
        qobject_cast<QLabel*>(Find(label))->setBuddy(Find(input));
}

void QtForm1::Run(Handler handler)
{
    Guarded(this, [&] { (logic_.*handler)(); });
}

void QtForm1::WireHandlers()
{
    for (const Binding& b : ChangeHandlers)
        connect(qobject_cast<QLineEdit*>(Find(b.Control)), &QLineEdit::textChanged, this,
                [this, run = b.Run] { Run(run); });
    for (const Binding& b : PickHandlers)
        connect(qobject_cast<QComboBox*>(Find(b.Control)), &QComboBox::activated, this,
                [this, run = b.Run] { Run(run); });
    for (const Binding& b : ClickHandlers) {
        const QString name = Name(b.Control);
        if (auto* radio = findChild<QRadioButton*>(name))
            // A radio button's handler runs when it becomes checked, never when it is unchecked.
            connect(radio, &QRadioButton::toggled, this, [this, run = b.Run](bool on) {
                if (on)
                    Run(run);
            });
        else if (auto* box = findChild<QCheckBox*>(name))
            connect(box, &QCheckBox::toggled, this, [this, run = b.Run] { Run(run); });
        else if (auto* button = findChild<QPushButton*>(name))
            connect(button, &QPushButton::clicked, this, [this, run = b.Run] { Run(run); });
        else if (auto* item = PopupMenu1->findChild<QAction*>(name))
            connect(item, &QAction::triggered, this, [this, run = b.Run] { Run(run); });
    }
    connect(Button2, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { logic_.Button2Click(button2PressedBy_); }); });
    for (const Binding& b : ExitHandlers)
        Find(b.Control)->installEventFilter(this);
    Button2->installEventFilter(this);
}

bool QtForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (RunStartupOnFirstExposure(watched, event))
        return false;
    if (IsLeavingField(*event)) {
        if (const Handler run = FindHandler(ExitHandlers, watched->objectName().toStdString()))
            Run(run);
    } else if (watched == Button2) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            logic_.Button2MouseMove(p.x(), p.y());
            break;
        }
        // The button clicks as the mouse button or the key is released; remember which.
        case QEvent::MouseButtonRelease:
            button2PressedBy_ = PressedBy::Pointer;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            button2PressedBy_ = PressedBy::Keyboard;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QtForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Under a window manager the frame is added only once the window is mapped, and the
    // window's place is the frame's: the start-up sequence waits for the first exposure, when
    // the frame is known, and runs once whatever the window manager does with the focus.
    if (!activated_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool QtForm1::RunStartupOnFirstExposure(QObject* watched, QEvent* event)
{
    if (activated_ || watched != windowHandle() || event->type() != QEvent::Expose || !windowHandle()->isExposed())
        return false;
    activated_ = true;
    windowHandle()->removeEventFilter(this);
    Run(&TForm1::FormActivate);
    return true;
}

int QtForm1::ScreenWidth() const { return QGuiApplication::primaryScreen()->geometry().width(); }
int QtForm1::ScreenHeight() const { return QGuiApplication::primaryScreen()->geometry().height(); }

bool QtForm1::CanPlaceWindows() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtForm1::PopupCdMenu(int screenX, int screenY) { PopupMenu1->popup(QPoint(screenX, screenY)); }

std::unique_ptr<TuningDialogView> QtForm1::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<QtForm2>(*this, handlers);
}

void QtForm1::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(AppTitle), ::lumeto::Text(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SettingsMessage"));
    box.exec();
}

bool QtForm1::Confirm(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), ::lumeto::Text(question),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtForm1::EndProgram() { emit quitRequested(); }

} // namespace lumeto
