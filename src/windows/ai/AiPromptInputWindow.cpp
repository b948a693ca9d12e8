#include "windows/ai/AiPromptInputWindow.h"
#include "windows/ai/AiWindowFont.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ScreenPixels.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "services/ai/AiPromptCardPlacement.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceAi.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiModelDropDownScroller.h"
#include "windows/ai/AiModelMenuRows.h"
#include "windows/ai/AiModelPill.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiPromptBoxText.h"
#include "windows/ai/AiPromptInputWindowStyles.h"
#include "windows/ai/AiPromptPaste.h"
#include "windows/ai/AiSendButton.h"
#include "windows/recording/RecordWindowAlpha.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Core::AppLogger;

namespace {

const QString Tag = QStringLiteral("[AiPromptInputWindow] ");

// The settings file could not be written.
class SettingsWriteError : public std::runtime_error
{
public:
    SettingsWriteError()
        : std::runtime_error("the settings file could not be written")
    {}
};

class TaskSwitcherError : public std::runtime_error
{
public:
    TaskSwitcherError()
        : std::runtime_error("the window manager hints could not be set")
    {}
};

// The soft white band that sweeps across the card as it opens: a diagonal
// gradient moved sideways, drawn at the card's shimmer opacity.
class ShimmerSweep final : public QWidget
{
public:
    explicit ShimmerSweep(const AiPromptInputWindow* card)
        : m_card(card)
    {
        setObjectName(QStringLiteral("ShimmerSweepOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double opacity = m_card->ShimmerOpacity();
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.translate(m_card->ShimmerX(), 0);
        QLinearGradient band(QPointF(0, 0), QPointF(width(), height()));
        const std::pair<double, QRgb> stops[] = {{0, 0x00FFFFFF},   {0.4, 0x00FFFFFF}, {0.5, 0x22FFFFFF},
                                                 {0.6, 0x44FFFFFF}, {0.7, 0x22FFFFFF}, {0.8, 0x00FFFFFF},
                                                 {1, 0x00FFFFFF}};
        for (const auto& [offset, colour] : stops)
            band.setColorAt(offset, QColor::fromRgba(colour));
        painter.fillRect(rect(), band);
    }

private:
    const AiPromptInputWindow* m_card;
};

Services::PlacementScreen Physical(const QScreen& screen)
{
    return {Controls::ScreenPixels::ToPhysical(screen, screen.geometry()),
            Controls::ScreenPixels::ToPhysical(screen, screen.availableGeometry()), screen.devicePixelRatio()};
}

// The pixels of a card with rounded corners, kept for the next card: each
// opens at the same size, and the outline's polygon and its region take
// longer than the rest of the shape.
const QRegion& CardCut(const QRectF& card, double radius)
{
    struct Kept
    {
        QRectF Card;
        double Radius = -1;
        QRegion Cut;
    };
    static Kept kept;
    if (card != kept.Card || radius != kept.Radius) {
        QPainterPath outline;
        outline.addRoundedRect(card, radius, radius);
        kept = {card, radius, QRegion(outline.toFillPolygon().toPolygon())};
    }
    return kept.Cut;
}

bool IsEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

AiPromptInputWindow::Clock AiPromptInputWindow::SystemUptime()
{
    return [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

AiPromptInputWindow::AiPromptInputWindow(const QString& initialPrompt, Clock clock)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_clock(std::move(clock))
{
    setAttribute(Qt::WA_DeleteOnClose);
    RecordWindowAlpha::RequestWhereComposited(*this);
    setWindowTitle(QStringLiteral("AI 识图提问"));
    setFont(AiWindowFont(font()));

    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceAi::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::ThemeStyles::Of(this).Add(AiPromptInputWindowStyles::Rules());

    InitializeComponent();
    StyleClasses::RestyleDescendants(this);

    if (TxtPromptInput != nullptr && !initialPrompt.trimmed().isEmpty()) {
        TxtPromptInput->SetText(initialPrompt);
        const int end = int(TxtPromptInput->Text().size());
        TxtPromptInput->SetSelection(end, end);
    }
    InitModelList();
    if (TxtPromptInput != nullptr)
        m_mentionPopup = new AiPresetMentionPopup(this, TxtPromptInput);
    for (QWidget* focusable : std::initializer_list<QWidget*>{TxtPromptInput, CmbModelSelect, BtnSendPrompt}) {
        if (focusable != nullptr)
            focusable->installEventFilter(this);
    }
}

AiPromptInputWindow::~AiPromptInputWindow() = default;

// ---- layout

void AiPromptInputWindow::InitializeComponent()
{
    auto* card = new ContinuousBorder;
    card->setObjectName(QStringLiteral("RootCardBorder"));
    card->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    card->SetBackgroundResource(QStringLiteral("OztCardBrush"));
    card->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    card->SetBorderThickness(1);
    // Only a compositor shows the shadow; without one the window is cut to
    // the card, and the shadow would only make the card paint through it.
    if (testAttribute(Qt::WA_TranslucentBackground))
        card->SetBoxShadowResource(QStringLiteral("OztAiPromptShadow"));
    card->setFixedWidth(WindowWidth - CardMargin.left() - CardMargin.right());

    auto* divider = new ContinuousBorder;
    divider->SetBackgroundResource(QStringLiteral("OztSoftBorderBrush"));
    divider->setFixedHeight(1);

    // The rows and the shimmer share the panel's one cell; the rows are a
    // layout, not widgets of their own that would be polished, shown and
    // painted for nothing.
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(BuildPromptBox());
    stack->addWidget(divider);
    stack->addWidget(BuildBottomBar());

    auto* panel = new QWidget;
    auto* layers = new QGridLayout(panel);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addLayout(stack, 0, 0);
    // Left shown: it paints nothing until the sweep starts, and showing it
    // as the card opens would lay the panel out again.
    auto* shimmer = new ShimmerSweep(this);
    layers->addWidget(shimmer, 0, 0);
    shimmer->raise();
    card->SetChild(panel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(CardMargin);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(card);

    RootCardBorder = card;
    ShimmerSweepOverlay = shimmer;
    RootCardBorder->installEventFilter(this);
    FollowPromptHeight();
}

QLayout* AiPromptInputWindow::BuildPromptBox()
{
    auto* box = new Controls::PlainTextPane(QStringLiteral("TextBox"), false);
    box->setObjectName(QStringLiteral("TxtPromptInput"));
    StyleClasses::Set(box, QStringLiteral("flatPromptInput"));
    box->setPlaceholderText(QStringLiteral("输入提示词或提问…（@ 唤起预设，Enter 发送，Esc 退出）"));
    box->setTabChangesFocus(true);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    TxtPromptInput = box;

    // The box grows with its wrapped text up to the highest, then scrolls.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("PromptScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(box);
    scroller->setFixedHeight(PromptMinHeight);
    m_promptScroller = scroller;
    connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AiPromptInputWindow::FollowPromptHeight);

    auto* area = new QVBoxLayout;
    area->setContentsMargins(16, 14, 16, 12);
    area->addWidget(scroller, 0, Qt::AlignTop);
    return area;
}

void AiPromptInputWindow::FollowPromptHeight()
{
    if (m_promptScroller == nullptr || TxtPromptInput == nullptr)
        return;
    m_promptScroller->setFixedHeight(std::clamp(TxtPromptInput->minimumHeight(), PromptMinHeight, PromptMaxHeight));
}

QWidget* AiPromptInputWindow::BuildBottomBar()
{
    QComboBox* models = AiModelDropDownList::CreateModelPill();
    CmbModelSelect = models;
    m_modelList = AiModelDropDownList::Attach(models);
    m_modelScroller = new AiModelDropDownScroller(models, Tag + QStringLiteral("下拉选中项滚动定位异常: "),
                                                  AiModelDropDownScroller::FailureDetail::Message);
    connect(m_modelScroller, &AiModelDropDownScroller::DropDownOpened, this,
            &AiPromptInputWindow::OnModelSelectDropDownOpened);
    connect(m_modelScroller, &AiModelDropDownScroller::DropDownClosed, this,
            &AiPromptInputWindow::OnModelSelectDropDownClosed);
    m_dropDownPopup = models->view()->window();
    if (m_dropDownPopup != nullptr && m_dropDownPopup != models->window())
        m_dropDownPopup->installEventFilter(this);
    connect(models, &QComboBox::currentIndexChanged, this, &AiPromptInputWindow::OnModelSelectionChanged);

    m_dragArea = new QWidget;
    m_dragArea->setObjectName(QStringLiteral("DragArea"));

    Controls::StyledButton* send = AiSendButton::Create(QStringLiteral("sendAction"));
    send->setFixedSize(28, 28);
    connect(send, &QAbstractButton::clicked, this, &AiPromptInputWindow::OnSendPromptClick);
    BtnSendPrompt = send;

    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(models, 0, Qt::AlignVCenter);
    columns->addWidget(m_dragArea, 1);
    columns->addWidget(send, 0, Qt::AlignVCenter);

    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("BottomBar"));
    bar->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    bar->SetPadding(QMarginsF(12, 8, 12, 8));
    bar->SetChild(row);
    return bar;
}

// ---- opening and placement

void AiPromptInputWindow::setVisible(bool visible)
{
    // Placed at its laid-out size before its native window exists: the
    // window is made where it shows, and no move of a made window comes
    // back from the server to be answered, nor its frame asked for.
    if (visible && !m_opened && !testAttribute(Qt::WA_WState_Created)) {
        // The pointer's place travels from the server while the card is
        // polished and laid out.
        Platform::NativeMethods::CursorPosQuery cursor;
        // The measures read the styles the polish has just matched.
        const Themes::StyleMatchMemo matched;
        ensurePolished();
        if (layout() != nullptr)
            layout()->activate();
        // Nothing changes the model pill before the show: it keeps the
        // measure of this layout instead of measuring again as it shows.
        if (auto* pill = qobject_cast<AiModelPill*>(CmbModelSelect))
            pill->KeepMeasureForFirstShow();
        PositionWindow([&cursor](QPoint& point) { return cursor.Take(point); });
        m_placedBeforeShow = true;
    }
    QWidget::setVisible(visible);
}

void AiPromptInputWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    OnWindowOpened();
}

void AiPromptInputWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void AiPromptInputWindow::PostWindowIcon()
{
    if (m_iconPosted)
        return;
    // No task bar, pager or title shows the card's icon: it follows the
    // opening instead of holding up its first frame or taking from the
    // sweep's (drawn into the window manager's icon sizes and sent to the
    // server as the window is made).
    m_iconPosted = true;
    const QPointer<AiPromptInputWindow> self(this);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [self] {
        if (self)
            self->setWindowIcon(Themes::AppIcon::ForWindow(false));
    });
}

void AiPromptInputWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_opened)
        UpdateWindowShape();
}

void AiPromptInputWindow::UpdateWindowShape()
{
    if (RootCardBorder == nullptr)
        return;
    try {
        const auto handle = static_cast<Platform::NativeHandle>(winId());
        // Alpha was taken where a compositor ran: it shows the card's own
        // edges, and asking the server again at each show costs a round trip.
        if (testAttribute(Qt::WA_TranslucentBackground)) {
            clearMask();
            if (m_platformCut)
                Platform::WindowHelper::SetBoundingRegion(handle, QRegion());
            m_platformCut = false;
            return;
        }
        const double scale = devicePixelRatioF();
        const QRectF card(QPointF(RootCardBorder->geometry().topLeft()) * scale,
                          QSizeF(RootCardBorder->size()) * scale);
        const double radius = RootCardBorder->CornerRadius().TopLeft * scale;
        const QRegion& cut = CardCut(card, radius);
        if (scale == 1) {
            // The toolkit's mask is the same cut, sent with the window's own
            // requests: nothing waits for the server. Scaled, it would cut
            // the corners in steps of the scale.
            setMask(cut);
            return;
        }
        clearMask();
        m_platformCut = Platform::WindowHelper::SetBoundingRegion(handle, cut);
    } catch (const std::exception& error) {
        AppLogger::Warn(Tag + QStringLiteral("窗口形状设置异常: ") + QString::fromUtf8(error.what()));
    }
}

void AiPromptInputWindow::OnWindowOpened()
{
    if (!m_placedBeforeShow)
        PositionWindow();
    m_placedBeforeShow = false;
    UpdateWindowShape();
    if (TxtPromptInput != nullptr)
        TxtPromptInput->setFocus();
    StartShimmerAnimation();
    try {
        if (!Platform::WindowHelper::HideFromTaskSwitchers(static_cast<Platform::NativeHandle>(winId())))
            throw TaskSwitcherError();
    } catch (const std::exception& error) {
        AppLogger::Warn(Tag + QStringLiteral("设置 WS_EX_TOOLWINDOW 异常: ") + QString::fromUtf8(error.what()));
    }
    m_activationAttached = true;
}

void AiPromptInputWindow::PositionWindow()
{
    PositionWindow(&Platform::NativeMethods::GetCursorPos);
}

void AiPromptInputWindow::PositionWindow(const std::function<bool(QPoint&)>& readCursor)
{
    try {
        Services::AiPromptCardPlacementInput input;
        for (const QScreen* screen : QGuiApplication::screens())
            input.Screens.append(Physical(*screen));
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr)
            input.Primary = Physical(*primary);
        input.WindowScale = devicePixelRatioF();
        QPoint cursor;
        if (readCursor(cursor))
            input.Cursor = cursor;
        input.WindowSize = QSizeF(size());
        if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current())
            input.Mode = settings->AiPromptWindowPosition;
        const QPoint at = Services::AiPromptCardPlacement::WindowPosition(input);
        const QScreen* screen = Controls::ScreenPixels::ScreenAtPhysical(at);
        if (screen == nullptr)
            screen = primary;
        // The client's place, also before the native window exists (a move
        // then would be the frame's, and the show would ask for the frame).
        setGeometry(QRect(screen != nullptr ? Controls::ScreenPixels::FromPhysical(*screen, at) : at, size()));
    } catch (const std::exception& error) {
        AppLogger::Warn(Tag + QStringLiteral("PositionWindow 定位异常: ") + QString::fromUtf8(error.what()));
    }
}

// ---- shimmer

void AiPromptInputWindow::StartShimmerAnimation()
{
    if (ShimmerSweepOverlay == nullptr) {
        PostWindowIcon();
        return;
    }
    m_shimmerX = ShimmerStartX;
    m_shimmerOpacity = 0;
    ShimmerSweepOverlay->show();
    ShimmerSweepOverlay->update();
    m_shimmerStart = m_clock();
    delete m_shimmerTimer;
    m_shimmerTimer = new QTimer(this);
    m_shimmerTimer->setObjectName(QStringLiteral("ShimmerTimer"));
    m_shimmerTimer->setTimerType(Qt::PreciseTimer);
    m_shimmerTimer->setInterval(TimerIntervalMilliseconds);
    connect(m_shimmerTimer, &QTimer::timeout, this, &AiPromptInputWindow::OnShimmerTick);
    m_shimmerTimer->start();
}

void AiPromptInputWindow::OnShimmerTick()
{
    const qint64 elapsed = m_clock() - m_shimmerStart;
    const double t = elapsed > 0 ? std::clamp(double(elapsed) / ShimmerMilliseconds, 0.0, 1.0) : 0.0;
    const double eased = 1 - std::pow(1 - t, 3);
    const double width = std::max<double>(WindowWidth, this->width());
    m_shimmerX = width * 2.2 * eased - width;
    m_shimmerOpacity = 0.45 * std::sin(M_PI * t);
    if (ShimmerSweepOverlay != nullptr)
        ShimmerSweepOverlay->update();
    if (t >= 1) {
        m_shimmerOpacity = 0;
        if (m_shimmerTimer != nullptr)
            m_shimmerTimer->stop();
        if (ShimmerSweepOverlay != nullptr)
            ShimmerSweepOverlay->hide();
        PostWindowIcon();
    }
}

// ---- model menu

void AiPromptInputWindow::InitModelList()
{
    if (CmbModelSelect == nullptr || m_modelList == nullptr)
        return;
    // The chosen row becomes the selected model and provider through
    // OnModelSelectionChanged.
    m_modelList->FillFromSettings(CmbModelSelect, {});
}

void AiPromptInputWindow::OnModelSelectionChanged()
{
    if (CmbModelSelect == nullptr || m_modelList == nullptr)
        return;
    const Core::AiModelDropDownItem* row = m_modelList->ItemAt(CmbModelSelect->currentIndex());
    if (row == nullptr || !row->IsModel() || row->ModelId.trimmed().isEmpty())
        return;
    m_selectedModel = row->ModelId.trimmed();
    m_selectedProvider = row->ConfigId;
    // In memory only: the card saves when it is confirmed.
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        settings->AiModel = m_selectedModel;
        if (!m_selectedProvider.trimmed().isEmpty() && m_selectedProvider != AiModelMenuRows::BuiltInConfigId)
            settings->AiActiveConfigId = m_selectedProvider;
    }
}

void AiPromptInputWindow::OnModelSelectDropDownOpened()
{
    m_pressedOutsideMenu = false;
    ScheduleScrollToSelectedModel();
}

void AiPromptInputWindow::OnModelSelectDropDownClosed()
{
    if (!m_activationAttached || m_isClosing || m_isConfirmed)
        return;
    // A press outside the card that closed the drop-down never reaches the
    // window below here: the drop-down holds the pointer while it is open.
    const bool leftInactive = m_deactivatedWhileMenuOpen && !isActiveWindow();
    if (leftInactive || m_pressedOutsideMenu)
        CancelAndClose();
}

void AiPromptInputWindow::ScheduleScrollToSelectedModel()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Schedule();
}

void AiPromptInputWindow::ScrollToSelectedModel()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Step();
}

void AiPromptInputWindow::StopDropDownScrollTimer()
{
    if (m_modelScroller != nullptr)
        m_modelScroller->Stop();
}

// ---- activation

bool AiPromptInputWindow::event(QEvent* event)
{
    if (m_activationAttached && event->type() == QEvent::WindowActivate)
        OnWindowActivated();
    else if (m_activationAttached && event->type() == QEvent::WindowDeactivate)
        OnWindowDeactivated();
    return QWidget::event(event);
}

void AiPromptInputWindow::OnWindowActivated()
{
    m_deactivatedWhileMenuOpen = false;
    m_movingBySystem = false;
}

void AiPromptInputWindow::OnWindowDeactivated()
{
    if (m_isClosing || m_isConfirmed)
        return;
    // The focus comes back when the move ends.
    if (m_movingBySystem)
        return;
    // A keyboard grab by another connection (the global keyboard hook's, say)
    // takes the activation but leaves the keyboard with the card.
    if (Platform::WindowHelper::HoldsInputFocus(static_cast<Platform::NativeHandle>(winId())))
        return;
    if (m_modelScroller != nullptr && m_modelScroller->IsDropDownOpen()) {
        m_deactivatedWhileMenuOpen = true;
        return;
    }
    CancelAndClose();
}

// ---- keys and pointer

bool AiPromptInputWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RootCardBorder && event->type() == QEvent::MouseButtonPress)
        return OnCardPointerPressed(static_cast<QMouseEvent*>(event));
    if (watched == RootCardBorder &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        try {
            const bool taken = m_move.Filter(RootCardBorder, event);
            if (m_move.Started())
                m_movingBySystem = true;
            return taken;
        } catch (...) {
            return false;
        }
    }
    if (watched == m_dropDownPopup && event->type() == QEvent::MouseButtonPress && m_dropDownPopup != nullptr) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (!m_dropDownPopup->rect().contains(press->position().toPoint()) && !frameGeometry().contains(global))
            m_pressedOutsideMenu = true;
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == TxtPromptInput || watched == CmbModelSelect || watched == BtnSendPrompt)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (OnGlobalKeyDown(key))
            return true;
        if (watched == TxtPromptInput && OnPromptInputKeyDown(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AiPromptInputWindow::keyPressEvent(QKeyEvent* event)
{
    if (!OnGlobalKeyDown(event))
        QWidget::keyPressEvent(event);
}

bool AiPromptInputWindow::OnGlobalKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    if (m_mentionPopup != nullptr && m_mentionPopup->HandleKeyDown(event))
        return true;
    CancelAndClose();
    return true;
}

bool AiPromptInputWindow::OnPromptInputKeyDown(QKeyEvent* event)
{
    if (m_mentionPopup != nullptr && m_mentionPopup->HandleKeyDown(event)) {
        event->accept();
        return true;
    }
    if (AiPromptPaste::IsPasteGesture(event)) {
        event->accept();
        [[maybe_unused]] QCoro::Task<void> pasting = AiPromptPaste::PasteWithFeedbackAsync(TxtPromptInput);
        return true;
    }
    if (!IsEnter(event))
        return false;
    event->accept();
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        InsertNewlineInPromptInput();
    else
        ConfirmAndClose();
    return true;
}

void AiPromptInputWindow::InsertNewlineInPromptInput()
{
    try {
        const auto [start, end] = AiPromptBoxText::Selection(TxtPromptInput);
        AiPromptBoxText::Replace(TxtPromptInput, start, end, QStringLiteral("\n"));
    } catch (const std::exception& error) {
        AppLogger::Warn(Tag + QStringLiteral("换行插入异常: ") + QString::fromUtf8(error.what()));
    }
}

bool AiPromptInputWindow::IsInteractiveControl(const QWidget* source)
{
    for (const QWidget* up = source; up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(up) != nullptr || qobject_cast<const QAbstractScrollArea*>(up) != nullptr ||
            qobject_cast<const QComboBox*>(up) != nullptr || qobject_cast<const QAbstractButton*>(up) != nullptr)
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

bool AiPromptInputWindow::OnCardPointerPressed(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || RootCardBorder == nullptr)
        return false;
    QWidget* source = RootCardBorder->childAt(event->position().toPoint());
    if (IsInteractiveControl(source != nullptr ? source : RootCardBorder))
        return false;
    // The window manager's move starts once the pointer leaves the press
    // point (refused without one: the card stays).
    try {
        return m_move.Filter(RootCardBorder, event);
    } catch (...) {
        return false;
    }
}

// ---- ending

void AiPromptInputWindow::OnSendPromptClick()
{
    ConfirmAndClose();
}

void AiPromptInputWindow::ConfirmAndClose()
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    m_promptText = AiPromptBoxText::Text(TxtPromptInput).trimmed();
    m_isConfirmed = true;
    try {
        if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
            if (!m_selectedModel.trimmed().isEmpty())
                settings->AiModel = m_selectedModel;
            if (!m_selectedProvider.trimmed().isEmpty() && m_selectedProvider != AiModelMenuRows::BuiltInConfigId)
                settings->AiActiveConfigId = m_selectedProvider;
            if (!settings->Save())
                throw SettingsWriteError();
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(Tag + QStringLiteral("同步模型设置失败: ") + QString::fromUtf8(error.what()));
    }
    close();
}

void AiPromptInputWindow::CancelAndClose()
{
    if (m_isClosing)
        return;
    m_isConfirmed = false;
    m_isClosing = true;
    close();
}

void AiPromptInputWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    OnWindowClosed();
}

void AiPromptInputWindow::OnWindowClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    // Closed from outside (the window manager) counts as a cancel.
    m_isClosing = true;
    StopDropDownScrollTimer();
    m_activationAttached = false;
    if (m_mentionPopup != nullptr)
        m_mentionPopup->Hide();
    delete m_shimmerTimer;
    m_shimmerTimer = nullptr;
    emit Closed();
}

} // namespace Ostrane::Windows
