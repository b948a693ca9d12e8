#include "windows/recording/RecordPresetEditWindow.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "core/recording/RecordPresets.h"
#include "platform/x11/NetWmStateEchoes.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/recording/RecordWindowPolish.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::RecordPreset;
using Core::RecordPresets;

namespace {

const QString CloseGeometry = QStringLiteral("M6 6l12 12 M18 6L6 18");
constexpr int TitleBarHeight = 48;

QLocale Invariant()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString HeightLabel(int height)
{
    return height > 0 ? QString::number(height) + u'P' : QStringLiteral("原生");
}

TextBlock* Text(const QString& text, const QString& styleClass, const QString& name = {})
{
    auto* block = new TextBlock(text);
    block->setObjectName(name);
    StyleClasses::Set(block, styleClass);
    return block;
}

StyledButton* Button(const QString& name, const QString& text, const QStringList& classes)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    button->SetContent(new TextBlock(text));
    return button;
}

QLineEdit* TextBox(const QString& name, const QString& placeholder)
{
    auto* box = new Controls::StyledTextBox;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    return box;
}

} // namespace

RecordPresetEditWindow::RecordPresetEditWindow(const RecordPreset& preset, bool isNew, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_preset(preset.Clone())
    , m_isNew(isNew)
{
    setModal(true);
    setWindowTitle(QStringLiteral("编辑画质预设 - Tamrix"));
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(14);
    setFont(font);
    setWindowIcon(Themes::AppIcon::ForWindow(true));
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    InitializeComponent();
    m_title->setText(isNew ? QStringLiteral("新建画质预设") : QStringLiteral("编辑画质预设 · ") + m_preset.Name);
    m_nameHint->setText(QStringLiteral("最多 8 个字"));
    m_fpsHint->setText(QStringLiteral("5~60"));
    m_bitrateHint->setText(QStringLiteral("0.5~50"));
    LoadFields();
    SetupActionButton();
    FitHeight();
    // Esc and Ctrl+Enter are seen here before the text boxes see them.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Polished and laid out once built, at the height just fitted: the show
    // only maps it.
    RecordWindowPolish::PolishNow(*this);
}

RecordPresetEditWindow::~RecordPresetEditWindow() = default;

void RecordPresetEditWindow::InitializeComponent()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new Controls::ContinuousBorder;
    surface->setObjectName(QStringLiteral("EditorSurface"));
    surface->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    surface->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    surface->SetBorderThickness(1);
    outer->addWidget(surface);
    auto* content = new QWidget;
    surface->SetChild(content);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // Row 1: the title bar, which moves the window.
    m_titleBar = new QWidget;
    m_titleBar->setObjectName(QStringLiteral("TitleBar"));
    m_titleBar->setFixedHeight(TitleBarHeight);
    auto* title = new QHBoxLayout(m_titleBar);
    title->setContentsMargins(16, 0, 8, 0);
    m_title = Text(QStringLiteral("编辑画质预设"), {}, QStringLiteral("TxtWindowTitle"));
    m_title->SetFontSize(14.5);
    m_title->SetFontWeight(600);
    title->addWidget(m_title, 1, Qt::AlignVCenter);
    auto* close = new StyledButton;
    close->setObjectName(QStringLiteral("BtnClose"));
    StyleClasses::Set(close, QStringLiteral("closeBtn"));
    close->setToolTip(QStringLiteral("关闭（不保存）"));
    close->setFocusPolicy(Qt::NoFocus);
    auto* cross = new Controls::StyledPath;
    cross->SetData(CloseGeometry);
    StyleClasses::Set(cross, QStringLiteral("icon"));
    cross->SetBoxSize(12, 12);
    close->SetContent(cross);
    connect(close, &QAbstractButton::clicked, this, &RecordPresetEditWindow::OnCancelClick);
    title->addWidget(close, 0, Qt::AlignVCenter);
    rows->addWidget(m_titleBar);

    // Row 2: the fields, built inside the scroller: the scroller measures
    // (and so polishes) what it is given, and fields polished before they
    // stand in this window would keep the looks of no window's styles.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("BodyScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // Not a tab stop: the first focus goes to the name box, and the focus
    // landing on the scroller would repaint the whole body once more.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    rows->addWidget(scroller, 1);
    auto* body = new QWidget;
    scroller->setWidget(body);
    body->setAutoFillBackground(false);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(16, 4, 16, 16);
    fields->setSpacing(10);
    const auto field = [fields](const QString& label, TextBlock* hint, QWidget* input) {
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnStretch(0, 1);
        grid->setColumnMinimumWidth(1, 200);
        grid->addWidget(Text(label, QStringLiteral("fieldLabel")), 0, 0);
        grid->addWidget(hint, 1, 0);
        input->setFixedWidth(200);
        grid->addWidget(input, 0, 1, 2, 1, Qt::AlignVCenter);
        fields->addWidget(row);
    };
    m_name = TextBox(QStringLiteral("TxtName"), {});
    m_nameHint = Text({}, QStringLiteral("fieldHint"), QStringLiteral("TxtNameHint"));
    field(QStringLiteral("预设名称"), m_nameHint, m_name);
    m_fps = TextBox(QStringLiteral("TxtFps"), QStringLiteral("整数"));
    m_fpsHint = Text({}, QStringLiteral("fieldHint"), QStringLiteral("TxtFpsHint"));
    field(QStringLiteral("帧率 FPS"), m_fpsHint, m_fps);
    m_height = new QComboBox;
    m_height->setObjectName(QStringLiteral("CmbHeight"));
    // Polished while it has no list yet: its list, made later, is polished
    // only when it opens.
    m_height->ensurePolished();
    // Sized by its items when they change, not again at its first show,
    // which would lay the whole window out once more before its first frame.
    m_height->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    field(QStringLiteral("分辨率上限"), Text(QStringLiteral("只缩不放"), QStringLiteral("fieldHint")), m_height);
    m_bitrate = TextBox(QStringLiteral("TxtBitrate"), QStringLiteral("可带小数"));
    m_bitrateHint = Text({}, QStringLiteral("fieldHint"), QStringLiteral("TxtBitrateHint"));
    field(QStringLiteral("码率 Mbps"), m_bitrateHint, m_bitrate);

    // Row 3: the bottom bar.
    auto* bottom = new Controls::ContinuousBorder;
    bottom->setObjectName(QStringLiteral("BottomBar"));
    bottom->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bottom->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    auto* bar = new QWidget;
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(16, 12, 16, 12);
    buttons->setSpacing(10);
    m_action = Button(QStringLiteral("BtnAction"), {}, {});
    m_action->setMinimumWidth(88);
    m_action->hide();
    connect(m_action, &QAbstractButton::clicked, this, &RecordPresetEditWindow::OnActionClick);
    buttons->addWidget(m_action);
    buttons->addStretch(1);
    StyledButton* cancel = Button(QStringLiteral("BtnCancel"), QStringLiteral("取消"), {QStringLiteral("secondary")});
    StyledButton* save = Button(QStringLiteral("BtnSave"), QStringLiteral("保存"), {QStringLiteral("primary")});
    connect(cancel, &QAbstractButton::clicked, this, &RecordPresetEditWindow::OnCancelClick);
    connect(save, &QAbstractButton::clicked, this, &RecordPresetEditWindow::OnSaveClick);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    bottom->SetChild(bar);
    rows->addWidget(bottom);

    m_body = body;
    m_bottomBar = bottom;
    setFixedWidth(WindowWidth);
}

void RecordPresetEditWindow::FitHeight()
{
    // Measured once the texts are in (a hint in Chinese is taller than an
    // empty one); the title bar's fixed height is not its size hint.
    const int height = std::min(MaxWindowHeight, TitleBarHeight + Controls::LayoutMetrics::MeasureNow(m_body).height() +
                                                     Controls::LayoutMetrics::MeasureNow(m_bottomBar).height() + 2);
    setFixedHeight(height);
}

void RecordPresetEditWindow::LoadFields()
{
    m_name->setText(m_preset.Name);
    m_name->setMaxLength(8);
    m_fps->setText(QString::number(m_preset.Fps));
    QString bitrate = QLocale::c().toString(m_preset.BitrateKbps / 1000.0, 'f', 2);
    while (bitrate.contains(u'.') && (bitrate.endsWith(u'0') || bitrate.endsWith(u'.')))
        bitrate.chop(1);
    m_bitrate->setText(bitrate);
    m_height->clear();
    for (int height : RecordPresets::AllowedHeights())
        m_height->addItem(HeightLabel(height), height);
    m_height->setCurrentIndex(m_height->findData(m_preset.MaxHeight));
}

void RecordPresetEditWindow::SetupActionButton()
{
    if (m_isNew)
        return;
    auto* label = qobject_cast<TextBlock*>(m_action->Content());
    if (RecordPresets::IsBuiltInId(m_preset.Id)) {
        StyleClasses::Set(m_action, QStringLiteral("secondary"));
        label->setText(QStringLiteral("还原默认"));
        m_action->setToolTip(QStringLiteral("把这一档填回出厂值"));
        m_action->setEnabled(!RecordPresets::IsFactoryDefault(m_preset));
    } else {
        StyleClasses::Set(m_action, QStringLiteral("danger"));
        StyleClasses::Set(m_action, QStringLiteral("ghost"));
        label->setText(QStringLiteral("删除预设"));
    }
    m_action->show();
}

void RecordPresetEditWindow::OnActionClick()
{
    if (RecordPresets::IsBuiltInId(m_preset.Id)) {
        const RecordPreset factory = *RecordPresets::FactoryDefault(m_preset.Id);
        m_preset.Name = factory.Name;
        m_preset.Fps = factory.Fps;
        m_preset.MaxHeight = factory.MaxHeight;
        m_preset.BitrateKbps = factory.BitrateKbps;
        LoadFields();
        m_saved = true;
    } else {
        m_deleted = true;
    }
    accept();
}

void RecordPresetEditWindow::OnSaveClick()
{
    const QLocale invariant = Invariant();
    if (const QString name = m_name->text().trimmed(); !name.isEmpty())
        m_preset.Name = name;
    bool ok = false;
    if (const int fps = invariant.toInt(m_fps->text().trimmed(), &ok); ok)
        m_preset.Fps = fps;
    if (m_height->currentIndex() >= 0)
        m_preset.MaxHeight = m_height->currentData().toInt();
    if (const double mbps = invariant.toDouble(m_bitrate->text().trimmed(), &ok); ok)
        m_preset.BitrateKbps = Core::SaturatingRoundToInt(mbps * 1000);
    const RecordPreset normalized = RecordPresets::Normalize(m_preset);
    m_adjusted = normalized.Fps != m_preset.Fps || normalized.MaxHeight != m_preset.MaxHeight ||
                 normalized.BitrateKbps != m_preset.BitrateKbps;
    m_preset.Name = normalized.Name;
    m_preset.Fps = normalized.Fps;
    m_preset.MaxHeight = normalized.MaxHeight;
    m_preset.BitrateKbps = normalized.BitrateKbps;
    m_saved = true;
    accept();
}

void RecordPresetEditWindow::OnCancelClick()
{
    m_saved = false;
    reject();
}

bool RecordPresetEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            if (event->type() == QEvent::KeyPress)
                OnSaveClick();
            event->accept();
            return true;
        }
        if (escape) {
            if (event->type() == QEvent::KeyPress)
                OnCancelClick();
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_titleBar) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove(); // refused by some window managers: ignored
    }
    return QDialog::eventFilter(watched, event);
}

void RecordPresetEditWindow::setVisible(bool visible)
{
    // Placed before it is shown: moved once its native window is mapped, the
    // server's configure and a frame query come before the first frame.
    if (visible && !isVisible())
        Place();
    QDialog::setVisible(visible);
}

void RecordPresetEditWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // About to be mapped for the first time: the toolkit wrote the modal
    // state itself and need not read it back before the first frame.
    if (!m_mappedBefore && windowHandle()) {
        m_mappedBefore = true;
        Platform::X11::NetWmStateEchoes::ExpectBeforeFirstMap(*windowHandle());
    }
}

void RecordPresetEditWindow::Place()
{
    // Centred over the owner's window, else where the dialog would place
    // itself; the position is ours from here on, so the dialog keeps it.
    if (const QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    } else {
        setAttribute(Qt::WA_Moved, false);
        adjustPosition(nullptr);
    }
    setAttribute(Qt::WA_Moved);
}

} // namespace Ostrane::Windows
