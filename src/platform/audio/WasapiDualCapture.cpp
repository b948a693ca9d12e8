#include "platform/audio/WasapiDualCapture.h"

#include <stdexcept>

namespace Ostrane::Platform {

WasapiDualCapture::~WasapiDualCapture()
{
    Dispose();
}

std::unique_ptr<WasapiStream>& WasapiDualCapture::Place(WasapiStreamKind kind)
{
    return kind == WasapiStreamKind::Microphone ? m_microphone : m_system;
}

RingResampler WasapiDualCapture::MakeResampler(WasapiStreamKind kind, float gain) const
{
    const int defaultChannels = kind == WasapiStreamKind::Microphone ? 1 : 2;
    const auto stream = [this, kind] { return kind == WasapiStreamKind::Microphone ? Microphone() : System(); };
    return RingResampler([stream]() -> SampleRing* { return stream() ? &stream()->Ring() : nullptr; },
                         [stream, defaultChannels] { return stream() ? stream()->Channels() : defaultChannels; },
                         [stream] { return stream() ? stream()->SampleRate() : RingResampler::OutputRate; }, gain);
}

bool WasapiDualCapture::StartStream(WasapiStreamKind kind)
{
    auto stream = std::make_unique<WasapiStream>(kind, [this](WasapiStreamKind lost) { emit DeviceLost(lost); });
    try {
        stream->Start();
    } catch (const std::exception& error) {
        stream.reset();
        m_lastStartError = WasapiStreamKindName(kind) + QStringLiteral(": ") + QString::fromUtf8(error.what());
        return false;
    }
    Place(kind).swap(stream);
    return true;
}

void WasapiDualCapture::SuspendAll()
{
    for (WasapiStream* stream : {m_system.get(), m_microphone.get()}) {
        if (stream)
            stream->Stop();
    }
    for (WasapiStream* stream : {m_system.get(), m_microphone.get()}) {
        if (stream)
            stream->Ring().Clear();
    }
}

QString WasapiDualCapture::ResumeAll()
{
    QStringList failures;
    for (WasapiStream* stream : {m_system.get(), m_microphone.get()}) {
        if (!stream)
            continue;
        try {
            stream->Start();
        } catch (const std::exception& error) {
            failures.append(WasapiStreamKindName(stream->Kind()) + QStringLiteral(": ") +
                            QString::fromUtf8(error.what()));
        }
    }
    return failures.join(u'\n');
}

void WasapiDualCapture::Dispose()
{
    m_system.reset();
    m_microphone.reset();
}

} // namespace Ostrane::Platform
