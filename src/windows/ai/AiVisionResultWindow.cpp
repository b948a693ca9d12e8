#include "windows/ai/AiVisionResultWindow.h"
#include "windows/ai/AiWindowFont.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/WindowResizeGrips.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/x11/ToolkitConnection.h"
#include "themes/AiVisionWindowStyles.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceAi.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToggleButtons.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiVisionWindowGeometry.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

const QString CheckCircleIcon = QStringLiteral(
    "M 12 2 C 6.48 2 2 6.48 2 12 C 2 17.52 6.48 22 12 22 C 17.52 22 22 17.52 22 12 C 22 6.48 17.52 2 12 2 Z M 10 17 "
    "L 5 12 L 6.41 10.59 L 10 14.17 L 17.59 6.58 L 19 8 L 10 17 Z");
const QString ExclamationCircleIcon = QStringLiteral(
    "M 12 2 C 6.48 2 2 6.48 2 12 C 2 17.52 6.48 22 12 22 C 17.52 22 22 17.52 22 12 C 22 6.48 17.52 2 12 2 Z M 13 17 "
    "H 11 V 15 H 13 V 17 Z M 13 13 H 11 V 7 H 13 V 13 Z");
const QString ResultPictureIcon =
    QStringLiteral("M 3 5 A 2 2 0 0 1 5 3 H 19 A 2 2 0 0 1 21 5 V 19 A 2 2 0 0 1 19 21 H 5 A "
                   "2 2 0 0 1 3 19 Z M 5 17 L 9 12 L 12 15 L 16 10 L 19 14 V 5 H 5 Z");

// An address the window will not hand to the desktop's opener.
class LinkOpenError : public std::runtime_error
{
public:
    explicit LinkOpenError(const char* what)
        : std::runtime_error(what)
    {}
};

// The settings file could not be written.
class SettingsWriteError : public std::runtime_error
{
public:
    SettingsWriteError()
        : std::runtime_error("the settings file could not be written")
    {}
};

AiVisionResultWindow::Environment& CurrentEnvironment()
{
    static AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
    return environment;
}

bool IsNormal(const QWidget* window)
{
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QString VariantName(Themes::ThemeVariant variant)
{
    return variant == Themes::ThemeVariant::Dark ? QStringLiteral("Dark") : QStringLiteral("Light");
}

} // namespace

AiVisionResultWindow::Environment AiVisionResultWindow::DefaultEnvironment()
{
    Environment environment;
    environment.Delay = [](int ms, QObject* context, std::function<void()> done) {
        QTimer::singleShot(ms, context, std::move(done));
    };
    environment.NowMs = [] {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    };
    return environment;
}

void AiVisionResultWindow::SetEnvironment(Environment environment)
{
    CurrentEnvironment() = std::move(environment);
}

const AiVisionResultWindow::Environment& AiVisionResultWindow::GetEnvironment()
{
    return CurrentEnvironment();
}

// ---- construction

AiVisionResultWindow::AiVisionResultWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_themeBrushes(this)
    , m_variant(Themes::ThemeResolver::Instance().VariantOf(this))
    , m_thinkingStopwatch(CurrentEnvironment().NowMs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("AI 识图 - Tamrix"));
    setWindowIcon(Themes::AppIcon::ForWindow(false));
    setFont(AiWindowFont(font()));

    // The workspace sets first, then the window's own styles.
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceAi::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToggleButtons::IncludeInto(this);
    Themes::ThemeStyles::Of(this).Add(Themes::AiVisionWindowStyles::Rules());

    {
        // The controls built here restyle once, in their final tree, as the
        // batch ends: shown, they find the styles they have.
        const Controls::StyleBatch once;
        InitializeComponent();
        Controls::StyleClasses::RestyleDescendants(this);
    }
    new Controls::WindowResizeGrips(this);

    m_streamFlushTimer = new QTimer(this);
    m_streamFlushTimer->setInterval(StreamFlushMilliseconds);
    InitializeModelMenu();
    InitializeConversation();

    setMinimumSize(int(AiVisionWindowGeometry::MinimumWidth), int(AiVisionWindowGeometry::MinimumHeight));
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    const QSizeF restored = AiVisionWindowGeometry::Restored(settings ? settings->AiVisionWindowWidth : 0,
                                                             settings ? settings->AiVisionWindowHeight : 0);
    resize(Core::SaturatingRoundToInt(restored.width()), Core::SaturatingRoundToInt(restored.height()));

    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &AiVisionResultWindow::OnWindowPropertyChanged);
}

AiVisionResultWindow::~AiVisionResultWindow() = default;

// ---- theme brushes

QBrush AiVisionResultWindow::ThemeBrush(const QString& key, const QString& light, const QString& dark) const
{
    return m_themeBrushes.Brush(key, light, dark);
}

QBrush AiVisionResultWindow::ThemeBrush(const QString& key) const
{
    const auto fallback = ThemeBrushRegistry::FallbackOf(key);
    return m_themeBrushes.Brush(key, fallback ? fallback->Light : QString(), fallback ? fallback->Dark : QString());
}

void AiVisionResultWindow::SetThemeBrush(QObject* target, const char* property, const QString& key,
                                         const QString& light, const QString& dark)
{
    m_themeBrushes.Set(target, property, key, light, dark);
}

void AiVisionResultWindow::OnWindowPropertyChanged()
{
    const Themes::ThemeVariant variant = Themes::ThemeResolver::Instance().VariantOf(this);
    if (variant == m_variant)
        return;
    m_variant = variant;
    AppLogger::Info(QStringLiteral("[AiVisionWindow] 主题切换为 ") + VariantName(variant) + QStringLiteral("，重刷 ") +
                    QString::number(m_themeBrushes.Count()) + QStringLiteral(" 处代码取色"));
    RefreshThemeBrushes();
    update();
}

QWidget* AiVisionResultWindow::CreateCopyImgButtonContent(const QString& label, bool bold)
{
    auto* icon = new Controls::StyledPath;
    icon->SetData(ResultPictureIcon);
    icon->SetBoxSize(12, 12);
    icon->SetStretch(Controls::StyledPath::Stretch::Uniform);
    icon->setFixedSize(12, 12);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = new Controls::TextBlock(label);
    text->setTextFormat(Qt::PlainText);
    text->SetFontSize(11.5);
    text->SetFontWeight(bold ? 600 : 400);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString key = QStringLiteral("OztCardTitleBrush");
    const auto fallback = ThemeBrushRegistry::FallbackOf(key);
    SetThemeBrush(icon, "Fill", key, fallback->Light, fallback->Dark);
    SetThemeBrush(text, "Foreground", key, fallback->Light, fallback->Dark);

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return content;
}

// ---- links, radii and the brand icon

void AiVisionResultWindow::OpenUrl(const QString& address)
{
    try {
        const QUrl url(address.trimmed());
        // Answers and search results come from outside, and the desktop's
        // opener also runs local files and programs.
        if (!Core::Net::HttpClient::IsHttpUrl(url))
            throw LinkOpenError("only http and https addresses are opened");
        if (!QDesktopServices::openUrl(url))
            throw LinkOpenError("the desktop could not open the address");
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("[AiVisionWindow] OpenUrl failed: ") + Core::ExceptionTypeName(error), error);
        SetStatus(QStringLiteral("无法打开链接"));
    }
}

double AiVisionResultWindow::ScreenRadius(const QString& key) const
{
    const auto radius = Themes::ThemeResolver::Instance().ResolveCornerRadius(this, key);
    return radius ? radius->TopLeft : 0;
}

std::unique_ptr<QLabel> AiVisionResultWindow::TryLoadBrandIcon(const QString& name, int size) const
{
    // The program's icon drawn for dark ("White") or light ("Black") cards.
    if (size <= 0 || (name != u"White" && name != u"Black"))
        return nullptr;
    const QPixmap pixmap = Themes::AppIcon::Draw(name == u"White").pixmap(size, size);
    if (pixmap.isNull())
        return nullptr;
    auto icon = std::make_unique<QLabel>();
    icon->setPixmap(pixmap);
    icon->setFixedSize(size, size);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// ---- toast

void AiVisionResultWindow::ShowToast(const QString& message, bool success)
{
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default,
                                 [window = QPointer<AiVisionResultWindow>(this), message, success] {
                                     if (window)
                                         window->ShowToastNow(message, success);
                                 });
}

void AiVisionResultWindow::ShowToastNow(const QString& message, bool success)
{
    if (ToastPanel == nullptr || ToastText == nullptr)
        return;
    // A new toast takes over the hide of the one before it.
    const int generation = ++m_toastGeneration;
    ToastText->setText(message);
    if (ToastIcon != nullptr) {
        ToastIcon->SetData(success ? CheckCircleIcon : ExclamationCircleIcon);
        ToastIcon->SetFill(QBrush(QColor::fromRgba(success ? 0xFF4ADE80 : 0xFFF87171)));
    }
    AnimateToast(1, 16);
    CurrentEnvironment().Delay(ToastMilliseconds, this, [this, generation] {
        if (generation == m_toastGeneration)
            AnimateToast(0, 8);
    });
}

void AiVisionResultWindow::AnimateToast(double opacity, int topMargin)
{
    if (m_toastFade == nullptr) {
        m_toastFade = new QVariantAnimation(this);
        m_toastFade->setDuration(ToastTransitionMilliseconds);
        connect(m_toastFade, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_toastOpacity->setOpacity(value.toDouble()); });
        m_toastSlide = new QVariantAnimation(this);
        m_toastSlide->setDuration(ToastTransitionMilliseconds);
        connect(m_toastSlide, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_toastLayout->setContentsMargins(0, value.toInt(), 0, 0); });
    }
    m_toastFade->stop();
    m_toastFade->setStartValue(m_toastOpacity->opacity());
    m_toastFade->setEndValue(opacity);
    m_toastFade->start();
    m_toastSlide->stop();
    m_toastSlide->setStartValue(m_toastLayout->contentsMargins().top());
    m_toastSlide->setEndValue(topMargin);
    m_toastSlide->start();
}

double AiVisionResultWindow::ToastOpacity() const
{
    return m_toastOpacity->opacity();
}

int AiVisionResultWindow::ToastTopMargin() const
{
    return m_toastLayout->contentsMargins().top();
}

// ---- title bar and keys

bool AiVisionResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleBar && event->type() == QEvent::MouseButtonPress) {
        OnTitleBarPointerPressed(static_cast<QMouseEvent*>(event));
        return event->isAccepted();
    }
    if (watched == TxtPromptInput && event->type() == QEvent::KeyPress)
        return OnPromptInputKeyDown(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void AiVisionResultWindow::OnTitleBarPointerPressed(QMouseEvent* event)
{
    event->ignore();
    if (event->button() != Qt::LeftButton || windowHandle() == nullptr)
        return;
    Platform::X11::ToolkitConnection::ReleasePointerGrab();
    windowHandle()->startSystemMove();
    event->accept();
}

void AiVisionResultWindow::OnMinimizeClick()
{
    showMinimized();
}

void AiVisionResultWindow::OnCloseClick()
{
    CancelCurrentQuestion();
    close();
}

void AiVisionResultWindow::keyPressEvent(QKeyEvent* event)
{
    if (!OnWindowKeyDown(event))
        QWidget::keyPressEvent(event);
}

bool AiVisionResultWindow::OnWindowKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    CancelCurrentQuestion();
    close();
    event->accept();
    return true;
}

void AiVisionResultWindow::CancelCurrentQuestion()
{
    if (m_currentCancellation)
        m_currentCancellation->request_stop();
}

// ---- size

void AiVisionResultWindow::setVisible(bool visible)
{
    if (visible && !m_opened) {
        m_opened = true;
        OnOpened();
    }
    QWidget::setVisible(visible);
}

void AiVisionResultWindow::OnOpened()
{
    EnsureWindowSizeWithinScreen();
    // Centred once its size is known, so that a clamped window is on screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AiVisionResultWindow::EnsureWindowSizeWithinScreen()
{
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr && !QGuiApplication::screens().isEmpty())
            screen = QGuiApplication::screens().constFirst();
        if (screen == nullptr)
            return;
        const double scale = screen->devicePixelRatio();
        const QSizeF workArea = QSizeF(screen->availableGeometry().size()) * (scale > 0 ? scale : 1);
        const auto clamped = AiVisionWindowGeometry::ClampedToWorkArea(QSizeF(size()), workArea, scale);
        if (clamped && clamped->toSize() != size())
            resize(Core::SaturatingTruncateToInt(clamped->width()), Core::SaturatingTruncateToInt(clamped->height()));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiVisionWindow] EnsureWindowSizeWithinScreen: ") +
                        Core::ExceptionTypeName(error));
    }
}

void AiVisionResultWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnWindowSizeChanged();
}

void AiVisionResultWindow::OnWindowSizeChanged()
{
    if (!IsNormal(this) || m_isClosed)
        return;
    if (width() >= AiVisionWindowGeometry::MinimumWidth && height() >= AiVisionWindowGeometry::MinimumHeight)
        ScheduleSaveWindowSize();
}

void AiVisionResultWindow::ScheduleSaveWindowSize()
{
    if (m_sizeSaveTimer == nullptr) {
        m_sizeSaveTimer = new QTimer(this);
        m_sizeSaveTimer->setObjectName(QStringLiteral("SizeSaveTimer"));
        m_sizeSaveTimer->setInterval(SizeSaveDelayMilliseconds);
        m_sizeSaveTimer->setTimerType(Qt::CoarseTimer);
        connect(m_sizeSaveTimer, &QTimer::timeout, this, [this] {
            m_sizeSaveTimer->stop();
            SaveCurrentWindowSize();
        });
    }
    m_sizeSaveTimer->stop();
    m_sizeSaveTimer->start();
}

void AiVisionResultWindow::SaveCurrentWindowSize()
{
    try {
        if (!IsNormal(this))
            return;
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        if (!settings)
            return;
        const double w = width() > 0 ? width() : AiVisionWindowGeometry::MinimumWidth;
        const double h = height() > 0 ? height() : AiVisionWindowGeometry::MinimumHeight;
        if (w < AiVisionWindowGeometry::MinimumWidth || h < AiVisionWindowGeometry::MinimumHeight)
            return;
        const QSizeF stored(settings->AiVisionWindowWidth, settings->AiVisionWindowHeight);
        if (!AiVisionWindowGeometry::DiffersFromStored(QSizeF(w, h), stored))
            return;
        settings->AiVisionWindowWidth = Core::RoundHalfEven(w);
        settings->AiVisionWindowHeight = Core::RoundHalfEven(h);
        if (!settings->Save())
            throw SettingsWriteError();
        AppLogger::Info(QStringLiteral("[AiVisionWindow] Saved window size: ") +
                        QString::number(settings->AiVisionWindowWidth) + u'x' +
                        QString::number(settings->AiVisionWindowHeight));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiVisionWindow] SaveCurrentWindowSize error: ") +
                        Core::ExceptionTypeName(error));
    }
}

// ---- closing

void AiVisionResultWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && !m_isClosed)
        OnClosed();
}

void AiVisionResultWindow::OnClosed()
{
    m_isClosed = true;
    ++m_preparationGeneration;
    if (m_sizeSaveTimer != nullptr)
        m_sizeSaveTimer->stop();
    m_streamFlushTimer->stop();
    disconnect(m_streamFlushTick);
    m_buffers->Detach();
    SaveCurrentWindowSize();
    StopDropDownScrollTimer();
    if (m_mentionPopup != nullptr)
        m_mentionPopup->Hide();
    emit Closed();
    StopThinkingTimer();
    CancelCurrentQuestion();
    m_targetImage = QImage();
    m_targetPreview = QImage();
}

} // namespace Ostrane::Windows
