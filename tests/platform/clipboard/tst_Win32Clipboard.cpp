#include "ClipboardPrograms.h"

#include "platform/clipboard/Win32Clipboard.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/InvalidOperationError.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <optional>
#include <stdexcept>

using Ostrane::Platform::ClipboardFormatEntry;
using Ostrane::Platform::ClipboardSnapshot;
using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::UiDispatcher;
using Ostrane::Platform::Win32Clipboard;
using Tamrix::Test::ChildClipboardOwner;
using Tamrix::Test::OffUiThread;
using Tamrix::Test::XclipOwner;
using Tamrix::Test::XclipRead;

namespace {

constexpr int GenerousMs = 10'000;

ClipboardFormatEntry Entry(const QString& name, const QByteArray& data)
{
    return {name, 0, data};
}

} // namespace

class tst_Win32Clipboard : public QObject
{
    Q_OBJECT

private slots:
    void readsTextOfOtherProgram_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8") << QByteArray("UTF8_STRING") << u"héllo 世界"_qs.toUtf8() << u"héllo 世界"_qs;
        QTest::newRow("trailing nul characters") << QByteArray("UTF8_STRING") << QByteArray("abc\0\0", 5) << u"abc"_qs;
        QTest::newRow("only nul characters") << QByteArray("UTF8_STRING") << QByteArray("\0\0", 2) << QString();
        QTest::newRow("latin-1") << QByteArray("STRING") << QByteArray("caf\xe9") << u"café"_qs;
    }
    void readsTextOfOtherProgram()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        XclipOwner owner(target, bytes);
        QVERIFY(owner.WaitUntilOwner());
        const std::optional<QString> text = Win32Clipboard::TryGetText();
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text)
            QCOMPARE(*text, expected);
        // Off the UI thread the same read takes the same way.
        QCOMPARE(OffUiThread([] { return Win32Clipboard::TryGetText(); }), text);
    }

    void readsLargeContentInPieces()
    {
        // Beyond the largest request the server takes: xclip must hand it over incrementally.
        QByteArray large(17 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = static_cast<char>(i * 7);
        XclipOwner owner("application/x-tamrix-large", large);
        QVERIFY(owner.WaitUntilOwner());
        QCOMPARE(
            OffUiThread([] { return Win32Clipboard::TryGetRegisteredFormatBytes(u"application/x-tamrix-large"_qs); }),
            large);
    }

    void readsHtmlWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString html =
            u"Version:0.9\r\n<html><body><!--StartFragment--><b>加粗</b><!--EndFragment--></body></html>"_qs;
        QTest::newRow("utf-8") << html.toUtf8();
        QByteArray utf16("\xff\xfe");
        utf16.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
        QTest::newRow("utf-16 with byte-order mark") << utf16;
    }
    void readsHtmlWhole()
    {
        QFETCH(QByteArray, bytes);
        XclipOwner owner("text/html", bytes);
        QVERIFY(owner.WaitUntilOwner());
        QCOMPARE(Win32Clipboard::TryGetHtml(),
                 u"Version:0.9\r\n<html><body><!--StartFragment--><b>加粗</b><!--EndFragment--></body></html>"_qs);
    }

    void readsFileLists_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("uri list") << QByteArray("text/uri-list")
                                  << QByteArray("# comment\r\nfile:///tmp/a%20b.png\r\nfile:///tmp/%E4%B8%AD\r\n")
                                  << QStringList{u"/tmp/a b.png"_qs, u"/tmp/中"_qs};
        QTest::newRow("gnome copied files")
            << QByteArray("x-special/gnome-copied-files") << QByteArray("copy\nfile:///x/y.txt\nfile:///x/z")
            << QStringList{u"/x/y.txt"_qs, u"/x/z"_qs};
        QTest::newRow("no local files") << QByteArray("text/uri-list") << QByteArray("https://example.com/a.png\r\n")
                                        << QStringList();
    }
    void readsFileLists()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        XclipOwner owner(target, bytes);
        QVERIFY(owner.WaitUntilOwner());
        QCOMPARE(Win32Clipboard::TryGetFileDropList().value_or(QStringList()), expected);
    }

    void textReachesOtherPrograms()
    {
        const quint32 before = Win32Clipboard::GetClipboardSequenceNumber();
        // The last test's xclip went away unseen by QClipboard, so the claim may
        // finish from the event loop.
        Win32Clipboard::SetText(u"你好 abc"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(Win32Clipboard::GetClipboardSequenceNumber() != before, GenerousMs);
        QCOMPARE(XclipRead("UTF8_STRING"), u"你好 abc"_qs.toUtf8());
        QCOMPARE(Win32Clipboard::TryGetText(), u"你好 abc"_qs);

        // From another thread the write waits for the UI thread, and reads of
        // the process's own content are served by it.
        OffUiThread([] { Win32Clipboard::SetText(u"from a worker"_qs); });
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("from a worker"));
        QCOMPARE(OffUiThread([] { return Win32Clipboard::TryGetText(); }), u"from a worker"_qs);
    }

    void takesTheClipboardFromAnotherProgram()
    {
        XclipOwner owner("UTF8_STRING", "theirs");
        QVERIFY(owner.WaitUntilOwner());
        Win32Clipboard::SetText(u"ours"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(XclipRead("UTF8_STRING"), QByteArray("ours"), GenerousMs);
    }

    // QClipboard claims with the time of the last X event it handled, so a
    // claim made before it has handled another program's is refused. The
    // retry comes from the event loop, never from a loop nested in the write.
    void refusedClaimIsRetriedFromTheEventLoop()
    {
        XclipOwner handled("UTF8_STRING", "handled");
        QVERIFY(handled.WaitUntilOwner());
        {
            XclipOwner unhandled("UTF8_STRING", "not yet handled");
            QVERIFY(unhandled.WaitUntilOwner(false));
            const quint32 before = Win32Clipboard::GetClipboardSequenceNumber();
            bool writing = true;
            bool ranInsideTheWrite = false;
            QVERIFY(UiDispatcher::Post(UiDispatcher::Priority::Input, [&] { ranInsideTheWrite = writing; }));
            Win32Clipboard::SetText(u"ours"_qs);
            writing = false;
            QVERIFY(!ranInsideTheWrite);
            QCOMPARE(Win32Clipboard::GetClipboardSequenceNumber(), before);
            QTRY_COMPARE_WITH_TIMEOUT(XclipRead("UTF8_STRING"), QByteArray("ours"), GenerousMs);
        }

        XclipOwner unhandled("UTF8_STRING", "not yet handled");
        QVERIFY(unhandled.WaitUntilOwner(false));
        const auto written = OffUiThread(
            [] { return Win32Clipboard::SetClipboardFormats({Entry(u"UTF8_STRING"_qs, "from a worker")}); });
        QVERIFY(written.Written);
        QCOMPARE(written.SequenceNumber, Win32Clipboard::GetClipboardSequenceNumber());
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("from a worker"));
    }

    void argumentErrors()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Win32Clipboard::SetText(QString()));
        try {
            Win32Clipboard::WriteFileDrop({});
            QFAIL("no error");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"文件列表为空。"_qs);
        }
        try {
            Win32Clipboard::SetClipboardFormats({});
            QFAIL("no error");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"剪贴板格式条目为空。"_qs);
        }
    }

    void fileDropOffersBothLists()
    {
        const QStringList paths{u"/tmp/a b.png"_qs, u"/tmp/中"_qs};
        Win32Clipboard::WriteFileDrop(paths);
        QCOMPARE(XclipRead("text/uri-list"), QByteArray("file:///tmp/a%20b.png\r\nfile:///tmp/%E4%B8%AD\r\n"));
        QCOMPARE(XclipRead("x-special/gnome-copied-files"),
                 QByteArray("copy\nfile:///tmp/a%20b.png\nfile:///tmp/%E4%B8%AD"));
        QCOMPARE(Win32Clipboard::TryGetFileDropList(), paths);
    }

    void snapshotOfAnotherProgramIsWrittenBack()
    {
        ClipboardSnapshot snapshot;
        {
            ChildClipboardOwner child({{u"text/plain"_qs, "hello"},
                                       {u"text/html"_qs, "<b>hi</b>"},
                                       {u"application/x-tamrix-test"_qs, QByteArray("\x01\x00\x02", 3)}});
            QVERIFY(child.WaitUntilOwner());
            snapshot = OffUiThread([] { return Win32Clipboard::CaptureAllFormats(); });
        }
        QVERIFY(snapshot.Captured);
        QVERIFY2(snapshot.CanRestore, qPrintable(snapshot.Failure.value_or(QString())));
        QStringList names;
        for (const ClipboardFormatEntry& entry : snapshot.Entries) {
            names.append(entry.Name.value_or(QString()));
            QVERIFY(entry.Format != 0);
        }
        QVERIFY2(names.contains(u"UTF8_STRING"_qs), qPrintable(names.join(u' ')));
        QVERIFY(names.contains(u"text/html"_qs));
        QVERIFY(names.contains(u"application/x-tamrix-test"_qs));
        QVERIFY(!names.contains(u"TARGETS"_qs));

        XclipOwner other("UTF8_STRING", "something else");
        QVERIFY(other.WaitUntilOwner());
        const auto result = OffUiThread([&] { return Win32Clipboard::SetClipboardFormats(snapshot.Entries); });
        QVERIFY(result.Written);
        QCOMPARE(result.SequenceNumber, Win32Clipboard::GetClipboardSequenceNumber());
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("hello"));
        QCOMPARE(XclipRead("text/html"), QByteArray("<b>hi</b>"));
        QCOMPARE(XclipRead("application/x-tamrix-test"), QByteArray("\x01\x00\x02", 3));
    }

    void snapshotOfOwnContent()
    {
        OffUiThread([] {
            Win32Clipboard::SetClipboardFormats(
                {Entry(u"text/plain"_qs, "mine"), Entry(u"image/png"_qs, "not really")});
        });
        const ClipboardSnapshot snapshot = Win32Clipboard::CaptureAllFormats();
        QVERIFY(snapshot.Captured && snapshot.CanRestore);
        QCOMPARE(snapshot.Entries.size(), 2);
        QCOMPARE(OffUiThread([] { return Win32Clipboard::CaptureAllFormats().CanRestore; }), true);
    }

    void snapshotWithHandleFormatCannotBeRestored()
    {
        XclipOwner owner("PIXMAP", "12345678");
        QVERIFY(owner.WaitUntilOwner());
        const ClipboardSnapshot snapshot = Win32Clipboard::CaptureAllFormats();
        QVERIFY(snapshot.Captured);
        QVERIFY(!snapshot.CanRestore);
        QCOMPARE(snapshot.Failure, u"含句柄型格式 20"_qs);
    }

    void snapshotOverSizeLimitHasNoEntries()
    {
        XclipOwner owner("application/octet-stream", QByteArray(Win32Clipboard::MaxSnapshotBytes + 1, 'x'));
        QVERIFY(owner.WaitUntilOwner());
        const ClipboardSnapshot snapshot = OffUiThread([] { return Win32Clipboard::CaptureAllFormats(); });
        QVERIFY(snapshot.Captured);
        QVERIFY(!snapshot.CanRestore);
        QVERIFY(snapshot.Entries.isEmpty());
        QCOMPARE(snapshot.Failure, u"快照体积超上限"_qs);
    }

    void snapshotOfEmptyClipboard()
    {
        {
            XclipOwner owner("UTF8_STRING", "gone soon");
            QVERIFY(owner.WaitUntilOwner());
        }
        QTRY_VERIFY_WITH_TIMEOUT(Win32Clipboard::CaptureAllFormats().Entries.isEmpty(), GenerousMs);
        const ClipboardSnapshot snapshot = Win32Clipboard::CaptureAllFormats();
        QVERIFY(snapshot.Captured);
        QVERIFY(!snapshot.CanRestore);
        QCOMPARE(Win32Clipboard::TryGetText(), std::nullopt);
    }

    void refusedWriteLeavesClipboard()
    {
        XclipOwner owner("UTF8_STRING", "keep me");
        QVERIFY(owner.WaitUntilOwner());
        const quint32 before = Win32Clipboard::GetClipboardSequenceNumber();
        const auto result =
            Win32Clipboard::SetClipboardFormats({Entry(u"UTF8_STRING"_qs, "replaced")}, [] { return false; });
        QVERIFY(!result.Written);
        QCOMPARE(result.SequenceNumber, 0u);
        QCOMPARE(Win32Clipboard::GetClipboardSequenceNumber(), before);
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("keep me"));
    }

    void emptyEntryStopsTheWrite()
    {
        try {
            Win32Clipboard::SetClipboardFormats({Entry(u"text/html"_qs, "x"), Entry(u"text/plain"_qs, {})});
            QFAIL("no error");
        } catch (const InvalidOperationError& error) {
            QCOMPARE(error.Message(), u"Win32Clipboard.SetClipboardFormats 失败：第 1 个格式数据为空，放弃还原。"_qs);
        }
    }

    void entryWithoutUsableNameIsSkipped()
    {
        const ClipboardFormatEntry unnamed{std::nullopt, 0xC123, "lost"};
        const auto result = Win32Clipboard::SetClipboardFormats(
            {unnamed, Entry(u"bad name"_qs, "lost"), Entry(u"text/html"_qs, "<i>kept</i>")});
        QVERIFY(result.Written);
        QCOMPARE(XclipRead("text/html"), QByteArray("<i>kept</i>"));
        const QByteArray targets = XclipRead("TARGETS").value_or(QByteArray());
        QVERIFY2(targets.contains("text/html") && !targets.contains("bad name"), targets.constData());
    }
};

TAMRIX_CLIPBOARD_TEST_MAIN(tst_Win32Clipboard)
#include "tst_Win32Clipboard.moc"
