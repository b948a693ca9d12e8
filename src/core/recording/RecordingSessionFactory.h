#pragma once

#include "core/recording/IRecordingSession.h"
#include "core/recording/RecordingOptions.h"

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core {

// Where the recording flow gets its session: the engine is chosen when the
// session starts.
class RecordingSessionFactory
{
public:
    RecordingSessionFactory() = delete;

    using EngineMaker = std::function<std::unique_ptr<IRecordingSession>(const RecordingOptions&)>;
    using FfmpegFinder = std::function<std::optional<QString>(const QString& configuredPath)>;

    // How the engines are made and ffmpeg is looked for; the real ones by default.
    struct Engines
    {
        EngineMaker Windows;
        EngineMaker Ffmpeg;
        FfmpegFinder FindFfmpeg;
    };
    static Engines RealEngines();

    // Starts the in-process engine unless ffmpeg is chosen, falls back to
    // ffmpeg in Auto mode with an EngineFallback notice, and forwards every
    // call and event to the engine it started.
    class SelectedRecordingSession final : public IRecordingSession
    {
    public:
        explicit SelectedRecordingSession(RecordingOptions options, Engines engines = RealEngines());
        ~SelectedRecordingSession() override;

        bool Start(QString& error) override;
        void Pause() override;
        void Resume() override;
        void AutoPause() override;
        void Stop() override;
        void Abort() override;
        void Dispose() override;

        bool IsPaused() const override;
        RecordEngine Engine() const override;
        QString MasterMp4Path() const override;
        QSize MasterSizePx() const override;

    private:
        IRecordingSession* Bind(std::unique_ptr<IRecordingSession> session);
        void Forget();

        const RecordingOptions m_options;
        const Engines m_engines;
        std::unique_ptr<IRecordingSession> m_inner;
    };
};

} // namespace Ostrane::Core
