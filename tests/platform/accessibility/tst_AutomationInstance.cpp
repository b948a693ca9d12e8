#include "platform/accessibility/AutomationInstance.h"
#include "platform/accessibility/UIAutomationHelper.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Ostrane::Platform::Accessibility;
using Ostrane::Platform::NativeHandle;

namespace {

constexpr NativeHandle Window = 0x400001;

// One accessible of the fake library.
struct FakeNode
{
    QRect Extents;
    bool Offscreen = false;
    QList<std::shared_ptr<FakeNode>> Children;
};

// What the fake saw: the threads of its calls and where nodes were released.
struct FakeLog
{
    std::mutex Lock;
    QSet<std::thread::id> CallThreads;
    QList<std::thread::id> ReleaseThreads;
    int Connects = 0;

    void Call()
    {
        const std::lock_guard guard(Lock);
        CallThreads.insert(std::this_thread::get_id());
    }
};

// A window: frame (10,10 300x200) > panel (20,40 100x100, offscreen) > button
// (30,50 40x20), and an empty label (0x0) beside the panel.
class FakeSource final : public AccessibleSource
{
public:
    FakeSource(std::shared_ptr<FakeLog> log, quint32 connectResult = 0)
        : m_log(std::move(log))
        , m_connectResult(connectResult)
    {
        auto button = std::make_shared<FakeNode>(FakeNode{QRect(30, 50, 40, 20), false, {}});
        auto panel = std::make_shared<FakeNode>(FakeNode{QRect(20, 40, 100, 100), true, {button}});
        auto label = std::make_shared<FakeNode>(FakeNode{QRect(200, 40, 0, 0), false, {}});
        m_root = std::make_shared<FakeNode>(FakeNode{QRect(10, 10, 300, 200), false, {panel, label}});
    }

    quint32 Connect() override
    {
        m_log->Call();
        const std::lock_guard guard(m_log->Lock);
        ++m_log->Connects;
        return m_connectResult;
    }

    Node WindowNode(NativeHandle window) override
    {
        m_log->Call();
        return window == Window ? Wrap(m_root) : nullptr;
    }

    QList<Node> Children(const Node& node) override
    {
        m_log->Call();
        QList<Node> children;
        for (const auto& child : Of(node).Children)
            children.append(Wrap(child));
        return children;
    }

    std::optional<QRect> Extents(const Node& node) override
    {
        m_log->Call();
        return Of(node).Extents;
    }

    std::optional<bool> IsOffscreen(const Node& node) override
    {
        m_log->Call();
        return Of(node).Offscreen;
    }

private:
    static const FakeNode& Of(const Node& node) { return **static_cast<std::shared_ptr<FakeNode>*>(node.get()); }

    Node Wrap(const std::shared_ptr<FakeNode>& node)
    {
        auto log = m_log;
        return Node(new std::shared_ptr<FakeNode>(node), [log](void* pointer) {
            {
                const std::lock_guard guard(log->Lock);
                log->ReleaseThreads.append(std::this_thread::get_id());
            }
            delete static_cast<std::shared_ptr<FakeNode>*>(pointer);
        });
    }

    std::shared_ptr<FakeLog> m_log;
    quint32 m_connectResult;
    std::shared_ptr<FakeNode> m_root;
};

AutomationCacheRequest Request(int scope, QList<int> properties = {AutomationCacheRequest::BoundingRectanglePropertyId,
                                                                   AutomationCacheRequest::IsOffscreenPropertyId})
{
    AutomationCacheRequest request;
    request.PropertyIds = std::move(properties);
    request.TreeScope = scope;
    return request;
}

// The read queued on the accessibility thread, waited for.
AutomationElementPtr ReadQueued(AutomationInstance& instance, NativeHandle window,
                                const AutomationCacheRequest& request, AutomationReadLimits limits = {})
{
    std::mutex lock;
    std::condition_variable done;
    std::optional<AutomationElementPtr> result;
    instance.ReadTreeAsync(window, request, std::move(limits), [&](AutomationElementPtr root) {
        const std::lock_guard guard(lock);
        result = std::move(root);
        done.notify_all();
    });
    std::unique_lock wait(lock);
    done.wait(wait, [&] { return result.has_value(); });
    return *result;
}

// What was cached, as text: rectangles, off-screen flags and children.
QString Shape(const AutomationElementPtr& element)
{
    if (!element)
        return QStringLiteral("none");
    QString text = QStringLiteral("[");
    if (element->CachedBoundingRectangle) {
        const QRect& r = *element->CachedBoundingRectangle;
        text += QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    if (element->CachedIsOffscreen)
        text += *element->CachedIsOffscreen ? u" off" : u" on";
    if (element->CachedChildren) {
        text += u" {";
        for (const auto& child : *element->CachedChildren)
            text += Shape(child);
        text += u'}';
    }
    return text + u']';
}

// In a child process: the first creation fails and is never tried again.
int RunFailedCreation()
{
    auto log = std::make_shared<FakeLog>();
    UIAutomationHelper::SetSourceFactory([log] { return std::make_unique<FakeSource>(log, 2); });
    UIAutomationHelper::SetLogHandler([](const QString& line) { Tamrix::Test::EmitLine(u"log " + line); });
    for (int round = 0; round < 2; ++round) {
        Tamrix::Test::EmitLine(QStringLiteral("instance %1").arg(UIAutomationHelper::GetAutomationInstance() ? 1 : 0));
        Tamrix::Test::EmitLine(QStringLiteral("request %1").arg(UIAutomationHelper::CreateCacheRequest({}, 7) ? 1 : 0));
        Tamrix::Test::EmitLine(QStringLiteral("element %1").arg(UIAutomationHelper::ElementFromHandle(Window) ? 1 : 0));
    }
    const std::lock_guard guard(log->Lock);
    Tamrix::Test::EmitLine(QStringLiteral("connects %1").arg(log->Connects));
    return 0;
}

int RunScenario(const QString& scenario)
{
    return scenario == u"failed-creation" ? RunFailedCreation() : 2;
}

} // namespace

class tst_AutomationInstance : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeLog> m_log;
    std::unique_ptr<AutomationInstance> m_instance;

private slots:
    void init()
    {
        m_log = std::make_shared<FakeLog>();
        m_instance = std::make_unique<AutomationInstance>(std::make_unique<FakeSource>(m_log));
        QCOMPARE(m_instance->Connect(), 0u);
    }

    void cleanup() { m_instance.reset(); }

    void scopeDecidesWhatIsCached_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("rootProperties");
        QTest::addColumn<bool>("children");
        QTest::addColumn<bool>("grandchildren");
        QTest::newRow("element") << 1 << true << false << false;
        QTest::newRow("children") << 2 << false << true << false;
        QTest::newRow("element and children") << 3 << true << true << false;
        QTest::newRow("subtree") << 7 << true << true << true;
    }

    void scopeDecidesWhatIsCached()
    {
        QFETCH(int, scope);
        QFETCH(bool, rootProperties);
        QFETCH(bool, children);
        QFETCH(bool, grandchildren);
        const AutomationElementPtr root = m_instance->ElementFromHandleBuildCache(Window, Request(scope));
        QVERIFY(root);
        // The queued read caches the same.
        QCOMPARE(Shape(ReadQueued(*m_instance, Window, Request(scope))), Shape(root));
        QCOMPARE(UIAutomationHelper::GetCachedBoundingRectangle(root).has_value(), rootProperties);
        QCOMPARE(root->CachedIsOffscreen.has_value(), rootProperties);
        const auto cached = UIAutomationHelper::GetCachedChildren(root);
        QCOMPARE(bool(cached), children);
        if (!children)
            return;
        QCOMPARE(UIAutomationHelper::GetElementArrayLength(cached), 2);
        const AutomationElementPtr panel = UIAutomationHelper::GetElementArrayItem(cached, 0);
        QCOMPARE(UIAutomationHelper::GetCachedBoundingRectangle(panel), std::optional<QRect>(QRect(20, 40, 100, 100)));
        QVERIFY(UIAutomationHelper::GetCachedIsOffscreen(panel));
        QCOMPARE(bool(UIAutomationHelper::GetCachedChildren(panel)), grandchildren);
        if (grandchildren) {
            const auto button =
                UIAutomationHelper::GetElementArrayItem(UIAutomationHelper::GetCachedChildren(panel), 0);
            QCOMPARE(UIAutomationHelper::GetCachedBoundingRectangle(button),
                     std::optional<QRect>(QRect(30, 50, 40, 20)));
            QVERIFY(!UIAutomationHelper::GetCachedIsOffscreen(button));
            QCOMPARE(UIAutomationHelper::GetElementArrayLength(UIAutomationHelper::GetCachedChildren(button)), 0);
        }
    }

    void queuedReadStopsAtItsLimits()
    {
        // Last child first: the label is the first element met, then the
        // panel, whose children are never asked for.
        AutomationReadLimits counted;
        counted.MaxCounted = 2;
        QCOMPARE(Shape(ReadQueued(*m_instance, Window, Request(7), counted)),
                 QStringLiteral("[10,10,300,200 on {[20,40,100,100 off][200,40,0,0 on {}]}]"));

        AutomationReadLimits offscreenSkipped;
        offscreenSkipped.MaxCounted = 1;
        offscreenSkipped.Counts = [](const AutomationElement& element) {
            return !element.CachedIsOffscreen.value_or(true);
        };
        QCOMPARE(Shape(ReadQueued(*m_instance, Window, Request(7), offscreenSkipped)),
                 QStringLiteral("[10,10,300,200 on {[20,40,100,100 off][200,40,0,0 on]}]"));

        AutomationReadLimits cancelled;
        cancelled.Cancelled = [] { return true; };
        QVERIFY(!ReadQueued(*m_instance, Window, Request(7), cancelled));

        // Each look at the clock is a second later: the budget runs out
        // between nodes.
        auto now = std::make_shared<std::atomic<qint64>>(0);
        AutomationReadLimits budget;
        budget.BudgetMs = 2500;
        budget.Clock = [now] { return now->fetch_add(1000); };
        QVERIFY(!ReadQueued(*m_instance, Window, Request(7), budget));
        QVERIFY(!ReadQueued(*m_instance, 0, Request(7)));
    }

    void onlyRequestedPropertiesAreCached()
    {
        const auto root = m_instance->ElementFromHandleBuildCache(
            Window, Request(7, {AutomationCacheRequest::IsOffscreenPropertyId}));
        QVERIFY(root);
        QVERIFY(!root->CachedBoundingRectangle);
        QCOMPARE(root->CachedIsOffscreen, std::optional<bool>(false));
    }

    void emptyRectangleIsNoBoundingRectangle()
    {
        const auto root = m_instance->ElementFromHandleBuildCache(Window, Request(7));
        const auto label = UIAutomationHelper::GetElementArrayItem(UIAutomationHelper::GetCachedChildren(root), 1);
        QVERIFY(label);
        QCOMPARE(label->CachedBoundingRectangle, std::optional<QRect>(QRect(200, 40, 0, 0)));
        QVERIFY(!UIAutomationHelper::GetCachedBoundingRectangle(label));
    }

    void noneAnswersNone()
    {
        QVERIFY(!m_instance->ElementFromHandleBuildCache(0x999, Request(7)));
        QVERIFY(!m_instance->ElementFromHandle(0x999));
        QVERIFY(m_instance->ElementFromHandle(Window));
        QVERIFY(!m_instance->HoldAccessible(0));
        QVERIFY(UIAutomationHelper::GetCachedIsOffscreen(nullptr));
        QVERIFY(!UIAutomationHelper::GetCachedBoundingRectangle(nullptr));
        QVERIFY(!UIAutomationHelper::GetCachedChildren(nullptr));
        QCOMPARE(UIAutomationHelper::GetElementArrayLength(nullptr), 0);
        const auto root = m_instance->ElementFromHandleBuildCache(Window, Request(7));
        const auto children = UIAutomationHelper::GetCachedChildren(root);
        QVERIFY(!UIAutomationHelper::GetElementArrayItem(children, 2));
        QVERIFY(!UIAutomationHelper::GetElementArrayItem(children, -1));
        QVERIFY(!UIAutomationHelper::GetElementArrayItem(nullptr, 0));
    }

    void everyLibraryCallAndReleaseIsOnTheOneThread()
    {
        m_instance->ElementFromHandleBuildCache(Window, Request(7));
        HeldAccessible held = m_instance->HoldAccessible(Window);
        QVERIFY(held);
        int releasedBefore = 0;
        {
            const std::lock_guard guard(m_log->Lock);
            releasedBefore = int(m_log->ReleaseThreads.size());
        }
        held.reset();
        m_instance->ElementFromHandle(Window); // runs after the queued release
        const std::lock_guard guard(m_log->Lock);
        QCOMPARE(m_log->CallThreads.size(), 1);
        QVERIFY(!m_log->CallThreads.contains(std::this_thread::get_id()));
        QVERIFY(m_log->ReleaseThreads.size() > releasedBefore);
        for (const auto& thread : m_log->ReleaseThreads)
            QVERIFY(m_log->CallThreads.contains(thread));
    }

    void failedCreationIsTriedOnceAndLoggedOnce()
    {
        const auto child = Tamrix::Test::RunScenario(QStringLiteral("failed-creation"));
        QCOMPARE(child.ExitCode, 0);
        const QStringList expected{
            QStringLiteral("log UIAutomationHelper: CoCreateInstance failed with hr = 0x00000002"),
            QStringLiteral("instance 0"),
            QStringLiteral("request 0"),
            QStringLiteral("element 0"),
            QStringLiteral("instance 0"),
            QStringLiteral("request 0"),
            QStringLiteral("element 0"),
            QStringLiteral("connects 1"),
        };
        QCOMPARE(child.Lines, expected);
    }
};

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_AutomationInstance, RunScenario)
#include "tst_AutomationInstance.moc"
