#pragma once

#include "core/translation/TranslationResults.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Services {

class IActionWorkflowHost;
class IPendingNotice;

// Carries out the workflow commands of one script run and keeps their named
// results until the run ends. UI thread; long work is awaited.
class ActionWorkflowContext
{
public:
    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;

    struct WorkflowResult
    {
        QImage Image;
        std::optional<QString> Text;
        // Where the image was captured, in virtual-screen pixels.
        std::optional<QRect> Region;
        // Kept so the translation window can show source and translation.
        std::optional<Core::TranslationResult> Translation;

        // Throw InvalidOperationError when the result holds none.
        const QImage& RequireImage() const;
        const QString& RequireText() const;
    };

    // The gesture that started the action goes to the first capture only.
    ActionWorkflowContext(std::shared_ptr<IActionWorkflowHost> host, Gesture gesture);
    virtual ~ActionWorkflowContext();

    ActionWorkflowContext(const ActionWorkflowContext&) = delete;
    ActionWorkflowContext& operator=(const ActionWorkflowContext&) = delete;

    // Runs one workflow command; true when the step completed, false when it
    // ended without a result (cancelled, component declined, clipboard
    // refused). Failures throw InvalidOperationError with the user's message.
    virtual QCoro::Task<bool> RunAsync(QString method, QStringList arguments);

    // Throws "找不到输入结果：" and the name when absent.
    WorkflowResult GetResult(const QString& name) const;
    // Throws "结果名称已使用：" and the name when taken.
    void AddResult(const QString& name, WorkflowResult result);
    const QString& LatestName() const { return m_latest; }

    // Releases every result.
    virtual void Dispose();

private:
    QCoro::Task<bool> CaptureAsync(QString key);
    void ReadClipboard(const QStringList& arguments, const QString& key);
    QCoro::Task<bool> RecognizeAsync(WorkflowResult input, QString key);
    QCoro::Task<bool> TranslateAsync(QString mode, WorkflowResult input, QString key);
    QCoro::Task<bool> MattingAsync(QString model, WorkflowResult input, QString key);
    QCoro::Task<bool> VisionAsync(QString mode, WorkflowResult input);
    QCoro::Task<bool> CopyAsync(WorkflowResult input, QString inputName);
    void Pin(const WorkflowResult& input);
    QCoro::Task<bool> SaveAsync(WorkflowResult input);
    void Show(const WorkflowResult& input);

    std::unique_ptr<IPendingNotice> Pending(const QString& text);
    IActionWorkflowHost& Host() const;

    std::shared_ptr<IActionWorkflowHost> m_host;
    Gesture m_gesture;
    bool m_gestureHandedOver = false;
    QHash<QString, WorkflowResult> m_results;
    QString m_latest;
    int m_unnamed = 0;
};

} // namespace Ostrane::Services
