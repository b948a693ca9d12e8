#include "controls/text/PlainTextPane.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using Ostrane::Controls::PlainTextPane;

class tst_PlainTextPane : public QObject
{
    Q_OBJECT

private slots:
    void readsBackTheKeptForm_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("plain") << u"ab"_qs << u"ab"_qs << QList<int>{0, 1, 2};
        // The LF of the pair maps to the end of the one break.
        QTest::newRow("CR LF") << u"a\r\nb"_qs << u"a\nb"_qs << QList<int>{0, 1, 2, 2, 3};
        QTest::newRow("lone CR") << u"a\rb"_qs << u"a\nb"_qs << QList<int>{0, 1, 2, 3};
        QTest::newRow("paragraph separator") << u"a\u2029b"_qs << u"a\nb"_qs << QList<int>{0, 1, 2, 3};
        QTest::newRow("frame marker") << u"a\ufdd0b"_qs << u"a\nb"_qs << QList<int>{0, 1, 2, 3};
        QTest::newRow("line separator and no-break space stay")
            << u"a\u2028b\u00a0c"_qs << u"a\u2028b\u00a0c"_qs << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("tab, empty lines, trailing break")
            << u"a\tb\n\nc\r\n"_qs << u"a\tb\n\nc\n"_qs << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 7};
        QTest::newRow("surrogate pair") << u"x😀y"_qs << u"x😀y"_qs << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("empty") << u""_qs << u""_qs << QList<int>{0};
    }

    void readsBackTheKeptForm()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        QFETCH(QList<int>, offsets);
        const PlainTextPane::Form form(given);
        QCOMPARE(form.Text(), kept);
        QList<int> mapped;
        for (int i = 0; i <= given.size(); ++i)
            mapped.append(form.Map(i));
        QCOMPARE(mapped, offsets);

        for (const bool readOnly : {false, true}) {
            PlainTextPane pane(readOnly ? u"SelectableTextBlock"_qs : u"TextBox"_qs, readOnly);
            pane.SetText(given);
            QCOMPARE(pane.Text(), kept);
            pane.selectAll();
            QCOMPARE(pane.SelectedText(), kept);
            QCOMPARE(pane.SelectionEnd(), kept.size());
        }
    }

    void selectionAndCaretRectangles()
    {
        PlainTextPane pane(u"SelectableTextBlock"_qs, true);
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.SetText(u"first line\nsecond line"_qs);
        pane.SetSelection(11, 17);
        QCOMPARE(pane.SelectionStart(), 11);
        QCOMPARE(pane.SelectionEnd(), 17);
        QCOMPARE(pane.SelectedText(), u"second"_qs);
        // Out of range ends are clamped to the text.
        pane.SetSelection(-4, 500);
        QCOMPARE(pane.SelectedText(), u"first line\nsecond line"_qs);
        QVERIFY(pane.CaretRect(11).top() > pane.CaretRect(0).top());
        QVERIFY(pane.CaretRect(3).left() > pane.CaretRect(0).left());
    }

    void heightFollowsTheTextInsideAScrollArea()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* pane = new PlainTextPane(u"TextBox"_qs, false);
        area.setWidget(pane);
        area.resize(240, 160);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines.append(u"line %1"_qs.arg(i));
        pane->SetText(lines.join(u'\n'));
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        QVERIFY(pane->height() > area.viewport()->height());
        // Its own scroll bars never move: everything is laid out.
        QCOMPARE(pane->verticalScrollBar()->maximum(), 0);

        pane->SetText(u"short"_qs);
        QTRY_COMPARE(area.verticalScrollBar()->maximum(), 0);
        QCOMPARE(pane->height(), area.viewport()->height());
    }

    void typingKeepsTheCaretInView()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* pane = new PlainTextPane(u"TextBox"_qs, false);
        area.setWidget(pane);
        area.resize(240, 120);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        pane->setFocus();
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(pane, Qt::Key_A);
            QTest::keyClick(pane, Qt::Key_Return);
        }
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        QTRY_COMPARE(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
        QCOMPARE(pane->Text(), QString(u"a\n"_qs).repeated(30));
    }
};

QTEST_MAIN(tst_PlainTextPane)
#include "tst_PlainTextPane.moc"
