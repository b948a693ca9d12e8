#include "services/gestures/MousePrefixSession.h"

#include "core/actions/ActionKeyboardBinding.h"

#include <QRandomGenerator>

#include <exception>

namespace Ostrane::Services {

namespace {

const QString ContextChangedLine = QStringLiteral("引导键上下文变化：停止补发原键，本次原功能未恢复");

} // namespace

MousePrefixSession::MousePrefixSession(Callbacks callbacks, qint64 marker)
    : m_callbacks(std::move(callbacks))
    , m_marker(marker != 0 ? marker : QRandomGenerator::global()->bounded(qint64(0x20000000), qint64(0x7FFFFFFF)))
{}

quint32 MousePrefixSession::HeldModifiers() const
{
    quint32 bits = 0;
    for (const Key& key : m_held)
        bits |= Core::ActionKeyboardBinding::ModifierOf(key.VirtualKey);
    return bits;
}

bool MousePrefixSession::CanClaimKeyboard() const
{
    return !m_stopped && m_keyHeld && !IsDraining() && (!m_pending.isEmpty() || m_abandoned) &&
           (m_abandoned || m_callbacks.ContextCheck());
}

bool MousePrefixSession::IsHeld(const Key& key) const
{
    return std::any_of(m_held.begin(), m_held.end(), [&](const Key& held) { return held.Matches(key); });
}

bool MousePrefixSession::IsPrefixKey(const Key& key) const
{
    return std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& k) { return k.Matches(key); });
}

bool MousePrefixSession::Begin(const Key& key, const Input& press)
{
    if (m_stopped || NeedsHook() || !key.IsValid())
        return false;
    m_beginKey = key;
    m_keys = {key};
    m_held = {key};
    m_keyHeld = true;
    m_abandoned = false;
    m_pending.append(press);
    return true;
}

bool MousePrefixSession::AddModifier(const Key& key, const Input& press)
{
    if (!CanClaimKeyboard() || IsPrefixKey(key))
        return false;
    m_keys.append(key);
    m_held.append(key);
    m_keyHeld = true;
    if (!m_abandoned)
        m_pending.append(press);
    return true;
}

bool MousePrefixSession::Keyboard(const Key& key, bool release, const Input& input)
{
    if (release)
        m_pressed.remove(input.Identity());
    const bool prefix = IsPrefixKey(key);
    if (prefix) {
        if (release) {
            m_held.removeIf([&](const Key& held) { return held.Matches(key); });
        } else if (!IsHeld(key)) {
            for (const Key& k : m_keys) {
                if (k.Matches(key)) {
                    m_held.append(k);
                    break;
                }
            }
        }
        m_keyHeld = !m_held.isEmpty();
    }
    if (IsDraining())
        return Enqueue(input);
    if (prefix && m_abandoned) {
        if (!m_keyHeld)
            ClearKey();
        return true;
    }
    if (m_pending.isEmpty()) {
        if (prefix && release && !m_keyHeld)
            ClearKey();
        return false;
    }
    if (!m_callbacks.ContextCheck()) {
        DropPendingAbandoned(ContextChangedLine);
        if (!m_keyHeld)
            ClearKey();
        return prefix;
    }
    m_pending.append(input);
    if (release || !prefix || m_pending.size() >= PendingLimit)
        Replay();
    return true;
}

bool MousePrefixSession::Mouse(const Input& input)
{
    if (input.IsRelease())
        m_pressed.remove(input.Identity());
    if (IsDraining())
        return Enqueue(input);
    if (m_pending.isEmpty())
        return false;
    if (m_callbacks.ContextCheck()) {
        m_pending.append(input);
        Replay();
        return true;
    }
    DropPendingAbandoned(ContextChangedLine);
    return false;
}

bool MousePrefixSession::ReleaseUnobservedKey(quint32 virtualKey)
{
    if (IsDraining() || !m_pressed.isEmpty())
        return false;
    const auto sameKey = [&](const Key& held) { return held.VirtualKey == virtualKey; };
    if (std::none_of(m_held.begin(), m_held.end(), sameKey))
        return false;
    m_held.removeIf(sameKey);
    if (!m_pending.isEmpty())
        DropPendingAbandoned(QStringLiteral("引导键输入周期中断：取消未交付候选，不凭旧状态补造按下"));
    m_keyHeld = !m_held.isEmpty();
    if (!m_keyHeld)
        ClearKey();
    return true;
}

void MousePrefixSession::Replay()
{
    if (m_pending.isEmpty())
        return;
    m_queue.append(m_pending);
    m_pending.clear();
    Post();
}

void MousePrefixSession::Flush()
{
    m_postPending = false;
    if (m_outstanding != 0 || m_queue.isEmpty())
        return;
    if (!m_callbacks.ContextCheck()) {
        Fail(QStringLiteral("引导键补发前上下文变化，停止交付；未交付原功能未恢复"));
        return;
    }
    QList<Input> batch = std::move(m_queue);
    m_queue.clear();
    for (Input& input : batch)
        input.Extra = m_marker;
    m_batchInFlight = true;
    m_outstanding = int(batch.size());
    m_sendTime = m_callbacks.Now();
    m_contextChanged = false;
    int inserted = 0;
    try {
        inserted = m_callbacks.Send(batch);
    } catch (const std::exception& error) {
        m_batchInFlight = false;
        Fail(QStringLiteral("引导键补发异常：") + QString::fromUtf8(error.what()));
        return;
    }
    inserted = std::clamp(inserted, 0, int(batch.size()));
    for (int i = 0; i < inserted; ++i) {
        const Input& input = batch[i];
        const qint64 identity = input.Identity();
        if (input.IsRelease())
            m_pressed.remove(identity);
        else if (identity != 0 && (input.IsKeyboard() || (input.Flags & Input::MouseDownFlags) != 0))
            m_pressed.insert(identity, input);
    }
    m_batchInFlight = false;
    if (inserted < batch.size()) {
        Fail(QStringLiteral("引导键补发失败：插入 %1/%2，停止本次入口").arg(inserted).arg(batch.size()));
        return;
    }
    FinishBatch();
}

bool MousePrefixSession::ObserveReplay(bool release)
{
    bool accept = true;
    if (!release && !m_callbacks.ContextCheck()) {
        m_contextChanged = true;
        accept = false;
    }
    m_outstanding = std::max(0, m_outstanding - 1);
    if (!m_batchInFlight)
        FinishBatch();
    return accept;
}

void MousePrefixSession::Tick()
{
    if (m_outstanding != 0 && m_callbacks.Now() - m_sendTime > AcknowledgeTimeoutMs) {
        Fail(QStringLiteral("引导键补发确认超时，尚待 %1 个事件；停止本次入口，交付状态未知，不自动重发")
                 .arg(m_outstanding));
    }
    if (!m_pending.isEmpty() && !m_callbacks.ContextCheck())
        DropPendingAbandoned(QStringLiteral("引导键等待期间上下文变化：本次原功能未恢复"));
}

void MousePrefixSession::Fail(const QString& reason)
{
    QString text = reason;
    m_stopped = true;
    m_pending.clear();
    m_queue.clear();
    m_outstanding = 0;
    m_postPending = false;
    if (!m_pressed.isEmpty()) {
        QList<Input> releases;
        for (const Input& press : std::as_const(m_pressed))
            releases.append(press.MatchingRelease());
        m_pressed.clear();
        try {
            if (m_callbacks.Send(releases) < releases.size())
                text += QStringLiteral("；配对松开补偿未全部插入");
        } catch (const std::exception&) {
            text += QStringLiteral("；配对松开补偿失败");
        }
    }
    m_abandoned = true;
    if (!m_keyHeld)
        ClearKey();
    m_callbacks.Log(text);
}

void MousePrefixSession::ClearKey()
{
    m_beginKey = {};
    m_keys.clear();
    m_held.clear();
    m_keyHeld = false;
    m_abandoned = false;
}

void MousePrefixSession::Abandon()
{
    m_pending.clear();
    m_abandoned = true;
}

bool MousePrefixSession::Enqueue(const Input& input)
{
    if (m_queue.size() >= QueueLimit) {
        Fail(QStringLiteral("引导键补发队列超限，停止本次入口；未交付事件已中断"));
        return true;
    }
    m_queue.append(input);
    Post();
    return true;
}

void MousePrefixSession::Post()
{
    if (m_postPending || m_outstanding != 0 || m_batchInFlight)
        return;
    m_postPending = true;
    m_callbacks.Post();
}

void MousePrefixSession::FinishBatch()
{
    if (m_outstanding != 0)
        return;
    if (m_contextChanged) {
        m_contextChanged = false;
        Fail(QStringLiteral("引导键实际交付时上下文变化，已阻止新的按下；本次原功能未完整恢复"));
        return;
    }
    if (!m_queue.isEmpty())
        Post();
    else if (!m_keyHeld)
        ClearKey();
}

void MousePrefixSession::DropPendingAbandoned(const QString& logLine)
{
    m_pending.clear();
    m_abandoned = true;
    m_callbacks.Log(logLine);
}

} // namespace Ostrane::Services
