#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace Ostrane::Services {

// Some time after start-up, recognises the pictures of sticker history
// items that have no text yet, one at a time while the user is not using
// text recognition, and stores the text into the items. history/ocr_tried.txt
// remembers the items already tried, so a picture without text is not
// recognised again at every start.
class StickerTextBackfillService
{
public:
    StickerTextBackfillService() = delete;

    static constexpr std::chrono::milliseconds StartDelay{30000};
    static constexpr int MaxItemsPerRun = 200;
    static constexpr std::chrono::milliseconds QuietSpan{3000};
    static constexpr std::chrono::milliseconds PauseAfterItem{1500};

    // What the run waits on and recognises with; tests give their own clock
    // and engine.
    struct Environment
    {
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> Delay;
        // When the shared engine was last asked for.
        std::function<QDateTime()> LastOcrRequestUtc;
        // False while the recognition component is missing: nothing is
        // recognised then, and nothing marked.
        std::function<bool()> EngineReady;
        // The text of one picture; throws on a failed recognition.
        std::function<QCoro::Task<std::optional<QString>>(QImage)> Recognize;
    };

    // The run of this start, with the real clock and engine; started once by
    // the shell without waiting for it.
    static QCoro::Task<void> RunScheduledAsync();
    static QCoro::Task<void> RunAsync(Environment environment);
    static QCoro::Task<void> WaitUntilOcrQuietAsync(const Environment& environment);

    static QString TriedPath();
    // In file order, trimmed, without empty lines.
    static QStringList LoadTriedIds();
    // Drops ids whose history item is gone; rewrites the file only then.
    static void PruneTried(const QStringList& tried);
    static void MarkTried(const QString& id);
};

} // namespace Ostrane::Services
