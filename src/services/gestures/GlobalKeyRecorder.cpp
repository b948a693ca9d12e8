#include "services/gestures/GlobalKeyRecorder.h"

#include "base/logging/AppLogger.h"
#include "platform/messaging/WindowMessage.h"
#include "platform/native/InvalidOperationError.h"

#include <QList>

#include <mutex>
#include <thread>

namespace Ostrane::Services {

using Platform::KeyboardHookEvent;

namespace {

constexpr quint32 FirstKey = 8;
constexpr quint32 LastKey = 254;

std::mutex& DrainingLock()
{
    static std::mutex lock;
    return lock;
}

QList<std::shared_ptr<GlobalKeyRecorder>>& Draining()
{
    static QList<std::shared_ptr<GlobalKeyRecorder>> recorders;
    return recorders;
}

QString FailureText(const char* call, quint32 code)
{
    return QString::fromLatin1(call) + QStringLiteral(" 失败，错误码：") + QString::number(code);
}

} // namespace

GlobalKeyRecorder::GlobalKeyRecorder(Platform::NativeHandle owner, quint64 marker, quintptr timerId,
                                     std::unique_ptr<Backend> backend)
    : m_owner(owner)
    , m_marker(marker)
    , m_timerId(timerId)
    , m_backend(backend ? std::move(backend) : Backend::CreateDefault())
{}

GlobalKeyRecorder::~GlobalKeyRecorder() = default;

int GlobalKeyRecorder::DrainingCount()
{
    const std::lock_guard guard(DrainingLock());
    return int(Draining().size());
}

void GlobalKeyRecorder::Launch(const std::shared_ptr<GlobalKeyRecorder>& recorder, bool requireHook)
{
    Backend& backend = *recorder->m_backend;
    try {
        backend.RunOnInputThread([recorder, requireHook] { recorder->Install(requireHook); }, InvokeTimeoutMs);
    } catch (...) {
        recorder->m_finished = true;
        try {
            backend.RunOnInputThread(
                [&backend, &recorder] {
                    backend.SetSink(nullptr);
                    if (recorder->m_grabbed)
                        backend.GrabWholeKeyboard(false);
                    backend.RemoveKeyboardHook(0);
                    backend.KillTimer(recorder->m_timerId);
                },
                InvokeTimeoutMs);
        } catch (...) {
            // The hook and the timer go with the backend below.
        }
        recorder->m_backend.reset();
        throw;
    }
}

void GlobalKeyRecorder::Install(bool requireHook)
{
    // A start that timed out may still come here after the clean-up.
    if (m_finished)
        return;
    QSet<quint32> held;
    for (quint32 key = FirstKey; key <= LastKey; ++key) {
        if (m_backend->IsKeyDown(key))
            held.insert(key);
    }
    Begin(held);
    m_lastKeyTime = m_backend->Now();
    m_capsLockAtStart = m_backend->IsCapsLockOn();
    m_backend->SetSink(this);
    m_hooked = m_backend->InstallKeyboardHook(0);
    if (!m_hooked) {
        m_backend->RemoveKeyboardHook(0);
        if (requireHook)
            throw Platform::InvalidOperationError(FailureText("InstallKeyboardHook", m_backend->LastError()));
    }
    if (!m_backend->SetTimer(m_timerId, TimerIntervalMs) && requireHook)
        throw Platform::InvalidOperationError(FailureText("SetTimer", m_backend->LastError()));
    TakeKeyboard();
}

bool GlobalKeyRecorder::Accepts(const KeyboardHookEvent& event) const
{
    if (m_marker == 0)
        return !event.IsInjected();
    return quint64(event.Extra) == m_marker;
}

qintptr GlobalKeyRecorder::OnKeyboardEvent(int, const KeyboardHookEvent& event)
{
    if (m_finished || !m_hooked || !Accepts(event))
        return Backend::Pass;
    if (Keys().Active && m_backend->ForegroundWindow() != m_owner) {
        Cancel();
        if (m_finished)
            return Backend::Pass;
    }
    m_lastKeyTime = m_backend->Now();
    const KeyStep step = Read(event);
    m_active = Keys().Active;
    // Under the grab the server still toggles the lock of a CapsLock we keep.
    if ((step.Handled || m_grabbed) && event.Key == CapsLockKey && event.IsPress())
        m_capsLockSwallowed = true;
    Apply(step);
    TakeKeyboard();
    return step.Handled ? Backend::Swallow : Backend::Pass;
}

void GlobalKeyRecorder::OnMessage(quint32 msg, quintptr wParam)
{
    if (m_finished || msg != Platform::WindowMessage::WmTimer || wParam != m_timerId)
        return;
    // Where held keys' events are not all seen, their state tells.
    Keys().HeldAtStart.removeIf([this](quint32 key) { return !m_backend->IsKeyDown(key); });
    const qint64 now = m_backend->Now();
    if (Keys().Active && m_backend->ForegroundWindow() != m_owner) {
        Cancel();
    } else if (!Keys().Pressed.isEmpty()) {
        // Releases that never come do not keep the keyboard ours.
        const bool drainOver = !Keys().Active && now - m_drainStart > DrainLimitMs;
        const bool resultWaitOver = Keys().Active && HoldsResult() && now - m_lastKeyTime > DrainLimitMs;
        if (drainOver || resultWaitOver)
            Finish();
    }
    TakeKeyboard();
}

void GlobalKeyRecorder::Apply(const KeyStep& step)
{
    if (step.Drain)
        KeepForDrain();
    if (step.Finish)
        Finish();
    else if (step.Reject && !m_finished)
        Rejected();
}

void GlobalKeyRecorder::TakeKeyboard()
{
    if (m_grabbed || !m_hooked || m_finished || !Keys().HeldAtStart.isEmpty())
        return;
    m_grabbed = m_backend->GrabWholeKeyboard(true);
    if (!m_grabbed) {
        // Another client holds it; the timer tries again.
        if (!m_grabFailureLogged)
            Core::AppLogger::Warn(QStringLiteral("GlobalKeyRecorder: ") +
                                  FailureText("GrabWholeKeyboard", m_backend->LastError()));
        m_grabFailureLogged = true;
        return;
    }
    m_capsLockAtStart = m_backend->IsCapsLockOn();
}

void GlobalKeyRecorder::Cancel()
{
    if (!Keys().Active)
        return;
    Keys().Active = false;
    m_active = false;
    KeepForDrain();
}

void GlobalKeyRecorder::KeepForDrain()
{
    m_drainStart = m_backend->Now();
    if (Keys().Pressed.isEmpty()) {
        Finish();
        return;
    }
    const std::lock_guard guard(DrainingLock());
    Draining().append(shared_from_this());
}

void GlobalKeyRecorder::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_grabbed)
        m_backend->GrabWholeKeyboard(false);
    m_grabbed = false;
    if (m_capsLockSwallowed && m_backend->IsCapsLockOn() != m_capsLockAtStart)
        m_backend->SetCapsLock(m_capsLockAtStart);
    if (m_hooked)
        m_backend->RemoveKeyboardHook(0);
    m_hooked = false;
    m_backend->KillTimer(m_timerId);
    std::shared_ptr<GlobalKeyRecorder> self;
    {
        const std::lock_guard guard(DrainingLock());
        const qsizetype index = Draining().indexOf(shared_from_this());
        if (index >= 0)
            self = Draining().takeAt(index);
    }
    try {
        Report();
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("GlobalKeyRecorder: 录制结果回调失败：") +
                              QString::fromUtf8(error.what()));
    }
    m_reported = true;
    m_backend->SetSink(nullptr);
    if (self) {
        // The last owner may not end the input thread from inside it.
        std::thread([keep = std::move(self)]() mutable { keep.reset(); }).detach();
    }
}

void GlobalKeyRecorder::Dispose()
{
    if (!m_backend)
        return;
    try {
        m_backend->RunOnInputThread(
            [this] {
                if (!m_finished)
                    Cancel();
            },
            InvokeTimeoutMs);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("GlobalKeyRecorder: 结束录制失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Services
