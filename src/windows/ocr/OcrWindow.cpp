#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ListReorderBehavior.h"
#include "controls/ScaledImage.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "core/capture/BitmapConversion.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "themes/AppIcon.h"
#include "themes/OcrWindowStyles.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceFlyouts.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToggleButtons.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineCardRows.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Core::AppLogger;

QPointer<OcrWindow> OcrWindow::s_current;

namespace {

// The brush a style rule gives widget's look for typeKey, resolved in its
// scope and variant.
std::optional<QBrush> StyledBrush(const QWidget* widget, const QString& typeKey, const QString& property)
{
    const auto value = Themes::ThemeStyles::FindFor(widget, typeKey, StyleClasses::Of(widget), {}, property);
    if (!value)
        return std::nullopt;
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBrush(widget, value->ResourceKey);
    if (value->Literal.typeId() == QMetaType::QColor)
        return QBrush(value->Literal.value<QColor>());
    return value->Literal.value<QBrush>();
}

QColor KeyColor(const QWidget* widget, const char* key)
{
    return Themes::ThemeResolver::Instance().BrushColorOr(widget, QString::fromLatin1(key), Qt::transparent);
}

void PaintBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// ---- entry

OcrWindow::Environment OcrWindow::DefaultEnvironment()
{
    Environment environment;
    environment.ToUiBitmap = &Core::Capture::BitmapConversion::ToAvaloniaBitmap;
    environment.AppIcon = &Themes::AppIcon::Draw;
    environment.Delay = [](int ms, QObject* context, std::function<void()> done) {
        QTimer::singleShot(ms, context, std::move(done));
    };
    // Left to the event loop: closing the window closes its dialog with it.
    environment.PickSaveFile = [](QWidget* parent, const SaveFileRequest& request,
                                  std::function<void(const QString&)> chosen) {
        auto* dialog = new QFileDialog(parent, request.Title);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(request.Filter);
        dialog->setDefaultSuffix(request.DefaultSuffix);
        dialog->selectFile(request.SuggestedName);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
            if (!path.isEmpty())
                chosen(path);
        });
        dialog->open();
    };
    environment.UtcNow = &QDateTime::currentDateTimeUtc;
    environment.MonotonicMs = [] {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    };
    environment.StartTicks = [](int intervalMs, QObject* context, std::function<void()> tick) {
        auto* timer = new QTimer(context);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, context, std::move(tick));
        timer->start();
        return std::function<void()>([timer = QPointer<QTimer>(timer)] { delete timer.data(); });
    };
    return environment;
}

OcrWindow::Environment& OcrWindow::CurrentEnvironment()
{
    static Environment environment = DefaultEnvironment();
    return environment;
}

void OcrWindow::SetEnvironment(Environment environment)
{
    CurrentEnvironment() = std::move(environment);
}

void OcrWindow::ShowResult(const QString& text, const QImage& bitmap, const Lines& lines, double seconds)
{
    if (Platform::UiDispatcher::IsUiThread()) {
        ShowResultCore(text, bitmap, lines, seconds);
        return;
    }
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default,
                                 [text, bitmap, lines, seconds] { ShowResultCore(text, bitmap, lines, seconds); });
}

void OcrWindow::ShowResult(const Core::Capture::OcrResultData& result, const QImage& bitmap, double seconds)
{
    ShowResult(result.Text, bitmap, Lines(result.Lines), seconds);
}

OcrWindow* OcrWindow::CurrentInstance()
{
    return s_current.data();
}

void OcrWindow::ShowResultCore(const QString& text, const QImage& bitmap, const Lines& lines, double seconds)
{
    if (OcrWindow* open = s_current.data()) {
        open->SetContent(text, bitmap, lines, seconds);
        Platform::NativeMethods::SetForegroundWindow(static_cast<Platform::NativeHandle>(open->winId()));
        return;
    }
    auto* window = new OcrWindow(text, bitmap, lines, seconds);
    s_current = window;
    window->show();
}

// ---- construction

OcrWindow::OcrWindow(const QString& text, const QImage& bitmap, const Lines& lines, double seconds)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The paint fills the whole window: no background fill of its own under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("OCR 识别结果"));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(14);
    setFont(base);
    setMinimumSize(720, 480);
    resize(1200, 780);

    // The workspace sets first, then the window's own styles.
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceFlyouts::IncludeInto(this);
    Themes::WorkspaceToggleButtons::IncludeInto(this);
    Themes::ThemeStyles::Of(this).Add(Themes::OcrWindowStyles::Rules());

    m_lineDragHelper = new Controls::ListReorderBehavior(this);
    m_lineDragHelper->SetDragThreshold(10);
    m_lineDragHelper->SetUseManhattanDistance(false);
    connect(m_lineDragHelper, &Controls::ListReorderBehavior::Canceled, this, &OcrWindow::EndLineDrag);

    {
        // The controls built here restyle once, in their final tree, as the
        // batch ends: shown, they find the styles they have.
        const Controls::StyleBatch once;
        BuildLayout();
        m_cardRows = std::make_unique<OcrLineCardRows>(
            ScrollTxt, m_lineRows, m_lines, [this](OcrLineCard* card) { WireCard(card); },
            [this] { return ExpectedListViewHeight(); });
        SetUpTextTools();
        SetUpReflow();
        CanvasHost->installEventFilter(this);
        ScrollImg->viewport()->installEventFilter(this);
        ScrollImg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ScrollTxt->viewport()->installEventFilter(this);
        ItemsTextLines->installEventFilter(this);
        connect(HighlightOverlay, &Controls::OcrHighlightOverlay::BoxHoverChanged, this,
                &OcrWindow::OnOverlayBoxHoverChanged);
        connect(HighlightOverlay, &Controls::OcrHighlightOverlay::BoxClicked, this, &OcrWindow::OnOverlayBoxClicked);
        // The tunnelling press: seen before the pressed control handles it.
        qApp->installEventFilter(this);
        // Controls built before they joined the window read their styles again.
        StyleClasses::RestyleDescendants(this);
    }
    RefreshPlainColors();
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        UpdateAppIcons();
        RefreshPlainColors();
        update();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    UpdateAppIcons();
    SetContent(text, bitmap, lines, seconds);
}

OcrWindow::~OcrWindow()
{
    delete m_mergedBoxEvents;
    qApp->removeEventFilter(this);
    if (s_current == this)
        s_current = nullptr;
}

void OcrWindow::RefreshPlainColors()
{
    const QColor background = KeyColor(this, "OztBackgroundBrush");
    PaintBackground(ScrollTxt->viewport(), background);
    PaintBackground(ItemsTextLines, background);
    ScrollImg->viewport()->setAutoFillBackground(false);
    ImgContainer->setAutoFillBackground(false);
    for (QPlainTextEdit* box : {TxtAllLines, TxtReflowBox}) {
        QPalette palette = box->palette();
        const QString textBox = QStringLiteral("TextBox");
        palette.setBrush(QPalette::Base, StyledBrush(box, textBox, QStringLiteral("Background")).value_or(QBrush()));
        palette.setBrush(QPalette::Text, StyledBrush(box, textBox, QStringLiteral("Foreground")).value_or(QBrush()));
        palette.setBrush(QPalette::Highlight,
                         StyledBrush(box, textBox, QStringLiteral("SelectionBrush")).value_or(QBrush()));
        box->setPalette(palette);
    }
    // The merged box shows its selection muted while a text-tool menu is open.
    SetSelectionBrush(m_growMenuOpen ? QStringLiteral("OztOcrSelectionMutedBrush")
                                     : QStringLiteral("OztOcrSelectionBrush"));
}

void OcrWindow::UpdateAppIcons()
{
    try {
        const bool dark = Themes::ThemeResolver::Instance().VariantOf(this) == Themes::ThemeVariant::Dark;
        const QIcon icon = CurrentEnvironment().AppIcon(dark);
        setWindowIcon(icon);
        if (ImgAppLogo != nullptr)
            ImgAppLogo->setPixmap(icon.pixmap(QSize(18, 18), devicePixelRatioF()));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("OcrWindow.UpdateAppIcons 失败：") + QString::fromUtf8(exception.what()));
    }
}

// ---- content

void OcrWindow::SetContent(const QString& text, const QImage& bitmap, const Lines& lines, double seconds)
{
    UpdateAppIcons();
    ++m_contentGeneration;
    NoteLinesChanged();
    m_aiInputRegions = lines;
    m_initialRegions = lines;
    ResetReflowState();
    ResetComparison();

    TxtMetaTime->setText(seconds > 0 ? QLocale::c().toString(seconds, 'f', 2) + QStringLiteral("s")
                                     : QStringLiteral("0.32s"));

    // The window keeps copies of its own; the caller's image stays the caller's.
    m_sourceBitmap = bitmap.isNull() ? QImage() : bitmap.copy(0, 0, bitmap.width(), bitmap.height());
    m_previewBitmap = QImage();
    m_imagePixelWidth = 0;
    m_imagePixelHeight = 0;
    try {
        if (!bitmap.isNull()) {
            m_previewBitmap = CurrentEnvironment().ToUiBitmap(bitmap);
            m_imagePixelWidth = bitmap.width();
            m_imagePixelHeight = bitmap.height();
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("OcrWindow.SetContent 转换图片异常: ") + QString::fromUtf8(exception.what()));
        m_previewBitmap = QImage();
    }
    const bool hasPreview = !m_previewBitmap.isNull() && m_imagePixelWidth > 0 && m_imagePixelHeight > 0;
    ImgPreview->SetImage(hasPreview ? m_previewBitmap : QImage());
    PanelNoImage->setVisible(!hasPreview);

    HighlightOverlay->SetBoxes(lines);
    ApplyAdaptiveLayout();

    EndLineDrag();
    DeleteCards();
    qDeleteAll(m_lines);
    m_lines.clear();
    m_initialTexts.clear();
    QStringList texts;
    if (lines && !lines->isEmpty()) {
        for (const Core::Capture::OcrResultBox& region : *lines)
            texts.append(region.Text.isNull() ? QString(u""_qs) : region.Text);
    } else {
        QString plain = text.isNull() ? QString(u""_qs) : text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texts = plain.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    }
    for (int i = 0; i < texts.size(); ++i) {
        m_initialTexts.append(texts.at(i));
        const int boxIndex = lines && i < lines->size() ? i : -1;
        auto* item = new OcrLineItem(this, i, texts.at(i), texts.at(i), boxIndex, std::nullopt, this);
        item->SetGlobalEditMode(m_globalEditMode);
        m_lines.append(item);
    }
    RebuildLineRows();

    if (m_mergedView) {
        TxtAllLines->setPlainText(JoinedCardTexts());
        m_lastMergedText = TxtAllLines->toPlainText();
    }
    RefreshStatusBar();
    // Shows the new lines' text.
    if (m_reflowViewShown)
        RenderReflowStage();
    m_fitToView = true;
    m_selectedIndex = -1;
    if (HighlightOverlay->SelectedBoxIndex != -1) {
        HighlightOverlay->SelectedBoxIndex = -1;
        HighlightOverlay->update();
    }
    SyncEditedIndicesToOverlay();
    // After the layout has given the image pane its size.
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [self = QPointer<OcrWindow>(this)] {
        if (self)
            self->ApplyFitScale();
    });
}

void OcrWindow::ResetReflowState()
{
    qDeleteAll(m_reflowCards);
    m_reflowCards.clear();
    m_reflowSourceSnapshot.reset();
    m_blockCardIndex.reset();
    m_lastMergedText.reset();
    m_reflowApplied = false;
    m_reflowStage = 0;
    if (m_polishLevel != 0) {
        m_polishLevel = 0;
        UpdatePolishPill();
    }
    m_markdownLampOn = false;
    StyleClasses::Set(LampMd, QStringLiteral("on"), false);
    TxtStartReflow->setText(QStringLiteral("开始排版"));
    if (!m_connCheckRunning)
        BtnStartReflow->setEnabled(m_aiConnected);
}

void OcrWindow::ResetComparison()
{
    const bool wasInitialView = m_initialViewShown;
    m_initialViewShown = false;
    m_initModGuard = false;
    m_stashedLines.reset();
    m_stashedReflowApplied = false;
    BtnInitMod->setEnabled(false);
    SetInitModToggle(false);
    TxtAllLines->setReadOnly(false);
    // The first recognition's view had locked the edit switch.
    if (wasInitialView && !m_reflowViewShown)
        TglEdit->setEnabled(!m_mergedView);
}

void OcrWindow::DeleteCards()
{
    m_cardRows->Clear();
}

void OcrWindow::RebuildLineRows()
{
    // The cards of the lines out of view wait until they come into view or
    // are asked for.
    m_cardRows->Reset();
}

void OcrWindow::WireCard(OcrLineCard* card)
{
    card->Card()->installEventFilter(this);
    card->SetEditBoxFilter(this);
    OcrLineItem* item = card->Item();
    connect(card, &OcrLineCard::CopyLineRequested, this, [this, item] { OnCtxCopyLineClick(item); });
    connect(card, &OcrLineCard::CopyAllRequested, this, &OcrWindow::OnCtxCopyAllClick);
    connect(card, &OcrLineCard::EditLineRequested, this, [this, item] { OnCtxEditLineClick(item); });
    connect(card, &OcrLineCard::DeleteLineRequested, this, [this, item] { OnCtxDeleteLineClick(item); });
}

OcrLineCard* OcrWindow::CardOf(const OcrLineItem* item) const
{
    return m_cardRows->CardAt(int(m_lines.indexOf(item)));
}

void OcrWindow::RefreshStatusBar()
{
    int edited = 0;
    for (const OcrLineItem* item : m_lines) {
        if (item->IsEdited())
            ++edited;
    }
    TxtTotalLines->setText(QString::number(m_lines.size()));
    TxtEditedLines->setText(QString::number(edited));
    PanelEditedCount->setVisible(edited > 0);
    UpdateInitModToggle();
}

// ---- toast

void OcrWindow::ShowToast(const QString& message)
{
    if (ToastPanel == nullptr || TxtToast == nullptr)
        return;
    TxtToast->setText(message);
    ToastPanel->show();
    m_toastOpacity->setOpacity(1);
    const int sequence = ++m_toastSequence;
    CurrentEnvironment().Delay(ToastMilliseconds, this, [this, sequence] {
        if (sequence != m_toastSequence)
            return;
        ToastPanel->hide();
        m_toastOpacity->setOpacity(0);
    });
}

// ---- keys

bool OcrWindow::IsTextBox(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

void OcrWindow::keyPressEvent(QKeyEvent* event)
{
    if (OnWindowKeyDown(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

bool OcrWindow::OnWindowKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_growMenuOpen)
            CloseGrowMenu();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((event->modifiers() & Qt::ControlModifier) || !IsTextBox(focusWidget())) {
            OnCopyAllClick();
            return true;
        }
        return false;
    case Qt::Key_Delete:
    case Qt::Key_F2:
        return TryHandleLineShortcut(event->key());
    default:
        return false;
    }
}

bool OcrWindow::TryHandleLineShortcut(int key)
{
    if (m_mergedView || m_globalEditMode || m_selectedIndex < 0 || m_selectedIndex >= m_lines.size())
        return false;
    for (const OcrLineItem* item : m_lines) {
        if (item->IsSingleEditing())
            return false;
    }
    OcrLineItem* selected = m_lines.at(m_selectedIndex);
    if (key == Qt::Key_Delete) {
        if (IsTextBox(focusWidget()))
            return false;
        DeleteLine(selected);
        return true;
    }
    if (key == Qt::Key_F2) {
        if (selected->IsEditMode())
            return false;
        EnterLineEdit(selected);
        return true;
    }
    return false;
}

// ---- switches

// ---- title bar and lifetime

void OcrWindow::OnTitleBarPointerPressed()
{
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void OcrWindow::OnCloseClick()
{
    close();
}

void OcrWindow::closeEvent(QCloseEvent* event)
{
    if (s_current == this)
        s_current = nullptr;
    m_previewBitmap = QImage();
    m_sourceBitmap = QImage();
    QWidget::closeEvent(event);
}

void OcrWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KeyColor(this, "OztTitleBarBrush"));
}

} // namespace Ostrane::Windows
