#include "services/sticker/SharedRecognition.h"

#include "core/capture/ocr/OcrLineRecognizer.h"

#include <QPromise>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Services::SharedRecognition;

namespace {

using Lines = QList<OcrLineRegion>;

// An engine whose runs the test finishes by hand, counting them.
class HeldEngine final : public OcrLineRecognizer
{
public:
    QFuture<Lines> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        ++Runs;
        Pending = std::make_shared<QPromise<Lines>>();
        Pending->start();
        return Pending->future();
    }

    void Finish(const QString& text)
    {
        OcrLineRegion line;
        line.Text = text;
        Pending->addResult(Lines{line});
        Pending->finish();
    }

    void Fail()
    {
        Pending->setException(std::make_exception_ptr(std::runtime_error("engine broke")));
        Pending->finish();
    }

    int Runs = 0;
    std::shared_ptr<QPromise<Lines>> Pending;
};

// A request's outcome: its text, or the failure's message.
struct Outcome
{
    bool Done = false;
    QString Text;
    QString Error;
};

QCoro::Task<void> Request(SharedRecognition<Lines>& recognition, HeldEngine& engine, Outcome& outcome)
{
    const QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    try {
        const SharedRecognition<Lines>::Start start = [&engine, image] {
            return engine.ExtractLinesWithBoxesAsync(image);
        };
        QCoro::Task<Lines> run = recognition.Recognize(start);
        const Lines lines = co_await std::move(run);
        outcome.Text = lines.isEmpty() ? QString() : lines.first().Text;
    } catch (const std::exception& e) {
        outcome.Error = QString::fromUtf8(e.what());
    }
    outcome.Done = true;
}

} // namespace

class tst_SharedRecognition : public QObject
{
    Q_OBJECT

private slots:
    void overlappingRequestsShareOneRun();
    void aFailedRunIsTriedAgain();
    void knownTextIsNotRecognisedAgain();
    void theOwnerMayGoWhileARunIsAwaited();
};

void tst_SharedRecognition::overlappingRequestsShareOneRun()
{
    HeldEngine engine;
    SharedRecognition<Lines> recognition;
    Outcome first, second;
    QCoro::Task<void> a = Request(recognition, engine, first);
    QCoro::Task<void> b = Request(recognition, engine, second);
    QCOMPARE(engine.Runs, 1);
    QVERIFY(recognition.Running());

    engine.Finish(QStringLiteral("画布"));
    QTRY_VERIFY(first.Done && second.Done);
    QCOMPARE(first.Text, QStringLiteral("画布"));
    QCOMPARE(second.Text, QStringLiteral("画布"));
    QVERIFY(!recognition.Running());
    QVERIFY(recognition.Result().has_value());

    Outcome third;
    QCoro::Task<void> c = Request(recognition, engine, third);
    QTRY_VERIFY(third.Done);
    QCOMPARE(third.Text, QStringLiteral("画布"));
    QCOMPARE(engine.Runs, 1);
}

void tst_SharedRecognition::aFailedRunIsTriedAgain()
{
    HeldEngine engine;
    SharedRecognition<Lines> recognition;
    Outcome first, second;
    QCoro::Task<void> a = Request(recognition, engine, first);
    QCoro::Task<void> b = Request(recognition, engine, second);
    engine.Fail();
    QTRY_VERIFY(first.Done && second.Done);
    QVERIFY(!first.Error.isEmpty());
    QVERIFY(!second.Error.isEmpty());
    QVERIFY(!recognition.Result().has_value());
    QVERIFY(!recognition.Running());

    Outcome retry;
    QCoro::Task<void> c = Request(recognition, engine, retry);
    QCOMPARE(engine.Runs, 2);
    engine.Finish(QStringLiteral("again"));
    QTRY_VERIFY(retry.Done);
    QCOMPARE(retry.Text, QStringLiteral("again"));
    QVERIFY(retry.Error.isEmpty());
}

void tst_SharedRecognition::knownTextIsNotRecognisedAgain()
{
    HeldEngine engine;
    SharedRecognition<Lines> recognition;
    OcrLineRegion line;
    line.Text = QStringLiteral("known");
    recognition.SetResult(Lines{line});
    Outcome outcome;
    QCoro::Task<void> a = Request(recognition, engine, outcome);
    QTRY_VERIFY(outcome.Done);
    QCOMPARE(outcome.Text, QStringLiteral("known"));
    QCOMPARE(engine.Runs, 0);
}

void tst_SharedRecognition::theOwnerMayGoWhileARunIsAwaited()
{
    HeldEngine engine;
    auto recognition = std::make_unique<SharedRecognition<Lines>>();
    Outcome outcome;
    QCoro::Task<void> a = Request(*recognition, engine, outcome);
    recognition.reset();
    engine.Finish(QStringLiteral("late"));
    QTRY_VERIFY(outcome.Done);
    QCOMPARE(outcome.Text, QStringLiteral("late"));
}

QTEST_GUILESS_MAIN(tst_SharedRecognition)
#include "tst_SharedRecognition.moc"
