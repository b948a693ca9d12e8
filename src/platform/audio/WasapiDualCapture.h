#pragma once

#include "platform/audio/RingResampler.h"
#include "platform/audio/WasapiStream.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Ostrane::Platform {

// The system sound and the microphone of one recording. The owning engine
// calls it from one thread at a time; DeviceLost comes on the lost stream's
// own thread.
class WasapiDualCapture : public QObject
{
    Q_OBJECT

public:
    WasapiDualCapture() = default;
    ~WasapiDualCapture() override;

    // False with LastStartError set: the kind's name, ": " and the server's text.
    bool StartStream(WasapiStreamKind kind);
    // Stops both streams and empties both rings.
    void SuspendAll();
    // Starts both again; the failures, one line each, or empty text.
    QString ResumeAll();
    void Dispose();

    // Null when that source was not started.
    WasapiStream* System() const { return m_system.get(); }
    WasapiStream* Microphone() const { return m_microphone.get(); }
    QString LastStartError() const { return m_lastStartError; }

    // A resampler of that source, asking afresh on every call for the stream
    // (silence while it is not started) and its format.
    RingResampler MakeResampler(WasapiStreamKind kind, float gain) const;

signals:
    void DeviceLost(Ostrane::Platform::WasapiStreamKind kind);

private:
    std::unique_ptr<WasapiStream>& Place(WasapiStreamKind kind);

    std::unique_ptr<WasapiStream> m_system;
    std::unique_ptr<WasapiStream> m_microphone;
    QString m_lastStartError;
};

} // namespace Ostrane::Platform
