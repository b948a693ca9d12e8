// The output of the result window: the text builders, copy-all, the TXT and
// Markdown exports, and recognising the image again.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/capture/ocr/OcrNaturalFlow.h"
#include "core/reflow/OcrReflowEngine.h"
#include "core/statistics/UsageStatistics.h"
#include "platform/clipboard/ClipboardService.h"
#include "services/capture/CaptureSession.h"
#include "windows/ocr/OcrLineItem.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::Capture::OcrNaturalFlow;
using Core::Capture::OcrResultBox;
using Core::Capture::OcrResultData;

namespace {

const QString ReOcrCaption = QStringLiteral("重新识别");

QStringList TextsOf(const QList<OcrLineItem*>& items)
{
    QStringList texts;
    for (const OcrLineItem* item : items)
        texts.append(item->CurrentText());
    return texts;
}

bool AnyEdited(const QList<OcrLineItem*>& items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const OcrLineItem* item) { return item->IsEdited(); });
}

QString WithLfOnly(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool IsSpacedBlock(QChar role)
{
    return role == u'C' || role == u'P' || role == u'Q' || role == u'T';
}

} // namespace

// ---- text builders

bool OcrWindow::ReflowOutputActive() const
{
    return m_reflowApplied && m_reflowViewShown && !m_initialViewShown && !m_reflowCards.isEmpty();
}

QString OcrWindow::GetAllTextForOutput()
{
    SyncMergedTextIfActive();
    QString text = ReflowOutputActive() && m_markdownLampOn ? BuildMarkdownFromItems() : GetAllTextForOutputPlain();
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString OcrWindow::GetAllTextForOutputPlain()
{
    if (ReflowOutputActive()) {
        QString text;
        for (int i = 0; i < m_reflowCards.size(); ++i) {
            const OcrLineItem* card = m_reflowCards.at(i);
            text += card->CurrentText() + QLatin1Char('\n');
            // Lists and standalone lines stay single-spaced.
            if (IsSpacedBlock(card->Role) && i + 1 < m_reflowCards.size())
                text += QLatin1Char('\n');
        }
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }
    if (m_initialRegions && m_initialRegions->size() == m_lines.size()) {
        QList<OcrResultBox> boxes;
        for (int i = 0; i < m_lines.size(); ++i) {
            const OcrResultBox& region = m_initialRegions->at(i);
            OcrResultBox box;
            box.Text = m_lines.at(i)->CurrentText();
            box.Points = region.Points;
            box.Confidence = region.Confidence;
            box.Index = region.Index;
            box.Bounds = region.Bounds;
            boxes.append(box);
        }
        const QString natural = OcrNaturalFlow::FormatNaturalText(boxes);
        if (!natural.isEmpty())
            return natural;
    }
    return OcrNaturalFlow::JoinParagraphLines(TextsOf(m_lines));
}

QString OcrWindow::BuildMarkdownFromItems() const
{
    QString markdown;
    QChar previousRole;
    for (const OcrLineItem* card : m_reflowCards) {
        const QChar role = card->Role;
        if (!markdown.isEmpty())
            markdown += role == u'L' && previousRole == u'L' ? QStringLiteral("\n") : QStringLiteral("\n\n");
        switch (role.unicode()) {
        case u'C':
            markdown += QStringLiteral("```") + card->CodeLang + QLatin1Char('\n') + WithLfOnly(card->CurrentText()) +
                        QStringLiteral("\n```");
            break;
        case u'L':
            markdown += QString(3 * std::clamp(card->ListDepth, 0, 2), QLatin1Char(' '));
            markdown +=
                card->ListOrdered ? QString::number(card->ListOrdinal) + QStringLiteral(". ") : QStringLiteral("- ");
            markdown += Core::OcrReflowEngine::StripListMarker(card->CurrentText());
            break;
        case u'Q':
            markdown += QStringLiteral("> ") +
                        WithLfOnly(card->CurrentText()).replace(QLatin1Char('\n'), QStringLiteral("\n> "));
            break;
        case u'T': {
            const int level = card->TitleLevel < 1 ? 2 : std::min(card->TitleLevel, 3);
            markdown += QString(level, QLatin1Char('#')) + QLatin1Char(' ') + card->CurrentText();
            break;
        }
        default:
            markdown += card->CurrentText();
            break;
        }
        previousRole = role;
    }
    return markdown;
}

// ---- reflow block cards

OcrLineItem* OcrWindow::AddBlockCard(int index, QChar role, const QString& currentText, const QString& recognisedText,
                                     const QList<int>& lines, const QList<int>& boxIndexOfLine)
{
    QList<int> boxIndices;
    for (int line : lines) {
        if (line >= 0 && line < boxIndexOfLine.size() && boxIndexOfLine.at(line) >= 0)
            boxIndices.append(boxIndexOfLine.at(line));
    }
    const int boxIndex = boxIndices.isEmpty() ? -1 : boxIndices.first();
    auto* card = new OcrLineItem(this, index, currentText, recognisedText, boxIndex,
                                 boxIndices.isEmpty() ? std::nullopt : std::optional(boxIndices), this);
    card->SetGlobalEditMode(m_globalEditMode);
    card->Role = role;
    m_reflowCards.append(card);
    return card;
}

void OcrWindow::SetMarkdownLampOn(bool on)
{
    m_markdownLampOn = on;
    Controls::StyleClasses::Set(LampMd, QStringLiteral("on"), on);
}

// ---- copy-all

void OcrWindow::OnCopyAllClick()
{
    try {
        SyncMergedTextIfActive();
        if (m_lines.isEmpty())
            return;
        Core::ClipboardService::SetText(GetAllTextForOutput());
        const bool reflow = ReflowOutputActive();
        const QList<OcrLineItem*>& cards = reflow ? m_reflowCards : m_lines;
        QString suffix;
        if (reflow && m_markdownLampOn)
            suffix = QStringLiteral("（Markdown格式）");
        else if (AnyEdited(cards))
            suffix = QStringLiteral("（含修正）");
        ShowToast(QStringLiteral("已复制全部 %1 %2文本")
                      .arg(cards.size())
                      .arg(reflow ? QStringLiteral("块") : QStringLiteral("行")) +
                  suffix);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("OcrWindow.OnCopyAllClick 异常: ") + QString::fromUtf8(exception.what()));
    }
}

// ---- exports

QString OcrWindow::EditedSuffix() const
{
    return AnyEdited(m_lines) ? QStringLiteral("（含修正）") : QString();
}

void OcrWindow::OnExportTxtClick()
{
    SyncMergedTextIfActive();
    if (m_lines.isEmpty())
        return;
    ExportText({QStringLiteral("导出纯文本"), QStringLiteral("ocr-result.txt"), QStringLiteral("txt"),
                QStringLiteral("纯文本文件 (*.txt)")},
               GetAllTextForOutput(), QStringLiteral("已导出 TXT 文件"), QStringLiteral("导出 TXT 异常: "));
}

void OcrWindow::OnExportMdClick()
{
    SyncMergedTextIfActive();
    if (m_lines.isEmpty())
        return;
    const QString text =
        ReflowOutputActive() ? BuildMarkdownFromItems() : TextsOf(m_lines).join(QStringLiteral("\n\n"));
    ExportText({QStringLiteral("导出 Markdown"), QStringLiteral("ocr-result.md"), QStringLiteral("md"),
                QStringLiteral("Markdown 文件 (*.md)")},
               text, QStringLiteral("已导出 Markdown 文件"), QStringLiteral("导出 Markdown 异常: "));
}

void OcrWindow::OnExportDocxClick()
{
    ShowToast(QStringLiteral("「Word」为原型占位，真实导出需接入后端"));
}

void OcrWindow::OnExportPdfClick()
{
    ShowToast(QStringLiteral("「PDF」为原型占位，真实导出需接入后端"));
}

void OcrWindow::ExportText(const SaveFileRequest& request, const QString& text, const QString& doneToast,
                           const QString& failurePrefix)
{
    const QPointer<OcrWindow> self(this);
    try {
        CurrentEnvironment().PickSaveFile(this, request, [self, text, doneToast, failurePrefix](const QString& path) {
            if (self && !path.isEmpty())
                self->WriteExport(path, text, doneToast, failurePrefix);
        });
    } catch (const std::exception& exception) {
        AppLogger::Warn(failurePrefix + QString::fromUtf8(exception.what()));
    }
}

void OcrWindow::WriteExport(const QString& path, const QString& text, const QString& doneToast,
                            const QString& failurePrefix)
{
    // Written beside the target and renamed over it: a failed export leaves
    // the user's old file whole.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        AppLogger::Warn(failurePrefix + error);
        ShowToast(QStringLiteral("导出失败：") + error);
        return;
    }
    ShowToast(doneToast + EditedSuffix());
}

// ---- re-recognition

void OcrWindow::OnReOcrClick()
{
    if (m_sourceBitmap.isNull()) {
        ShowToast(QStringLiteral("未找到可识别的原图"));
        return;
    }
    (void)ReRecognizeAsync();
}

QCoro::Task<void> OcrWindow::ReRecognizeAsync()
{
    const QPointer<OcrWindow> self(this);
    const quint64 generation = m_contentGeneration;
    // The run's own reference: the pixels stay while a newer result
    // replaces SourceBitmap.
    const QImage bitmap = m_sourceBitmap;
    BtnReOcr->setEnabled(false);
    BtnReOcr->setText(QStringLiteral("识别中..."));
    QElapsedTimer stopwatch;
    stopwatch.start();

    OcrResultData result;
    std::exception_ptr failure;
    try {
        QFuture<QFuture<OcrResultData>> starting = QtConcurrent::run(
            [bitmap] { return Services::CaptureSession::GetSharedOcrService()->ExtractFullResultAsync(bitmap); });
        QFuture<OcrResultData> recognizing = co_await starting;
        result = co_await recognizing;
    } catch (...) {
        failure = Core::UnwrapPoolFailure(std::current_exception());
    }
    if (!self)
        co_return;
    const double seconds = stopwatch.nsecsElapsed() / 1e9;

    try {
        if (failure)
            std::rethrow_exception(failure);
        if (generation != m_contentGeneration) {
            AppLogger::Info(QStringLiteral("重新识别结果已丢弃：窗口已载入新的内容"));
        } else if (result.Text.trimmed().isEmpty()) {
            const QString error = result.Error.value_or(QString()).trimmed();
            ShowToast(error.isEmpty() ? QStringLiteral("未识别到文字") : QStringLiteral("识别失败: ") + *result.Error);
        } else {
            Core::UsageStatistics::RecordOcr();
            SetContent(result.Text, bitmap, Lines(result.Lines), seconds);
            ShowToast(QStringLiteral("重新识别完成"));
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("重新识别异常"), exception);
        ShowToast(QStringLiteral("识别失败: ") + QString::fromUtf8(exception.what()));
    } catch (...) {
        AppLogger::Error(QStringLiteral("重新识别异常"));
        ShowToast(QStringLiteral("识别失败: ") + Core::ExceptionText(std::current_exception()));
    }
    BtnReOcr->setEnabled(true);
    BtnReOcr->setText(ReOcrCaption);
}

} // namespace Ostrane::Windows
