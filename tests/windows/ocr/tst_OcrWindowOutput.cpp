// The result window's output: its text builders, copy-all, the exports to
// real files and re-recognition on a held engine and on the real models,
// driven through the tool bar's buttons and the export menu.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/capture/ocr/OcrNaturalFlow.h"
#include "core/statistics/UsageStatistics.h"
#include "services/capture/CaptureSession.h"
#include "support/ComponentStaging.h"
#include "support/OcrModels.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>

using OcrWindowTest::CardTexts;
using OcrWindowTest::Click;
using Ostrane::Controls::StyleClasses;
using Ostrane::Core::UsageStatistics;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::OcrNaturalFlow;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Services::CaptureSession;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;
using Tamrix::Test::CentredTextPage;
using Tamrix::Test::LogWatch;

namespace {

// An engine whose one answer the test gives when it chooses.
class HeldEngine final : public OcrLineRecognizer
{
public:
    HeldEngine() { m_promise.start(); }

    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        return QtFuture::makeReadyFuture(QList<OcrLineRegion>());
    }

    QFuture<OcrResultData> ExtractFullResultAsync(const QImage& bitmap) override
    {
        QMutexLocker locker(&m_lock);
        m_seen = bitmap;
        ++m_requests;
        return m_promise.future();
    }

    void Answer(const OcrResultData& result)
    {
        m_promise.addResult(result);
        m_promise.finish();
    }

    void Fail(const std::exception& error)
    {
        m_promise.setException(std::make_exception_ptr(std::runtime_error(error.what())));
        m_promise.finish();
    }

    int Requests() const { return m_requests; }
    QFuture<OcrResultData> Future() { return m_promise.future(); }
    QImage Seen()
    {
        QMutexLocker locker(&m_lock);
        return m_seen;
    }

private:
    QPromise<OcrResultData> m_promise;
    QMutex m_lock;
    QImage m_seen;
    std::atomic<int> m_requests{0};
};

OcrResultData Result(const QString& text, const QStringList& lines = {}, std::optional<QString> error = {})
{
    OcrResultData result;
    result.Text = text;
    result.Lines = OcrWindowTest::Regions(lines);
    result.Error = std::move(error);
    return result;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Block
{
    QChar Role;
    QString Text;
    int TitleLevel = 0;
    int ListDepth = 0;
    bool ListOrdered = false;
    int ListOrdinal = 0;
    QString CodeLang;
};

} // namespace

Q_DECLARE_METATYPE(QList<Block>)
Q_DECLARE_METATYPE(OcrResultData)

class tst_OcrWindowOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markdownFromBlocks_data();
    void markdownFromBlocks();
    void plainTextOfBlocks();
    void plainTextFollowsTheRegions();
    void plainTextAfterADeleteJoinsTheCards();

    void copyAllCountsTheLines();
    void copyAllReadsTheMergedText();
    void copyAllOfTheReflow_data();
    void copyAllOfTheReflow();

    void exportsWriteTheFile_data();
    void exportsWriteTheFile();
    void markdownExportOfTheReflow();
    void exportOverwritesAnOlderFileWhole();
    void cancelledOrEmptyExportsDoNothing();
    void aFailedExportSaysSo();
    void placeholderExports_data();
    void placeholderExports();

    void reRecognitionWithoutImage();
    void reRecognitionReplacesTheContent();
    void reRecognitionOutcomes_data();
    void reRecognitionOutcomes();
    void aResultForOlderContentIsDropped();
    void aWindowClosedDuringTheRunIsLeftAlone();
    void reRecognitionOnTheRealEngine_data();
    void reRecognitionOnTheRealEngine();

private:
    OcrWindow& Open(const QStringList& texts, bool withRegions = false, double pitch = 20);
    void AddBlocks(const QList<Block>& blocks);
    void ChooseExport(const QString& entry);
    QString PathFor(const QString& name) const;

    QPointer<OcrWindow> m_window;
    QList<OcrWindow::SaveFileRequest> m_requests;
    // What the save dialog answers; empty: the user cancels.
    QString m_chosenPath;
};

void tst_OcrWindowOutput::init()
{
    OcrWindow::Environment environment = OcrWindowTest::QuietEnvironment();
    environment.PickSaveFile = [this](QWidget* parent, const OcrWindow::SaveFileRequest& request,
                                      std::function<void(const QString&)> chosen) {
        QCOMPARE(parent, static_cast<QWidget*>(m_window.data()));
        m_requests.append(request);
        if (!m_chosenPath.isEmpty())
            chosen(m_chosenPath);
    };
    OcrWindow::SetEnvironment(environment);
    m_requests.clear();
    m_chosenPath.clear();
    QGuiApplication::clipboard()->clear();
}

void tst_OcrWindowOutput::cleanup()
{
    OcrWindowTest::CloseOpenWindow();
    CaptureSession::ShutdownSharedOcr();
    CaptureSession::SetSharedOcrService({});
}

OcrWindow& tst_OcrWindowOutput::Open(const QStringList& texts, bool withRegions, double pitch)
{
    if (withRegions)
        OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(),
                              OcrWindow::Lines(OcrWindowTest::Regions(texts, pitch)), 1);
    else
        OcrWindow::ShowResult(texts.join(u'\n'), OcrWindowTest::Picture(), std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    return *m_window;
}

void tst_OcrWindowOutput::AddBlocks(const QList<Block>& blocks)
{
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks.at(i);
        OcrLineItem* card = m_window->AddBlockCard(i, block.Role, block.Text, block.Text, {}, {});
        card->TitleLevel = block.TitleLevel;
        card->ListDepth = block.ListDepth;
        card->ListOrdered = block.ListOrdered;
        card->ListOrdinal = block.ListOrdinal;
        card->CodeLang = block.CodeLang;
    }
}

void tst_OcrWindowOutput::ChooseExport(const QString& entry)
{
    Click(m_window->BtnExport);
    auto* menu = m_window->findChild<QMenu*>(u"MnuExport"_qs);
    QVERIFY(menu != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 20000);
    QAction* action = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (candidate->text() == entry)
            action = candidate;
    }
    QVERIFY2(action != nullptr, qPrintable(entry));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 20000);
}

QString tst_OcrWindowOutput::PathFor(const QString& name) const
{
    QDir().mkpath(Tamrix::Test::ScratchPath(u"exports"_qs));
    return Tamrix::Test::ScratchPath(u"exports/"_qs + name);
}

// ---- text builders

void tst_OcrWindowOutput::markdownFromBlocks_data()
{
    QTest::addColumn<QList<Block>>("blocks");
    QTest::addColumn<QString>("markdown");
    QTest::newRow("title, lists and code") << QList<Block>{{u'T', u"A"_qs, 0},
                                                           {u'L', u"b"_qs, 0, 1},
                                                           {u'L', u"c"_qs, 0, 0, true, 2},
                                                           {u'C', u"x=1"_qs, 0, 0, false, 0, u"py"_qs}}
                                           << u"## A\n\n   - b\n2. c\n\n```py\nx=1\n```"_qs;
    QTest::newRow("title levels") << QList<Block>{{u'T', u"one"_qs, 1}, {u'T', u"three"_qs, 3}, {u'T', u"deep"_qs, 7}}
                                  << u"# one\n\n### three\n\n### deep"_qs;
    QTest::newRow("list depth and markers")
        << QList<Block>{{u'L', u"• dot"_qs, 0, 5}, {u'L', u"3. three"_qs, 0, -1, true, 3}, {u'L', u"-x"_qs}}
        << u"      - dot\n3. three\n- -x"_qs;
    QTest::newRow("quote lines") << QList<Block>{{u'Q', u"one\r\ntwo\nthree"_qs}} << u"> one\n> two\n> three"_qs;
    QTest::newRow("code without language") << QList<Block>{{u'C', u"a\r\nb"_qs}} << u"```\na\nb\n```"_qs;
    QTest::newRow("paragraphs and lines")
        << QList<Block>{{u'P', u"para"_qs}, {u'O', u"line"_qs}, {u'L', u"item"_qs}, {u'P', u"end"_qs}}
        << u"para\n\nline\n\n- item\n\nend"_qs;
    QTest::newRow("no blocks") << QList<Block>{} << u""_qs;
}

void tst_OcrWindowOutput::markdownFromBlocks()
{
    QFETCH(QList<Block>, blocks);
    QFETCH(QString, markdown);
    Open({u"a"_qs});
    AddBlocks(blocks);
    QCOMPARE(m_window->BuildMarkdownFromItems(), markdown);
}

void tst_OcrWindowOutput::plainTextOfBlocks()
{
    OcrWindow& window = Open({u"a"_qs});
    AddBlocks({{u'T', u"Title"_qs}, {u'L', u"one"_qs}, {u'L', u"two"_qs}, {u'O', u"line"_qs}, {u'P', u"para"_qs}});
    // Until the reflow view shows them, the line cards speak.
    QCOMPARE(window.GetAllTextForOutputPlain(), u"a"_qs);
    window.SetReflowApplied(true);
    window.SetReflowViewShown(true);
    QVERIFY(window.ReflowOutputActive());
    QCOMPARE(window.GetAllTextForOutputPlain(), u"Title\n\none\ntwo\nline\npara"_qs);
    QCOMPARE(window.GetAllTextForOutput(), u"Title\r\n\r\none\r\ntwo\r\nline\r\npara"_qs);
    window.SetMarkdownLampOn(true);
    QVERIFY(StyleClasses::Has(window.LampMd, u"on"_qs));
    QCOMPARE(window.GetAllTextForOutput(), u"## Title\r\n\r\n- one\r\n- two\r\n\r\nline\r\n\r\npara"_qs);
}

void tst_OcrWindowOutput::plainTextFollowsTheRegions()
{
    // The third line sits far below: a paragraph of its own.
    QList<OcrResultBox> regions = OcrWindowTest::Regions({u"First line of"_qs, u"the paragraph."_qs, u"Next"_qs});
    regions[2].Bounds.moveTop(200);
    regions[2].Points = {QPointF(0, 200), QPointF(100, 200), QPointF(100, 216), QPointF(0, 216)};
    OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(), OcrWindow::Lines(regions), 1);
    m_window = OcrWindow::CurrentInstance();
    OcrWindow& window = *m_window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QList<OcrResultBox> expected = regions;
    expected[1].Text = u"the paragraph.."_qs;
    OcrWindowTest::AppendToCard(window, 1, u"."_qs);
    const QString natural = OcrNaturalFlow::FormatNaturalText(expected);
    QVERIFY2(natural.contains(u'\n'), qPrintable(natural));
    QCOMPARE(window.GetAllTextForOutputPlain(), natural);
    QCOMPARE(window.GetAllTextForOutput(), QString(natural).replace(u"\n"_qs, u"\r\n"_qs));
}

void tst_OcrWindowOutput::plainTextAfterADeleteJoinsTheCards()
{
    OcrWindow& window = Open({u"one"_qs, u"two"_qs, u"three"_qs}, true, 200);
    QVERIFY(window.GetAllTextForOutputPlain().contains(u'\n'));
    Click(window.CardOf(window.LineItems().at(1))->Card());
    QTest::keyClick(&window, Qt::Key_Delete);
    QCOMPARE(window.LineItems().size(), 2);
    QCOMPARE(window.GetAllTextForOutputPlain(), OcrNaturalFlow::JoinParagraphLines({u"one"_qs, u"three"_qs}));
    QCOMPARE(window.GetAllTextForOutputPlain(), u"one three"_qs);
}

// ---- copy-all

void tst_OcrWindowOutput::copyAllCountsTheLines()
{
    OcrWindow& window = Open({u"甲"_qs, u"乙"_qs}, true, 200);
    Click(window.BtnCopy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"甲\r\n乙"_qs);
    QCOMPARE(window.TxtToast->text(), u"已复制全部 2 行文本"_qs);

    OcrWindowTest::AppendToCard(window, 0, u"x"_qs);
    Click(window.BtnCopy);
    // The natural flow spaces Latin text from Chinese.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"甲 x\r\n乙"_qs);
    QCOMPARE(window.TxtToast->text(), u"已复制全部 2 行文本（含修正）"_qs);

    // The card menu's entry and the Enter key copy the same way.
    QGuiApplication::clipboard()->clear();
    window.CardOf(window.LineItems().at(1))->CopyAllAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"甲 x\r\n乙"_qs);
    QGuiApplication::clipboard()->clear();
    window.ScrollTxt->setFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"甲 x\r\n乙"_qs);
}

void tst_OcrWindowOutput::copyAllReadsTheMergedText()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Click(window.RadViewMerged);
    window.TxtAllLines->setFocus();
    QTest::keyClick(window.TxtAllLines, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window.TxtAllLines, u"c"_qs);
    Click(window.BtnCopy);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"bc"_qs}));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"a bc"_qs);
    QCOMPARE(window.TxtToast->text(), u"已复制全部 2 行文本（含修正）"_qs);
}

void tst_OcrWindowOutput::copyAllOfTheReflow_data()
{
    QTest::addColumn<bool>("markdown");
    QTest::addColumn<bool>("editedBlock");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("toast");
    QTest::newRow("markdown lamp on") << true << true << u"## T\r\n\r\n- i"_qs
                                      << u"已复制全部 2 块文本（Markdown格式）"_qs;
    QTest::newRow("plain, edited block") << false << true << u"T\r\n\r\ni"_qs << u"已复制全部 2 块文本（含修正）"_qs;
    QTest::newRow("plain") << false << false << u"T\r\n\r\ni"_qs << u"已复制全部 2 块文本"_qs;
}

void tst_OcrWindowOutput::copyAllOfTheReflow()
{
    QFETCH(bool, markdown);
    QFETCH(bool, editedBlock);
    QFETCH(QString, clipboard);
    QFETCH(QString, toast);
    OcrWindow& window = Open({u"x"_qs, u"y"_qs, u"z"_qs});
    window.AddBlockCard(0, u'T', u"T"_qs, u"T"_qs, {0}, {0, 1, 2});
    window.AddBlockCard(1, u'L', u"i"_qs, editedBlock ? u"I"_qs : u"i"_qs, {1, 2}, {0, 1, 2});
    QCOMPARE(window.ReflowCards().at(1)->BoxIndices(), (QList<int>{1, 2}));
    window.SetReflowApplied(true);
    window.SetReflowViewShown(true);
    window.SetMarkdownLampOn(markdown);
    Click(window.BtnCopy);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(window.TxtToast->text(), toast);
}

// ---- exports

void tst_OcrWindowOutput::exportsWriteTheFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("toast");
    const QString txtTitle = u"导出纯文本"_qs;
    const QString txtFilter = u"纯文本文件 (*.txt)"_qs;
    const QString mdTitle = u"导出 Markdown"_qs;
    const QString mdFilter = u"Markdown 文件 (*.md)"_qs;
    QTest::newRow("txt") << u"纯文本 TXT"_qs << false << txtTitle << u"ocr-result.txt"_qs << u"txt"_qs << txtFilter
                         << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\r\nsecond") << u"已导出 TXT 文件"_qs;
    QTest::newRow("txt edited") << u"纯文本 TXT"_qs << true << txtTitle << u"ocr-result.txt"_qs << u"txt"_qs
                                << txtFilter << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\r\nsecond!")
                                << u"已导出 TXT 文件（含修正）"_qs;
    QTest::newRow("markdown") << u"Markdown"_qs << false << mdTitle << u"ocr-result.md"_qs << u"md"_qs << mdFilter
                              << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\n\nsecond") << u"已导出 Markdown 文件"_qs;
    QTest::newRow("markdown edited") << u"Markdown"_qs << true << mdTitle << u"ocr-result.md"_qs << u"md"_qs << mdFilter
                                     << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\n\nsecond!")
                                     << u"已导出 Markdown 文件（含修正）"_qs;
}

void tst_OcrWindowOutput::exportsWriteTheFile()
{
    QFETCH(QString, entry);
    QFETCH(bool, edit);
    QFETCH(QString, title);
    QFETCH(QString, suggested);
    QFETCH(QString, suffix);
    QFETCH(QString, filter);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, toast);
    OcrWindow& window = Open({u"第一"_qs, u"second"_qs}, true, 200);
    if (edit)
        OcrWindowTest::AppendToCard(window, 1, u"!"_qs);
    m_chosenPath = PathFor(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u'.' + suffix);
    QFile::remove(m_chosenPath);
    ChooseExport(entry);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().Title, title);
    QCOMPARE(m_requests.first().SuggestedName, suggested);
    QCOMPARE(m_requests.first().DefaultSuffix, suffix);
    QCOMPARE(m_requests.first().Filter, filter);
    const QByteArray written = ReadBytes(m_chosenPath);
    QCOMPARE(written, bytes);
    QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(window.TxtToast->text(), toast);
}

void tst_OcrWindowOutput::markdownExportOfTheReflow()
{
    OcrWindow& window = Open({u"x"_qs});
    AddBlocks({{u'T', u"A"_qs, 0}, {u'P', u"body"_qs}});
    window.SetReflowApplied(true);
    window.SetReflowViewShown(true);
    // The Markdown export uses the blocks whatever the lamp says.
    QVERIFY(!window.IsMarkdownLampOn());
    m_chosenPath = PathFor(u"reflow.md"_qs);
    ChooseExport(u"Markdown"_qs);
    QCOMPARE(ReadBytes(m_chosenPath), QByteArray("## A\n\nbody"));
    // The TXT export follows the lamp: plain blocks.
    m_chosenPath = PathFor(u"reflow.txt"_qs);
    ChooseExport(u"纯文本 TXT"_qs);
    QCOMPARE(ReadBytes(m_chosenPath), QByteArray("A\r\n\r\nbody"));
}

void tst_OcrWindowOutput::exportOverwritesAnOlderFileWhole()
{
    Open({u"short"_qs});
    m_chosenPath = PathFor(u"older.txt"_qs);
    {
        QFile older(m_chosenPath);
        QVERIFY(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
        older.write(QByteArray(4096, 'x'));
    }
    ChooseExport(u"纯文本 TXT"_qs);
    QCOMPARE(ReadBytes(m_chosenPath), QByteArray("short"));
    // Nothing is left beside it.
    QCOMPARE(QDir(QFileInfo(m_chosenPath).path()).entryList({u"older.txt*"_qs}, QDir::Files | QDir::Hidden),
             QStringList{u"older.txt"_qs});
}

void tst_OcrWindowOutput::cancelledOrEmptyExportsDoNothing()
{
    OcrWindow& window = Open({u"only"_qs});
    const QString toastBefore = window.TxtToast->text();
    ChooseExport(u"纯文本 TXT"_qs);
    ChooseExport(u"Markdown"_qs);
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(window.TxtToast->text(), toastBefore);

    Click(window.CardOf(window.LineItems().at(0))->Card());
    QTest::keyClick(&window, Qt::Key_Delete);
    QVERIFY(window.LineItems().isEmpty());
    m_chosenPath = PathFor(u"never.txt"_qs);
    QFile::remove(m_chosenPath);
    const QString toastAfterDelete = window.TxtToast->text();
    ChooseExport(u"纯文本 TXT"_qs);
    ChooseExport(u"Markdown"_qs);
    QCOMPARE(m_requests.size(), 2);
    QVERIFY(!QFile::exists(m_chosenPath));
    // Copy-all without cards leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(u"kept"_qs);
    Click(window.BtnCopy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_qs);
    QCOMPARE(window.TxtToast->text(), toastAfterDelete);
}

void tst_OcrWindowOutput::aFailedExportSaysSo()
{
    OcrWindow& window = Open({u"text"_qs});
    // A folder that cannot exist: its parent is a file.
    const QString blocker = PathFor(u"plain-file"_qs);
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_chosenPath = blocker + u"/result.txt"_qs;
    const LogWatch log;
    ChooseExport(u"纯文本 TXT"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"导出 TXT 异常: "_qs));
    QVERIFY2(window.TxtToast->text().startsWith(u"导出失败："_qs), qPrintable(window.TxtToast->text()));
    QVERIFY(window.TxtToast->text().size() > QStringLiteral("导出失败：").size());
    QVERIFY(!QFile::exists(m_chosenPath));

    m_chosenPath = blocker + u"/result.md"_qs;
    ChooseExport(u"Markdown"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"导出 Markdown 异常: "_qs));
}

void tst_OcrWindowOutput::placeholderExports_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("toast");
    QTest::newRow("word") << u"Word 文档"_qs << u"「Word」为原型占位，真实导出需接入后端"_qs;
    QTest::newRow("pdf") << u"带原图 PDF"_qs << u"「PDF」为原型占位，真实导出需接入后端"_qs;
}

void tst_OcrWindowOutput::placeholderExports()
{
    QFETCH(QString, entry);
    QFETCH(QString, toast);
    OcrWindow& window = Open({u"a"_qs});
    m_chosenPath = PathFor(u"placeholder"_qs);
    ChooseExport(entry);
    QCOMPARE(window.TxtToast->text(), toast);
    QVERIFY(m_requests.isEmpty());
}

// ---- re-recognition

void tst_OcrWindowOutput::reRecognitionWithoutImage()
{
    OcrWindow::ShowResult(u"a"_qs, QImage(), std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    auto engine = std::make_shared<HeldEngine>();
    CaptureSession::SetSharedOcrService(engine);
    Click(m_window->BtnReOcr);
    QCOMPARE(m_window->TxtToast->text(), u"未找到可识别的原图"_qs);
    QVERIFY(m_window->BtnReOcr->isEnabled());
    QCOMPARE(engine->Requests(), 0);
}

void tst_OcrWindowOutput::reRecognitionReplacesTheContent()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    auto engine = std::make_shared<HeldEngine>();
    CaptureSession::SetSharedOcrService(engine);
    OcrWindow& window = Open({u"old"_qs});
    const QImage source = window.SourceBitmap();
    const qint64 counted = UsageStatistics::OcrTotal();
    Click(window.BtnReOcr);
    QVERIFY(!window.BtnReOcr->isEnabled());
    QCOMPARE(window.BtnReOcr->text(), u"识别中..."_qs);
    QTRY_COMPARE_WITH_TIMEOUT(engine->Requests(), 1, 20000);
    QCOMPARE(engine->Seen(), source);
    // Its button stays off: a second press starts nothing.
    Click(window.BtnReOcr);

    engine->Answer(Result(u"new one\nnew two"_qs, {u"new one"_qs, u"new two"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(window.BtnReOcr->isEnabled(), 20000);
    QCOMPARE(window.BtnReOcr->text(), u"重新识别"_qs);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"new one"_qs, u"new two"_qs}));
    QCOMPARE(window.InitialRegions()->size(), 2);
    QCOMPARE(window.TxtToast->text(), u"重新识别完成"_qs);
    QCOMPARE(UsageStatistics::OcrTotal(), counted + 1);
    QCOMPARE(window.SourceBitmap(), source);
    QCOMPARE(engine->Requests(), 1);
}

void tst_OcrWindowOutput::reRecognitionOutcomes_data()
{
    QTest::addColumn<OcrResultData>("result");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no text") << Result(QString()) << false << u"未识别到文字"_qs;
    QTest::newRow("blank text") << Result(u" \n\t"_qs) << false << u"未识别到文字"_qs;
    QTest::newRow("blank with a blank error") << Result(u""_qs, {}, u"  "_qs) << false << u"未识别到文字"_qs;
    QTest::newRow("blank with an error") << Result(u""_qs, {}, u"OCR 组件未就绪"_qs) << false
                                         << u"识别失败: OCR 组件未就绪"_qs;
    QTest::newRow("engine fails") << OcrResultData() << true << u"识别失败: 引擎坏了"_qs;
}

void tst_OcrWindowOutput::reRecognitionOutcomes()
{
    QFETCH(OcrResultData, result);
    QFETCH(bool, throws);
    QFETCH(QString, toast);
    QVERIFY(Tamrix::Test::StageOcrModels());
    auto engine = std::make_shared<HeldEngine>();
    CaptureSession::SetSharedOcrService(engine);
    OcrWindow& window = Open({u"kept"_qs, u"lines"_qs});
    OcrWindowTest::AppendToCard(window, 0, u"2"_qs);
    const qint64 counted = UsageStatistics::OcrTotal();
    const LogWatch log;
    Click(window.BtnReOcr);
    QTRY_COMPARE_WITH_TIMEOUT(engine->Requests(), 1, 20000);
    if (throws)
        engine->Fail(std::runtime_error("引擎坏了"));
    else
        engine->Answer(result);
    QTRY_VERIFY_WITH_TIMEOUT(window.BtnReOcr->isEnabled(), 20000);
    QCOMPARE(window.BtnReOcr->text(), u"重新识别"_qs);
    QCOMPARE(window.TxtToast->text(), toast);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"kept2"_qs, u"lines"_qs}));
    QCOMPARE(UsageStatistics::OcrTotal(), counted);
    QCOMPARE(log.Contains(u"ERROR"_qs, u"重新识别异常"_qs), throws);
}

void tst_OcrWindowOutput::aResultForOlderContentIsDropped()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    auto engine = std::make_shared<HeldEngine>();
    CaptureSession::SetSharedOcrService(engine);
    OcrWindow& window = Open({u"first"_qs});
    Click(window.BtnReOcr);
    QTRY_COMPARE_WITH_TIMEOUT(engine->Requests(), 1, 20000);
    // A newer result arrives while the engine works.
    QImage newer = OcrWindowTest::Picture(90, 40);
    newer.fill(Qt::black);
    OcrWindow::ShowResult(u"newer"_qs, newer, std::nullopt, 2);
    QCOMPARE(OcrWindow::CurrentInstance(), &window);
    const qint64 counted = UsageStatistics::OcrTotal();
    const QString toastBefore = window.TxtToast->text();

    engine->Answer(Result(u"stale"_qs, {u"stale"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(window.BtnReOcr->isEnabled(), 20000);
    QCOMPARE(window.BtnReOcr->text(), u"重新识别"_qs);
    QCOMPARE(CardTexts(window.LineItems()), QStringList{u"newer"_qs});
    QCOMPARE(window.SourceBitmap(), newer);
    QCOMPARE(window.TxtToast->text(), toastBefore);
    QCOMPARE(UsageStatistics::OcrTotal(), counted);
}

void tst_OcrWindowOutput::aWindowClosedDuringTheRunIsLeftAlone()
{
    QVERIFY(Tamrix::Test::StageOcrModels());
    auto engine = std::make_shared<HeldEngine>();
    CaptureSession::SetSharedOcrService(engine);
    OcrWindow& window = Open({u"first"_qs});
    Click(window.BtnReOcr);
    QTRY_COMPARE_WITH_TIMEOUT(engine->Requests(), 1, 20000);
    QPointer<OcrWindow> closing = &window;
    window.close();
    QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    const qint64 counted = UsageStatistics::OcrTotal();
    engine->Answer(Result(u"late"_qs, {u"late"_qs}));
    // A watcher of the answer made now hears of it after the run did.
    QFutureWatcher<OcrResultData> after;
    QSignalSpy finished(&after, &QFutureWatcherBase::finished);
    after.setFuture(engine->Future());
    QVERIFY(finished.wait(20000));
    // The answer found no window: nothing opens, nothing is counted.
    QVERIFY(OcrWindow::CurrentInstance() == nullptr);
    QCOMPARE(UsageStatistics::OcrTotal(), counted);
}

void tst_OcrWindowOutput::reRecognitionOnTheRealEngine_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("toast");
    QTest::newRow("text") << u"Hello World 42"_qs << QStringList{u"HelloWorld42"_qs} << u"重新识别完成"_qs;
    QTest::newRow("no text") << QString() << QStringList{u"before"_qs} << u"未识别到文字"_qs;
}

void tst_OcrWindowOutput::reRecognitionOnTheRealEngine()
{
    QFETCH(QString, printed);
    QFETCH(QStringList, cards);
    QFETCH(QString, toast);
    QVERIFY(Tamrix::Test::StageOcrModels());
    CaptureSession::SetSharedOcrService({});
    OcrWindow::ShowResult(u"before"_qs, CentredTextPage(printed), std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    Click(m_window->BtnReOcr);
    // The real models: slow on a loaded machine and under the sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->BtnReOcr->isEnabled(), 300000);
    QCOMPARE(m_window->TxtToast->text(), toast);
    QStringList texts = CardTexts(m_window->LineItems());
    for (QString& text : texts)
        text.remove(u' ');
    QCOMPARE(texts, cards);
}

QTEST_MAIN(tst_OcrWindowOutput)
#include "tst_OcrWindowOutput.moc"
