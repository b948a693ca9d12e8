#include "app/tray/TrayMenuModel.h"

#include <QTest>

using Ostrane::App::TrayMenuModel;
using Command = TrayMenuModel::Command;

class tst_TrayMenuModel : public QObject
{
    Q_OBJECT

private slots:
    void itemsInOrderWithSeparators()
    {
        QStringList rows;
        for (const TrayMenuModel::Entry& entry : TrayMenuModel::Entries())
            rows.append(entry.Separator ? QStringLiteral("-") : entry.Header);
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("截图"), QStringLiteral("贴图"), QStringLiteral("-"),
                              QStringLiteral("显示贴图"), QStringLiteral("截图历史"), QStringLiteral("-"),
                              QStringLiteral("保存目录"), QStringLiteral("使用统计"), QStringLiteral("主题颜色"),
                              QStringLiteral("设置..."), QStringLiteral("运行日志..."), QStringLiteral("管理员模式"),
                              QStringLiteral("重新启动程序"), QStringLiteral("-"), QStringLiteral("退出")}));
    }

    void itemTextsCarryGesturesAfterTab()
    {
        TrayMenuModel model;
        QStringList texts;
        for (const TrayMenuModel::Entry& entry : TrayMenuModel::Entries()) {
            if (!entry.Separator)
                texts.append(model.LookOf(entry).Text);
        }
        QCOMPARE(texts.mid(0, 4), (QStringList{QStringLiteral("截图\tCtrl+Alt+A"), QStringLiteral("贴图\tF3"),
                                               QStringLiteral("显示贴图"), QStringLiteral("截图历史")}));
        QCOMPARE(texts.filter(QStringLiteral("\t")).size(), 2);

        // A binding without a tray form clears the shown text.
        model.CaptureGesture = TrayMenuModel::BuildTrayGesture(0x10000 | TrayMenuModel::CtrlBit, 65);
        model.PinGesture = TrayMenuModel::BuildTrayGesture(TrayMenuModel::ShiftBit | TrayMenuModel::WinBit, 112);
        QCOMPARE(model.LookOf(TrayMenuModel::Entries().at(0)).Text, QStringLiteral("截图"));
        QCOMPARE(model.LookOf(TrayMenuModel::Entries().at(1)).Text, QStringLiteral("贴图\tMeta+Shift+F1"));
    }

    void gestureByHeader_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("gesture");
        QTest::newRow("capture") << "截图"
                                 << "Ctrl+Alt+A";
        QTest::newRow("capture prefix") << "截图并复制"
                                        << "Ctrl+Alt+A";
        QTest::newRow("history is not capture") << "截图历史"
                                                << "";
        QTest::newRow("pin") << "贴图"
                             << "F3";
        QTest::newRow("show stickers is not pin") << "显示贴图"
                                                  << "";
        QTest::newRow("other") << "退出"
                               << "";
    }

    void gestureByHeader()
    {
        QFETCH(QString, header);
        QFETCH(QString, gesture);
        const TrayMenuModel model;
        QCOMPARE(
            TrayMenuModel::FormatGesture(TrayMenuModel::GestureFor(header, model.CaptureGesture, model.PinGesture)),
            gesture);
    }

    void buildTrayGesture_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("virtualKey");
        QTest::addColumn<QString>("text");
        QTest::newRow("ctrl+alt+A") << 3 << 65 << "Ctrl+Alt+A";
        QTest::newRow("bare F12") << 0 << 123 << "F12";
        QTest::newRow("digit") << 2 << 57 << "Ctrl+9";
        QTest::newRow("every modifier") << 15 << 46 << "Meta+Ctrl+Alt+Shift+Del";
        QTest::newRow("navigation") << 4 << 36 << "Shift+Home";
        QTest::newRow("punctuation") << 2 << 219 << "Ctrl+[";
        QTest::newRow("CapsLock lead key") << 0x10000 << 65 << "";
        QTest::newRow("other lead key") << 0x40000 << 112 << "";
        QTest::newRow("no equivalent") << 2 << 91 << "";
        QTest::newRow("below letters") << 0 << 64 << "";
        QTest::newRow("above F12") << 0 << 124 << "";
    }

    void buildTrayGesture()
    {
        QFETCH(int, modifiers);
        QFETCH(int, virtualKey);
        QFETCH(QString, text);
        QCOMPARE(TrayMenuModel::FormatGesture(TrayMenuModel::BuildTrayGesture(modifiers, virtualKey)), text);
    }

    void iconsAndBrushes_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("stickersHidden");
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<QString>("brush");
        QTest::newRow("exit danger") << "退出" << false << false << "OztDangerBrush";
        QTest::newRow("stickers shown accent") << "显示贴图" << false << false << "OztAccentBrush";
        QTest::newRow("stickers hidden plain") << "显示贴图" << true << false << "OztMenuIconBrush";
        QTest::newRow("admin elevated accent") << "管理员模式" << false << true << "OztAccentBrush";
        QTest::newRow("admin normal plain") << "管理员模式" << false << false << "OztMenuIconBrush";
        QTest::newRow("capture plain") << "截图" << true << true << "OztMenuIconBrush";
    }

    void iconsAndBrushes()
    {
        QFETCH(QString, header);
        QFETCH(bool, stickersHidden);
        QFETCH(bool, elevated);
        QFETCH(QString, brush);
        QCOMPARE(TrayMenuModel::BrushKeyFor(header, stickersHidden, elevated), brush);
    }

    void everyItemHasItsOwnShape()
    {
        QStringList shapes;
        for (const TrayMenuModel::Entry& entry : TrayMenuModel::Entries()) {
            if (entry.Separator)
                continue;
            const std::optional<QString> shape = TrayMenuModel::TrayGeometryFor(entry.Header);
            QVERIFY2(shape, qPrintable(entry.Header));
            shapes.append(*shape);
        }
        shapes.removeDuplicates();
        QCOMPARE(shapes.size(), 12);
        QCOMPARE(TrayMenuModel::TrayGeometryFor(QStringLiteral("截图历史")),
                 TrayMenuModel::TrayGeometryFor(QStringLiteral("截图历史记录")));
        QVERIFY(TrayMenuModel::TrayGeometryFor(QStringLiteral("显示贴图"), true) !=
                TrayMenuModel::TrayGeometryFor(QStringLiteral("显示贴图"), false));
        QVERIFY(!TrayMenuModel::TrayGeometryFor(QStringLiteral("关于")));
        QVERIFY(!TrayMenuModel::TrayGeometryFor(QString()));
    }

    void toolTips()
    {
        QCOMPARE(TrayMenuModel::ToolTipFor(false, false), QStringLiteral("Tamrix"));
        QCOMPARE(TrayMenuModel::ToolTipFor(false, true), QStringLiteral("Tamrix（管理员模式）"));
        QCOMPARE(TrayMenuModel::ToolTipFor(true, true), QStringLiteral("Tamrix · 录制中"));
        TrayMenuModel model;
        const TrayMenuModel::Entry admin = TrayMenuModel::Entries().at(11);
        QCOMPARE(admin.Action, Command::AdminMode);
        QCOMPARE(model.LookOf(admin).ToolTip,
                 QStringLiteral("当前为普通模式（未开启管理员模式，点击可提权并重启软件）"));
        model.Elevated = true;
        QCOMPARE(model.LookOf(admin).ToolTip,
                 QStringLiteral("当前为管理员模式（已开启，点击可降权为普通权限并重启软件）"));
    }
};

QTEST_GUILESS_MAIN(tst_TrayMenuModel)
#include "tst_TrayMenuModel.moc"
