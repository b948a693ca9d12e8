// StickerWindow: the key handlers and what the sticker's rebindable keys do.

#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerSharedText.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextSelectionController.h"

#include "base/logging/AppLogger.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "services/sticker/StickerKeyRules.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QFuture>
#include <QKeyEvent>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::BuiltinShortcutsStore;
using Services::StickerKeyRules;

namespace {

bool IsCtrlKey(const QKeyEvent& event)
{
    const int key = BuiltinShortcutsStore::KeyOfEvent(event);
    return key == BuiltinShortcutsStore::Key::LeftCtrl || key == BuiltinShortcutsStore::Key::RightCtrl ||
           event.key() == Qt::Key_Control;
}

} // namespace

bool StickerWindow::IsAnnotationToggleKey(const QKeyEvent& event)
{
    // The text tool keeps the toggle key for typing.
    return ShortcutMatches(QStringLiteral("sticker.annotate"), event) && !m_locked && !m_clickThrough &&
           !IsAnnotationTextToolCurrent();
}

bool StickerWindow::IsAnnotationEnterKey(const QKeyEvent& event)
{
    return IsAnnotationToggleKey(event) && !m_annotationMode && !m_thumbnailMode;
}

bool StickerWindow::OnWindowKeyDown(QKeyEvent* event)
{
    if (m_closed)
        return false;
    BringStickerToFront();
    if (m_canvas->HandleKey(*event))
        return true;
    if (m_edgeResizeActive)
        EndEdgeResize();
    if (m_envelopeActive && !IsAnnotationEnterKey(*event))
        CommitWheelGesture(QStringLiteral("快捷键"));
    // Keys typed into a text annotation or a counter's note belong to it.
    if (m_annotation->IsTextBeingEdited() && !ShortcutMatches(QStringLiteral("sticker.close"), *event))
        return false;
    if (m_annotation->IsCounterNoteBeingEdited())
        return false;
    if (m_colorPick->TryHandleColorPickerKey(*event))
        return true;
    if (!StickerKeyRules::IsArrowKey(BuiltinShortcutsStore::KeyOfEvent(*event)))
        m_annotation->FlushNudgeSession();
    if (ShortcutMatches(QStringLiteral("sticker.close"), *event)) {
        // An open translation bubble is what the key closes first.
        if (m_textSelection->Decorations().IsBubbleShown())
            m_textSelection->Decorations().HideTranslateBubble();
        else if (m_annotationMode)
            ExitAnnotationMode(QStringLiteral("OnWindowKeyDown"));
        else
            close();
        return true;
    }
    if (IsAnnotationToggleKey(*event)) {
        ToggleAnnotationMode();
        return true;
    }
    if (m_locked) {
        if (!ShortcutMatches(QStringLiteral("sticker.lock"), *event))
            return false;
        ToggleLock();
        return true;
    }
    if (m_annotationMode && HandleAnnotationKey(*event))
        return true;
    if (ShortcutMatches(QStringLiteral("sticker.thumbnail"), *event)) {
        ToggleThumbnailMode();
        return true;
    }
    if (ShortcutMatches(QStringLiteral("sticker.lock"), *event)) {
        ToggleLock();
        return true;
    }
    if (ShortcutMatches(QStringLiteral("sticker.penetrate"), *event)) {
        ToggleMousePenetration();
        return true;
    }
    if (m_focused && ShortcutMatches(QStringLiteral("sticker.shadow"), *event)) {
        m_manualShadow = !ShouldPaintWindowShadow();
        m_shadowManuallySet = true;
        ApplyShadow();
        StickerToastWindow::Show(m_manualShadow ? QStringLiteral("贴图阴影：开") : QStringLiteral("贴图阴影：关"),
                                 this);
        SaveArchiveSnapshot();
        return true;
    }
    if (ShortcutMatches(QStringLiteral("sticker.copy"), *event)) {
        if (!m_textSelection->CopySelectedText()) {
            LogTextCopyFallback();
            OnCopyImageClick();
        }
        return true;
    }
    if (ShortcutMatches(QStringLiteral("sticker.save"), *event)) {
        OnSaveImageClick();
        return true;
    }
    if (ShortcutMatches(QStringLiteral("sticker.translate"), *event)) {
        OnTranslateClick();
        return true;
    }
    return false;
}

void StickerWindow::OnWindowKeyUp(QKeyEvent* event)
{
    if (m_colorPick->IsColorPickerSummonKey(BuiltinShortcutsStore::KeyOfEvent(*event)))
        m_colorPick->RefreshColorPicker();
    if (IsCtrlKey(*event)) {
        m_canvas->HandleKeyUp(*event);
        m_pendingFileDrag = false;
        if (!m_edgeResizeActive && !m_windowDrag)
            unsetCursor();
    }
    // A keyboard selection may have moved under the toolbar.
    if (StickerKeyRules::MovesTextSelection(BuiltinShortcutsStore::KeyOfEvent(*event)))
        m_textSelection->Toolbar()->ScheduleUpdate();
}

QString StickerWindow::TextBlockSelectionText() const
{
    const bool textShown = m_textBlock && m_textBlock->isVisibleTo(this);
    const bool markdownShown = m_markdownViewer && m_markdownViewer->isVisibleTo(this);
    if (!textShown && !markdownShown)
        return {};
    QString text = textShown ? m_textBlock->SelectedText() : QString();
    if (text.isEmpty() && markdownShown)
        text = m_markdownViewer->SelectedText();
    if (text.isEmpty() && m_selectedText)
        text = *m_selectedText;
    return text;
}

void StickerWindow::LogTextCopyFallback() const
{
    const bool textShown = m_textBlock && m_textBlock->isVisibleTo(this);
    const bool markdownShown = m_markdownViewer && m_markdownViewer->isVisibleTo(this);
    if (!textShown && !markdownShown)
        return;
    AppLogger::Info(QStringLiteral("[贴图诊断] Ctrl+C 无文本选区回退复制图像：focused=") +
                    TrueFalseText(textShown && m_textBlock->hasFocus()) + QStringLiteral(" altTemp=False persistent=") +
                    TrueFalseText(m_textSelectable) + QStringLiteral(" snapNull=") + TrueFalseText(!m_selectedText) +
                    QStringLiteral(" mdVis=") + TrueFalseText(markdownShown));
}

void StickerWindow::OnCopyImageClick()
{
    m_export->OnCopyImageClick();
}

} // namespace Ostrane::Windows
